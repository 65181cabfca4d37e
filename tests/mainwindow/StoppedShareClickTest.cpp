// A click on a thumbnail of a share's folder, listed while the share answered, after its server
// went away: the pick's wait shows at once (the busy pointer, words naming the file and Esc) and
// Esc ends it, whether or not the browser had read the file's details; a click on a folder of
// the share announces nothing. Neither holds the window.

#include "MessageBoxes.h"
#include "StoppedShareWindow.h"

#include "browser/HungShareRoads.h"
#include "io/picture/ReadWatchdog.h"

#include "app/TwCore.h"
#include "browser/ImageBrowser.h"
#include "browser/VyxBrowserFileSystemModel.h"
#include "mainwindow/TwMainWindow.h"

#include <QFileInfo>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

namespace {

namespace roads = HungShareRoads;
using namespace MainWindowTest;

class StoppedShareClickTest : public StoppedShareWindow
{
protected:
    void SetUp() override
    {
        StoppedShareWindow::SetUp();
        ASSERT_NO_FATAL_FAILURE(showWindow());
    }

    ImageBrowser* browser() const { return window->imageBrowser(); }
    QListView* strip() const { return roads::stripOf(browser()); }

    // The share's folder with 12 photos and a folder "sub" in it, listed with its thumbnails while
    // it answers: the model holds what the listing read of them, and looks up nothing by path.
    void listShare()
    {
        share = &mountShare(QStringLiteral("nas"));
        ASSERT_TRUE(share->ready()) << qPrintable(share->whyNot());
        for (const QString& file : roads::photos(share->backingPath(QString()), 12, qRgb(200, 120, 40)))
            photos << share->filePath(QFileInfo(file).fileName());
        ASSERT_TRUE(QDir().mkpath(share->backingPath(QStringLiteral("sub"))));
        browser()->navigateTo(share->folder());
        roads::expectShown(browser(), share->folder(), photos, "the share", {share->filePath(QStringLiteral("sub"))});
        ASSERT_TRUE(browser()->fileModel()->index(share->filePath(notRead)).isValid());
        ASSERT_TRUE(browser()->fileModel()->index(share->filePath(QStringLiteral("sub"))).isValid());
    }

    // The row named `name` in the folder shown, found by the names the model listed: nothing the
    // test does looks at the share.
    QModelIndex row(const QString& name) const
    {
        const QModelIndex root = strip()->rootIndex();
        for (int r = 0; r < strip()->model()->rowCount(root); ++r) {
            const QModelIndex at = strip()->model()->index(r, 0, root);
            if (at.data().toString() == name)
                return at;
        }
        return {};
    }

    // A press and release on the row's thumbnail, as the user clicks it.
    void click(const QModelIndex& at)
    {
        strip()->scrollTo(at);
        QTest::mouseClick(strip()->viewport(), Qt::LeftButton, {}, strip()->visualRect(at).center());
    }

    // A click on `name`, which must show the pick's wait; Esc ends it there.
    void clickAndGiveUp(const QString& name, MessageBoxes& boxes)
    {
        const QModelIndex at = row(name);
        ASSERT_TRUE(at.isValid()) << qPrintable(name);
        const qsizetype before = boxes.texts.size();
        bool busy = false;
        bool words = false;
        const QString named = QStringLiteral("\"%1\"").arg(name);
        {
            // Esc once the reader is in the share's hands: one stopped before it got there ends
            // at once, and holds nothing for the next pick to be refused on.
            const int held = readersWaitingOnAShare();
            InTheWait esc(
                [&] {
                    busy = busy || busyPointer();
                    const QString said = statusWords();
                    words = words || (said.contains(named) && said.contains(QStringLiteral("Esc")));
                    return busy && words && readersWaitingOnAShare() > held;
                },
                [&] { pressEsc(); });
            click(at);
            EXPECT_TRUE(esc.acted()) << qPrintable(name) << ": the click's pick showed no wait";
        }
        EXPECT_TRUE(busy) << qPrintable(name) << ": no busy pointer while the pick waited";
        EXPECT_TRUE(words) << qPrintable(name) << ": the status bar never said what the pick waits for";
        EXPECT_FALSE(busyPointer()) << "the busy pointer outlived the wait";
        EXPECT_FALSE(statusWords().contains(QStringLiteral("Esc"))) << qPrintable(statusWords());
        // The wait the user ended leaves no box to click away.
        EXPECT_EQ(boxes.texts.size(), before) << qPrintable(boxes.texts.join('|'));
    }

    // The share stops answering; `first` is clicked and Esc ends its wait. The reader left held
    // by the share refuses the pick of `second`, clicked next, and a click on the folder "sub"
    // announces nothing.
    void clickStopped(const QString& first, const QString& second)
    {
        const qint64 before = core()->sourceImage()->cacheKey();
        MessageBoxes boxes({}, QMessageBox::Ok, true);
        QSignalSpy announced(browser(), &ImageBrowser::currentImageChanged);
        share->stopAnswering();
        {
            // A window that waits for the share would wait as long as it: it answers again.
            ReadWatchdog watchdog([this] { answerAll(); }, std::chrono::seconds(120));
            clickAndGiveUp(first, boxes);
            ASSERT_FALSE(watchdog.fired()) << "the click on " << qPrintable(first) << " waited for the share";
            ASSERT_FALSE(HasFatalFailure());
            click(row(second));
            ASSERT_FALSE(watchdog.fired()) << "the click on " << qPrintable(second) << " waited for the share";
            // The wait ended by Esc left none: this box is the second click's.
            ASSERT_EQ(boxes.texts.size(), 1) << qPrintable(boxes.texts.join('|'));
            // What the box says after its first line, which names the file's full path anyway.
            const QString reason = boxes.texts.last().section(QStringLiteral("\n\n"), 1);
            EXPECT_TRUE(reason.contains(second)) << qPrintable(boxes.texts.last());
            EXPECT_TRUE(reason.contains(QDir::toNativeSeparators(share->folder()))) << qPrintable(boxes.texts.last());
            // A folder is opened by a double-click: a click on it announces nothing.
            click(row(QStringLiteral("sub")));
            EXPECT_FALSE(watchdog.fired()) << "the click on the folder waited for the share";
            EXPECT_EQ(strip()->currentIndex(), row(QStringLiteral("sub")));
        }
        EXPECT_EQ(boxes.texts.size(), 1) << qPrintable(boxes.texts.join('|'));
        ASSERT_EQ(announced.count(), 2);
        EXPECT_EQ(announced.at(0).first().toString(), share->filePath(first));
        EXPECT_EQ(announced.at(1).first().toString(), share->filePath(second));
        EXPECT_EQ(core()->sourceImage()->cacheKey(), before);
        share->answerAgain();
    }

    const QString notRead = QStringLiteral("photo003.png");
    const QString read = QStringLiteral("photo007.png");
    StallingShare* share = nullptr;
    QStringList photos;
};

TEST_F(StoppedShareClickTest, AClickOnAThumbnailWhoseDetailsTheBrowserHasNotReadShowsThePicksWaitAndEscEndsIt)
{
    SKIP_WITHOUT_STALLING_SHARES();
    ASSERT_NO_FATAL_FAILURE(listShare());
    ASSERT_NO_FATAL_FAILURE(clickStopped(notRead, read));
}

TEST_F(StoppedShareClickTest, AClickOnAThumbnailWhoseDetailsTheBrowserHasReadShowsThePicksWaitAndEscEndsIt)
{
    SKIP_WITHOUT_STALLING_SHARES();
    ASSERT_NO_FATAL_FAILURE(listShare());
    ASSERT_NO_FATAL_FAILURE(clickStopped(read, notRead));
}

} // namespace
