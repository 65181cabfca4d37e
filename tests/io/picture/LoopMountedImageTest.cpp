// A file system whose blocks come from a file (a disk image mounted through a loop device) is
// the file system that holds the file, for whatever may wait: when a NAS holding the image stops
// answering, a look into the image waits too.

#include "ListedLoopMounts.h"
#include "LoopMountedImage.h"
#include "StallingShare.h"

#include "io/picture/FileMounts.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString madeFolder(const QTemporaryDir& place, const QString& name)
{
    const QString folder = QDir(place.path()).filePath(name);
    EXPECT_TRUE(QDir().mkpath(folder));
    return QFileInfo(folder).canonicalFilePath();
}

} // namespace

TEST(LoopMountedImage, ImageOnAShareIsTheShareAndAnImageInItToo)
{
    const QTemporaryDir place;
    ASSERT_TRUE(place.isValid());
    const QString nas = madeFolder(place, QStringLiteral("nas"));
    const QString image = madeFolder(place, QStringLiteral("image"));
    const QString inner = madeFolder(place, QStringLiteral("inner"));
    ListedLoopMounts listed(place.path());
    const QByteArray share = listed.addShare(nas);
    const QByteArray outerId = listed.addImage(image, nas + QStringLiteral("/disks/photos.img"), 3);
    const QByteArray innerId = listed.addImage(inner, image + QStringLiteral("/old laptop.img"), 4);
    listed.list();

    const FileMounts mounts = FileMounts::current();
    for (const QString& folder : {image, inner}) {
        SCOPED_TRACE(qPrintable(folder));
        const FileMounts::Mount mount = mounts.mountOf(folder + QStringLiteral("/2019"));
        EXPECT_FALSE(mounts.answersForSure(mount));
        EXPECT_EQ(mounts.holderOf(mount.id), share);
        // A reader held in the image holds the share's readers, and the other way round.
        EXPECT_EQ(mount.device, listed.deviceOf(share));
        EXPECT_TRUE(mounts.idsShowing({listed.deviceOf(share)}).contains(mount.id));
    }
    EXPECT_EQ(mounts.mountOf(inner).id, innerId);
    EXPECT_EQ(mounts.mountOf(image).id, outerId);
    EXPECT_FALSE(mounts.holdersAnswer(innerId));
}

TEST(LoopMountedImage, ImageOnADiskAnswersAsTheDisk)
{
    const QTemporaryDir place;
    ASSERT_TRUE(place.isValid());
    const QString disk = madeFolder(place, QStringLiteral("disk"));
    const QString image = madeFolder(place, QStringLiteral("image"));
    ListedLoopMounts listed(place.path());
    const QByteArray diskId = listed.addDisk(disk);
    const QByteArray imageId = listed.addImage(image, disk + QStringLiteral("/photos.img"), 5);
    listed.list();

    const FileMounts mounts = FileMounts::current();
    const FileMounts::Mount mount = mounts.mountOf(image);
    EXPECT_EQ(mount.id, imageId);
    EXPECT_TRUE(mounts.answersForSure(mount));
    EXPECT_TRUE(mounts.holdersAnswer(imageId));
    EXPECT_EQ(mounts.holderOf(imageId), diskId);
    EXPECT_EQ(mount.device, listed.deviceOf(diskId));
}

TEST(LoopMountedImage, RealImageOnAShareIsTheShare)
{
    SKIP_WITHOUT_STALLING_SHARES();
    if (const QString why = LoopMountedImage::unavailable(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    const QTemporaryDir place;
    ASSERT_TRUE(place.isValid());
    StallingShare share(place.path());
    ASSERT_TRUE(share.ready()) << qPrintable(share.whyNot());
    const QString point = QDir(place.path()).filePath(QStringLiteral("image"));
    const LoopMountedImage image(share.backingPath(QStringLiteral("photos.img")),
                                 share.filePath(QStringLiteral("photos.img")), point);
    if (!image.ready())
        GTEST_SKIP() << qPrintable(image.whyNot());

    const FileMounts mounts = FileMounts::current();
    const FileMounts::Mount shareMount = mounts.mountOf(share.folder());
    const FileMounts::Mount imageMount = mounts.mountOf(point);
    ASSERT_FALSE(shareMount.id.isEmpty());
    EXPECT_NE(imageMount.id, shareMount.id);
    EXPECT_FALSE(mounts.answersForSure(imageMount));
    EXPECT_EQ(mounts.holderOf(imageMount.id), shareMount.id);
    EXPECT_EQ(imageMount.device, shareMount.device);
    EXPECT_TRUE(mounts.idsShowing({shareMount.device}).contains(imageMount.id));
}
