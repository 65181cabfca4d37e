// A folder in a disk image mounted through a loop device may not answer, wherever the kernel's
// name of the image's file seems to lead: while a NAS holding the image does not answer, going
// into the image waits on the NAS, and the browser never looks into it on the window's thread.

#include "ListedLoopMounts.h"
#include "LoopMountedImage.h"
#include "MadeFolders.h"
#include "StallingShare.h"

#include "browser/FolderMounts.h"
#include "io/picture/FileMounts.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace MadeFolders;

// The file system the temporary folder lies on is listed as an image; its file, on a share, then
// on a disk: the image is asked as itself either way.
TEST(LoopMountedFolder, ImageFolderIsAskedAsTheImageWhereverItsFileSeemsToLie)
{
    const QTemporaryDir place;
    ASSERT_TRUE(place.isValid());
    const QString photos = madeFolder(place.path(), QStringLiteral("photos"));
    const QByteArray own = FileMounts::current().mountOf(photos).id;
    ASSERT_FALSE(own.isEmpty());
    {
        ListedLoopMounts listed(place.path());
        const QByteArray share = listed.addShare(madeFolder(place.path(), QStringLiteral("nas")));
        listed.makeImage(own, madeFolder(place.path(), QStringLiteral("nas")) + QStringLiteral("/photos.img"), 6);
        listed.list();
        // Listed on the image's own lane, never the share's.
        const FolderMounts mounts = FolderMounts::current();
        EXPECT_EQ(mounts.holderOf(photos).id, own);
        EXPECT_NE(mounts.holderOf(photos).id, share);
    }
    {
        ListedLoopMounts listed(place.path());
        listed.addDisk(madeFolder(place.path(), QStringLiteral("disk")));
        listed.makeImage(own, madeFolder(place.path(), QStringLiteral("disk")) + QStringLiteral("/photos.img"), 6);
        listed.list();
        EXPECT_EQ(FolderMounts::current().holderOf(photos).id, own);
    }
}

// Going into a real image on a share that stopped answering: the browser's look at the folder
// never reaches the share.
TEST(LoopMountedFolder, RealImageOnAStoppedShareIsNotLookedInto)
{
    SKIP_WITHOUT_LOOP_IMAGES_ON_SHARES();
    const QTemporaryDir place;
    ASSERT_TRUE(place.isValid());
    StallingShare share(place.path());
    ASSERT_TRUE(share.ready()) << qPrintable(share.whyNot());
    const QString point = QDir(place.path()).filePath(QStringLiteral("image"));
    const LoopMountedImage image(share.backingPath(QStringLiteral("photos.img")),
                                 share.filePath(QStringLiteral("photos.img")), point);
    if (!image.ready())
        GTEST_SKIP() << qPrintable(image.whyNot());
    const QByteArray imageId = FileMounts::current().mountOf(point).id;
    ASSERT_FALSE(imageId.isEmpty());

    share.stopAnswering();
    std::atomic<bool> done = false;
    QByteArray lane;
    std::thread browser([&] {
        lane = FolderMounts::current().holderOf(point + QStringLiteral("/lost+found")).id;
        done = true;
    });
    // Either the looks end, or one waits in the share (the fault).
    bool waited = false;
    while (!done && !waited) {
        waited = share.waitingCalls() > 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    share.answerAgain();
    browser.join();
    EXPECT_FALSE(waited) << "the browser's look into the image waited on the share";
    EXPECT_EQ(lane, imageId);
}
