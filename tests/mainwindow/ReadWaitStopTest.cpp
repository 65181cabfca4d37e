// A read's wait ends with the mouse as well as with Esc: a Stop button beside its words, which
// works while another window has the keyboard (the program a file was dragged from keeps it), and
// leaves no box and no picture changed. A file dropped while a read waits is not lost: it is read
// once the wait has ended.

#include "MainWindowFixture.h"
#include "MessageBoxes.h"
#include "PictureDrop.h"
#include "StoppedShareWindow.h"

#include "io/picture/ReadWatchdog.h"

#include "app/ModalWait.h"
#include "app/PictureReadWait.h"
#include "app/TwCore.h"
#include "browser/ImageView.h"
#include "io/picture/PictureReader.h"
#include "mainwindow/TwMainWindow.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace MainWindowTest;

class ReadWaitStopTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        PictureReader::setProgram(QFileInfo(self).absolutePath() + QStringLiteral("/vyx-picture-reader-standin"));
        // The stand-in reader never answers for this file.
        hanging = dir.filePath(QStringLiteral("photo.hang"));
        QFile file(hanging);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("any bytes");
    }
    void TearDown() override
    {
        PictureReader::setProgram(QString());
        MainWindowFixture::TearDown();
    }

    ImageView* view() const { return window->findChild<ImageView*>(); }
    QPushButton* stopButton() const
    {
        return window->statusBar()->findChild<QPushButton*>(PictureReadWait::stopControlName());
    }
    // A click on the wait's Stop button as the platform delivers it: to the window, at the button.
    void clickStop()
    {
        QPushButton* button = stopButton();
        const QPoint at = button->mapTo(window.get(), button->rect().center());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
    }
    QString picture(const char* name, QRgb colour)
    {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    QString hanging;
};

// The keyboard is another window's, as it stays with the program a file was dragged from: Esc
// would never reach the window.
TEST_F(ReadWaitStopTest, TheStopButtonBesideTheWaitsWordsEndsAPickWhileAnotherWindowHasTheKeyboard)
{
    showWindow();
    QWidget elsewhere;
    elsewhere.resize(200, 100);
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    MessageBoxes boxes({}, QMessageBox::Ok, true);
    const qint64 before = core()->sourceImage()->cacheKey();
    bool keyboardElsewhere = false;
    bool besideWords = false;
    {
        ReadWatchdog watchdog;
        InTheWait stop(
            [&] {
                QPushButton* button = stopButton();
                if (!button || !button->isVisible())
                    return false;
                keyboardElsewhere = QApplication::activeWindow() == &elsewhere;
                const QString words = window->statusBar()->currentMessage();
                besideWords = words.contains(QStringLiteral("\"photo.hang\"")) && words.contains(QStringLiteral("Stop"));
                return true;
            },
            [&] { clickStop(); });
        window->imageChangedInBrowser(hanging);
        EXPECT_TRUE(stop.acted()) << "the wait showed no Stop button";
        EXPECT_FALSE(watchdog.fired()) << "the Stop button did not end the wait";
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(keyboardElsewhere);
    EXPECT_TRUE(besideWords) << "the wait's words do not name the file and the button";
    EXPECT_FALSE(ModalWait::isWaiting());
    EXPECT_EQ(core()->sourceImage()->cacheKey(), before);
    EXPECT_TRUE(boxes.texts.isEmpty()) << "a wait the user ended left a box: " << qPrintable(boxes.texts.join('|'));
    EXPECT_EQ(stopButton(), nullptr) << "the Stop button outlived its wait";
}

TEST_F(ReadWaitStopTest, TheStopButtonEndsADropsWaitAndLeavesTheViewAsItWas)
{
    showWindow();
    MessageBoxes boxes({}, QMessageBox::Ok, true);
    const QString shownBefore = view()->sourcePath();
    bool dropped = true;
    {
        ReadWatchdog watchdog;
        InTheWait stop([&] { return stopButton() && stopButton()->isVisible(); }, [&] { clickStop(); });
        dropped = dropOnView(view(), hanging);
        QCoreApplication::processEvents();
        EXPECT_TRUE(stop.acted()) << "the wait showed no Stop button";
        EXPECT_FALSE(watchdog.fired()) << "the Stop button did not end the wait";
    }
    EXPECT_FALSE(dropped);
    EXPECT_EQ(view()->sourcePath(), shownBefore);
    EXPECT_TRUE(boxes.texts.isEmpty()) << "a wait the user ended left a box: " << qPrintable(boxes.texts.join('|'));
}

// The second drop is taken as it is made; its file is read once the first drop's wait has ended
// (here by Esc), and shown.
TEST_F(ReadWaitStopTest, AFileDroppedWhileADropWaitsIsReadOnceTheWaitHasEnded)
{
    showWindow();
    MessageBoxes boxes({}, QMessageBox::Ok, true);
    const QString second = picture("second.png", qRgb(30, 160, 90));
    bool firstTaken = true;
    bool secondTaken = false;
    {
        ReadWatchdog watchdog;
        InTheWait dropAgain(
            [] { return true; },
            [&] {
                secondTaken = dropOnView(view(), second);
                QCoreApplication::postEvent(window.get(),
                                            new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            });
        firstTaken = dropOnView(view(), hanging);
        EXPECT_TRUE(dropAgain.acted());
        EXPECT_FALSE(watchdog.fired()) << "Esc did not end the first drop's wait";
    }
    EXPECT_FALSE(firstTaken);
    EXPECT_TRUE(secondTaken) << "the drop made during the wait was refused without a word";
    EXPECT_TRUE(QTest::qWaitFor([&] { return view()->sourcePath() == second; }, 30000))
        << "the file dropped during the wait was lost";
    EXPECT_EQ(view()->sourcePath(), second);
    EXPECT_TRUE(boxes.texts.isEmpty()) << qPrintable(boxes.texts.join('|'));
}

} // namespace
