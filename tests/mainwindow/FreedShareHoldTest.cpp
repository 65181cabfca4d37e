// A share that stopped answering is freed as users free it, by a lazy unmount, while a pick and a
// drop of it wait for their readers; only then does the user give up on them (Esc). Their readers,
// held by the share that is gone, hold nothing else: not the disk its folder lies on (a local pick
// and drop are taken at once), nor an answering share mounted at the same folder after it.

#include "MessageBoxes.h"
#include "PictureDrop.h"
#include "StoppedShareWindow.h"

#include "io/picture/ReadWatchdog.h"

#include "app/TwCore.h"
#include "browser/ImageView.h"
#include "mainwindow/TwMainWindow.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace MainWindowTest;

class FreedShareHoldTest : public StoppedShareWindow
{
protected:
    ImageView* view() const { return window->findChild<ImageView*>(); }

    // Picks and drops a picture of each stopped share, and while each waits on its share (its
    // reader is in the share's hands), frees that share by `free`, then presses Esc.
    void waitFreeAndGiveUp(StallingShare& picked, StallingShare& dropped, const std::function<void(StallingShare&)>& free)
    {
        ASSERT_TRUE(writePicture(picked.backingPath(QStringLiteral("photo.png")), qRgb(200, 20, 20)));
        ASSERT_TRUE(writePicture(dropped.backingPath(QStringLiteral("photo.png")), qRgb(20, 20, 200)));
        MessageBoxes boxes({}, QMessageBox::Ok, true);
        picked.stopAnswering();
        dropped.stopAnswering();
        bool taken = true;
        {
            // A window waiting for what never comes would wait as long as the shares: they answer.
            ReadWatchdog watchdog([this] { answerAll(); }, std::chrono::seconds(120));
            const auto giveUpOnceHeld = [&](StallingShare& share) {
                const int held = readersWaitingOnAShare();
                return std::make_unique<InTheWait>([held] { return readersWaitingOnAShare() > held; },
                                                   [&, this] {
                                                       free(share);
                                                       pressEsc();
                                                   });
            };
            {
                const auto wait = giveUpOnceHeld(picked);
                window->imageChangedInBrowser(picked.filePath(QStringLiteral("photo.png")));
                EXPECT_TRUE(wait->acted());
            }
            {
                const auto wait = giveUpOnceHeld(dropped);
                taken = dropOnView(view(), dropped.filePath(QStringLiteral("photo.png")));
                QCoreApplication::processEvents();
                EXPECT_TRUE(wait->acted());
            }
            EXPECT_FALSE(watchdog.fired()) << "the window waited for a share";
        }
        EXPECT_FALSE(taken);
        // Waits the user ended leave no box to click away.
        EXPECT_TRUE(boxes.texts.isEmpty()) << qPrintable(boxes.texts.join('|'));
    }

    // A pick and a drop of the pictures at `picked` and `dropped`, which the window takes: it says
    // nothing, shows the picked one as the source and takes the drop.
    void pickAndDropTaken(const QString& picked, QRgb pickedColour, const QString& dropped)
    {
        MessageBoxes boxes({}, QMessageBox::Ok, true);
        bool taken = false;
        {
            ReadWatchdog watchdog([this] { answerAll(); }, std::chrono::seconds(120));
            window->imageChangedInBrowser(picked);
            taken = dropOnView(view(), dropped);
            QCoreApplication::processEvents();
            EXPECT_FALSE(watchdog.fired()) << "the window waited for a share";
        }
        EXPECT_TRUE(boxes.texts.isEmpty()) << qPrintable(boxes.texts.join('|'));
        EXPECT_EQ(core()->sourceImage()->size(), QSize(4, 3)) << qPrintable(picked);
        EXPECT_EQ(core()->sourceImage()->pixel(1, 1), pickedColour) << qPrintable(picked);
        EXPECT_TRUE(taken) << qPrintable(dropped);
    }
};

TEST_F(FreedShareHoldTest, SharesUnmountedLazilyWhileAPickAndADropWaitHoldNoLocalPickOrDrop)
{
    SKIP_WITHOUT_STALLING_SHARES();
    StallingShare& picked = mountShare(QStringLiteral("nas"));
    ASSERT_TRUE(picked.ready()) << qPrintable(picked.whyNot());
    StallingShare& dropped = mountShare(QStringLiteral("other nas"));
    ASSERT_TRUE(dropped.ready()) << qPrintable(dropped.whyNot());
    const QString local = dir.filePath(QStringLiteral("local.png"));
    const QString localDrop = dir.filePath(QStringLiteral("local drop.png"));
    ASSERT_TRUE(writePicture(local, qRgb(10, 200, 30)));
    ASSERT_TRUE(writePicture(localDrop, qRgb(30, 10, 200)));

    waitFreeAndGiveUp(picked, dropped, [](StallingShare& share) { share.unmountLazily(); });
    pickAndDropTaken(local, qRgb(10, 200, 30), localDrop);
    answerAll();
}

TEST_F(FreedShareHoldTest, SharesMountedAgainOverOnesUnmountedWhileAPickAndADropWaitReadAsTheLocalDiskDoes)
{
    SKIP_WITHOUT_STALLING_SHARES();
    StallingShare& picked = mountShare(QStringLiteral("nas"));
    ASSERT_TRUE(picked.ready()) << qPrintable(picked.whyNot());
    StallingShare& dropped = mountShare(QStringLiteral("other nas"));
    ASSERT_TRUE(dropped.ready()) << qPrintable(dropped.whyNot());
    const QString local = dir.filePath(QStringLiteral("local.png"));
    const QString localDrop = dir.filePath(QStringLiteral("local drop.png"));
    ASSERT_TRUE(writePicture(local, qRgb(10, 200, 30)));
    ASSERT_TRUE(writePicture(localDrop, qRgb(30, 10, 200)));

    waitFreeAndGiveUp(picked, dropped, [](StallingShare& share) { share.mountAgain(); });
    pickAndDropTaken(local, qRgb(10, 200, 30), localDrop);
    // The new shares' own files, at the paths the held readers were given.
    ASSERT_TRUE(writePicture(picked.backingPath(QStringLiteral("photo.png")), qRgb(250, 200, 10)));
    ASSERT_TRUE(writePicture(dropped.backingPath(QStringLiteral("photo.png")), qRgb(10, 250, 200)));
    pickAndDropTaken(picked.filePath(QStringLiteral("photo.png")), qRgb(250, 200, 10),
                     dropped.filePath(QStringLiteral("photo.png")));
    answerAll();
}

} // namespace
