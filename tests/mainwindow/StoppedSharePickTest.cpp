// A pick or a drop from a share whose server went away waits for its reader: the window shows from
// the wait's first moment that it waits and that Esc ends it (the busy pointer, words naming the
// file), and Esc ends it. The next read of the share is refused, in words that name the file and
// the share's folder.

#include "MessageBoxes.h"
#include "PictureDrop.h"
#include "StoppedShareWindow.h"

#include "io/picture/ReadWatchdog.h"

#include "app/TwCore.h"
#include "browser/ImageView.h"
#include "io/picture/PictureReader.h"
#include "mainwindow/TwMainWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace MainWindowTest;

class StoppedSharePickTest : public StoppedShareWindow
{
protected:
    // What a wait showed, at any moment of it.
    struct Signs {
        bool busy = false;
        bool words = false;
    };
    // Looks at the window from inside the wait for signs that it reads `name`.
    void look(Signs* signs, const QString& name)
    {
        signs->busy = signs->busy || busyPointer();
        const QString words = statusWords();
        signs->words = signs->words || (words.contains(name) && words.contains(QStringLiteral("Esc")));
    }
    // What the box says after "could not be opened.": the reason alone, since the box's first line
    // names the file's full path anyway.
    static QString reasonOf(const QString& box) { return box.section(QStringLiteral("\n\n"), 1); }
};

// As the browser's click announces it.
TEST_F(StoppedSharePickTest, APickFromAStoppedShareShowsItsWaitAtOnceEscEndsItAndTheNextPickIsRefusedNamingTheShare)
{
    SKIP_WITHOUT_STALLING_SHARES();
    StallingShare& share = mountShare(QStringLiteral("nas"));
    ASSERT_TRUE(share.ready()) << qPrintable(share.whyNot());
    ASSERT_TRUE(writePicture(share.backingPath(QStringLiteral("photo.png")), qRgb(200, 20, 20)));
    const QString photo = share.filePath(QStringLiteral("photo.png"));
    const qint64 before = core()->sourceImage()->cacheKey();
    MessageBoxes boxes({}, QMessageBox::Ok, true);

    share.stopAnswering();
    Signs first;
    Signs second;
    {
        // A window that never shows the signs would wait as long as the share: it answers again.
        ReadWatchdog watchdog([this] { answerAll(); }, std::chrono::seconds(120));
        {
            // Esc once the reader is in the share's hands: one stopped before it got there ends
            // at once, and holds nothing for the next pick to be refused on.
            const int held = readersWaitingOnAShare();
            InTheWait esc(
                [&] {
                    look(&first, QStringLiteral("\"photo.png\""));
                    return first.busy && first.words && readersWaitingOnAShare() > held;
                },
                [&] { pressEsc(); });
            window->imageChangedInBrowser(photo);
            EXPECT_TRUE(esc.acted());
        }
        EXPECT_FALSE(busyPointer()) << "the busy pointer outlived the wait";
        EXPECT_FALSE(statusWords().contains(QStringLiteral("Esc"))) << qPrintable(statusWords());
        // The wait the user ended leaves no box to click away.
        EXPECT_TRUE(boxes.texts.isEmpty()) << qPrintable(boxes.texts.join('|'));

        // Picked again: its reader is held by the share, and so would any new one be.
        {
            InTheWait never(
                [&] {
                    look(&second, QStringLiteral("\"photo.png\""));
                    return false;
                },
                [] {});
            window->imageChangedInBrowser(photo);
        }
        EXPECT_FALSE(watchdog.fired()) << "the window waited for the share";
    }
    EXPECT_TRUE(first.busy) << "no busy pointer while the pick waited";
    EXPECT_TRUE(first.words) << "the status bar never said what the pick waits for";
    EXPECT_TRUE(second.words) << "the second pick's wait said nothing";
    EXPECT_EQ(core()->sourceImage()->cacheKey(), before);
    ASSERT_EQ(boxes.texts.size(), 1) << qPrintable(boxes.texts.join('|'));
    const QString refusal = reasonOf(boxes.texts.last());
    EXPECT_TRUE(refusal.contains(QStringLiteral("photo.png"))) << qPrintable(boxes.texts.last());
    EXPECT_TRUE(refusal.contains(QDir::toNativeSeparators(share.folder()))) << qPrintable(boxes.texts.last());
    EXPECT_FALSE(refusal.contains(QStringLiteral("the read was canceled"))) << qPrintable(boxes.texts.last());
    share.answerAgain();
}

// The share stops while nobody waits on it; the pick's reader waits in it until the pick's time
// runs out. The reader the system holds there is what the pick waited for: the first refusal says
// so in the words of the next one (the file, the share's folder, to try again when it answers),
// not as a reader that took too long.
TEST_F(StoppedSharePickTest, TheFirstPickOfAStoppedSharePastItsTimeIsRefusedNamingTheShareAsTheNextIs)
{
    SKIP_WITHOUT_STALLING_SHARES();
    StallingShare& share = mountShare(QStringLiteral("nas"));
    ASSERT_TRUE(share.ready()) << qPrintable(share.whyNot());
    ASSERT_TRUE(writePicture(share.backingPath(QStringLiteral("photo.png")), qRgb(200, 20, 20)));
    const QString photo = share.filePath(QStringLiteral("photo.png"));
    // A reader started and idle: the pick's reader is in the share at once, whatever the load.
    ASSERT_TRUE(writePicture(dir.filePath(QStringLiteral("local.png")), qRgb(20, 20, 200)));
    window->imageChangedInBrowser(dir.filePath(QStringLiteral("local.png")));
    ASSERT_EQ(core()->sourceImage()->pixel(1, 1), qRgb(20, 20, 200));
    const qint64 before = core()->sourceImage()->cacheKey();
    MessageBoxes boxes({}, QMessageBox::Ok, true);

    share.stopAnswering();
    bool inTheShare = false;
    {
        ReadWatchdog watchdog([this] { answerAll(); }, std::chrono::seconds(120));
        PictureReader::setTimeLimit(4000);
        {
            const int held = readersWaitingOnAShare();
            InTheWait look([&] { return readersWaitingOnAShare() > held; }, [&] { inTheShare = true; });
            window->imageChangedInBrowser(photo);
        }
        PictureReader::setTimeLimit(0);
        ASSERT_EQ(boxes.texts.size(), 1) << qPrintable(boxes.texts.join('|'));
        window->imageChangedInBrowser(photo);
        EXPECT_FALSE(watchdog.fired()) << "the window waited for the share";
    }
    EXPECT_TRUE(inTheShare) << "the pick's reader never waited in the share";
    EXPECT_EQ(core()->sourceImage()->cacheKey(), before);
    ASSERT_EQ(boxes.texts.size(), 2) << qPrintable(boxes.texts.join('|'));
    const QString first = reasonOf(boxes.texts.first());
    EXPECT_TRUE(first.contains(QStringLiteral("\"%1\"").arg(photo))) << qPrintable(first);
    EXPECT_TRUE(first.contains(QStringLiteral("the folder \"%1\"").arg(QDir::toNativeSeparators(share.folder()))))
        << qPrintable(first);
    EXPECT_TRUE(first.contains(QStringLiteral("Try again when it answers."))) << qPrintable(first);
    EXPECT_FALSE(first.contains(QStringLiteral("took longer"))) << qPrintable(first);
    // Both in the same words, but for how long the share has not answered.
    const QRegularExpression seconds(QStringLiteral("for more than \\d+ s"));
    EXPECT_EQ(QString(first).replace(seconds, QStringLiteral("for more than some s")),
              reasonOf(boxes.texts.last()).replace(seconds, QStringLiteral("for more than some s")));
    share.answerAgain();
}

TEST_F(StoppedSharePickTest, ADropFromAStoppedShareShowsItsWaitAtOnceAndEscEndsIt)
{
    SKIP_WITHOUT_STALLING_SHARES();
    StallingShare& share = mountShare(QStringLiteral("nas"));
    ASSERT_TRUE(share.ready()) << qPrintable(share.whyNot());
    ASSERT_TRUE(writePicture(share.backingPath(QStringLiteral("dropped.png")), qRgb(20, 200, 20)));
    MessageBoxes boxes({}, QMessageBox::Ok, true);
    share.stopAnswering();
    Signs signs;
    bool dropped = true;
    {
        ReadWatchdog watchdog([this] { answerAll(); }, std::chrono::seconds(120));
        InTheWait esc(
            [&] {
                look(&signs, QStringLiteral("\"dropped.png\""));
                return signs.busy && signs.words;
            },
            [&] { pressEsc(); });
        dropped = dropOnView(window->findChild<ImageView*>(), share.filePath(QStringLiteral("dropped.png")));
        QCoreApplication::processEvents();
        EXPECT_TRUE(esc.acted());
        EXPECT_FALSE(watchdog.fired()) << "the window waited for the share";
    }
    EXPECT_TRUE(signs.busy) << "no busy pointer while the drop waited";
    EXPECT_TRUE(signs.words) << "the status bar never said what the drop waits for";
    EXPECT_FALSE(busyPointer());
    EXPECT_FALSE(statusWords().contains(QStringLiteral("Esc"))) << qPrintable(statusWords());
    EXPECT_FALSE(dropped);
    EXPECT_TRUE(boxes.texts.isEmpty()) << "the wait the user ended left a box: " << qPrintable(boxes.texts.join('|'));
    share.answerAgain();
}

} // namespace
