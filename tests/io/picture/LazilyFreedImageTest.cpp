// A disk image kept on a share that stopped answering, the share freed as users free a hung one
// (unmounted lazily): the kernel then names the image's file as if it lay on the root file system
// ("/disk.img"). The image is not taken for the file system that name leads to: a reader held in
// the image holds the image alone, and local pictures read on.

#include "ListedLoopMounts.h"
#include "LoopMountedImage.h"
#include "MadeFolders.h"
#include "StallingShare.h"

#include "ImageReads.h"
#include "WindowPick.h"

#include "io/picture/FileMounts.h"
#include "io/picture/PictureReader.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace MadeFolders;

TEST(LazilyFreedImage, TheNameLeftOfItsFileIsNotTheRootFileSystem)
{
    const QTemporaryDir place;
    ASSERT_TRUE(place.isValid());
    const QString image = madeFolder(place.path(), QStringLiteral("image"));
    ListedLoopMounts listed(place.path());
    const QByteArray imageId = listed.addImage(image, QStringLiteral("/disk.img"), 3);
    listed.list();

    const FileMounts mounts = FileMounts::current();
    const FileMounts::Mount root = mounts.mountOf(QStringLiteral("/"));
    const FileMounts::Mount mount = mounts.mountOf(image + QStringLiteral("/2019"));
    ASSERT_FALSE(root.device.isEmpty());
    EXPECT_EQ(mount.id, imageId);
    EXPECT_EQ(mount.device, QByteArray("7:3"));
    EXPECT_FALSE(mounts.idsShowing({root.device}).contains(imageId));
    EXPECT_FALSE(mounts.answersForSure(mount));
}

// The image's file lies on the share at the very path of a local folder, so that the name the
// kernel leaves of it leads into that folder's file system, wherever the temporary folder lies.
TEST(LazilyFreedImage, AReaderHeldInItLeavesLocalPicturesReadable)
{
    SKIP_WITHOUT_LOOP_IMAGES_ON_SHARES();
    const QTemporaryDir place;
    ASSERT_TRUE(place.isValid());
    StallingShare share(place.path());
    ASSERT_TRUE(share.ready()) << qPrintable(share.whyNot());
    const QString local = madeFolder(place.path(), QStringLiteral("local"));
    const QString here = smallPhoto(QDir(local).filePath(QStringLiteral("here.png")), qRgb(90, 160, 30));
    const QString content = madeFolder(place.path(), QStringLiteral("content"));
    smallPhoto(QDir(content).filePath(QStringLiteral("inside.png")), qRgb(20, 40, 60));
    const QString file = local.mid(1) + QStringLiteral("/photos.img");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(share.backingPath(file)).path()));
    const QString point = QDir(place.path()).filePath(QStringLiteral("image"));
    const LoopMountedImage image(share.backingPath(file), share.filePath(file), point, content);
    if (!image.ready())
        GTEST_SKIP() << qPrintable(image.whyNot());
    const ImageReads reads(share);

    share.stopAnswering();
    share.unmountLazily();
    QString reason;
    ASSERT_TRUE(WindowPick::pickGivenUp(QDir(point).filePath(QStringLiteral("inside.png")), share, 1, {}, &reason));
    reason.clear();
    const QImage read = PictureReader::readFile(here, QSize(), nullptr, &reason);
    ASSERT_EQ(read.size(), QSize(8, 6)) << qPrintable(reason);
    EXPECT_EQ(read.pixel(0, 0), qRgb(90, 160, 30));
}
