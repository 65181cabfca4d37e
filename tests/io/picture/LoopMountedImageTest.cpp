// A file system whose blocks come from a file (a disk image mounted through a loop device) may
// not answer, wherever the kernel's name of the file seems to lead: when a NAS holding the image
// stops answering, a look into the image waits too, and the name alone proves nothing of where the
// file lies. A reader held in the image holds the image alone.

#include "ListedLoopMounts.h"
#include "LoopMountedImage.h"
#include "MadeFolders.h"
#include "StallingShare.h"

#include "ImageReads.h"
#include "SoundReadTime.h"
#include "WindowPick.h"

#include "io/picture/FileMounts.h"
#include "io/picture/PictureReader.h"
#include "io/picture/PictureReaderProcess.h"
#include "io/picture/ReaderReaper.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace MadeFolders;

TEST(LoopMountedImage, ImageOnAShareAndAnImageInItMayNotAnswerAndKeepTheirDevices)
{
    const QTemporaryDir place;
    ASSERT_TRUE(place.isValid());
    const QString nas = madeFolder(place.path(), QStringLiteral("nas"));
    const QString image = madeFolder(place.path(), QStringLiteral("image"));
    const QString inner = madeFolder(place.path(), QStringLiteral("inner"));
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
        // A reader held in the image holds the image alone, and one held in the share the share.
        EXPECT_EQ(mount.device, listed.deviceOf(mount.id));
        EXPECT_NE(mount.device, listed.deviceOf(share));
        EXPECT_FALSE(mounts.idsShowing({listed.deviceOf(share)}).contains(mount.id));
    }
    EXPECT_EQ(mounts.mountOf(inner).id, innerId);
    EXPECT_EQ(mounts.mountOf(image).id, outerId);
    EXPECT_NE(mounts.mountOf(inner).device, mounts.mountOf(image).device);
}

// An encrypted image opened (a mapped device made of a loop device) has its blocks from a file too.
TEST(LoopMountedImage, MappedImageOnAShareMayNotAnswer)
{
    const QTemporaryDir place;
    ASSERT_TRUE(place.isValid());
    const QString nas = madeFolder(place.path(), QStringLiteral("nas"));
    const QString vault = madeFolder(place.path(), QStringLiteral("vault"));
    ListedLoopMounts listed(place.path());
    const QByteArray share = listed.addShare(nas);
    const QByteArray vaultId = listed.addMappedImage(vault, nas + QStringLiteral("/vault.luks"), "254:7", 2);
    listed.list();

    const FileMounts mounts = FileMounts::current();
    const FileMounts::Mount mount = mounts.mountOf(vault);
    EXPECT_EQ(mount.id, vaultId);
    EXPECT_FALSE(mounts.answersForSure(mount));
    EXPECT_EQ(mount.device, QByteArray("254:7"));
    EXPECT_FALSE(mounts.idsShowing({listed.deviceOf(share)}).contains(vaultId));
}

// The file's name leads onto a disk, yet proves nothing: the same name is left of a file on a share
// unmounted lazily once another file system shows that folder.
TEST(LoopMountedImage, ImageOnADiskMayNotAnswerEither)
{
    const QTemporaryDir place;
    ASSERT_TRUE(place.isValid());
    const QString disk = madeFolder(place.path(), QStringLiteral("disk"));
    const QString image = madeFolder(place.path(), QStringLiteral("image"));
    ListedLoopMounts listed(place.path());
    const QByteArray diskId = listed.addDisk(disk);
    const QByteArray imageId = listed.addImage(image, disk + QStringLiteral("/photos.img"), 5);
    listed.list();

    const FileMounts mounts = FileMounts::current();
    const FileMounts::Mount mount = mounts.mountOf(image);
    EXPECT_EQ(mount.id, imageId);
    EXPECT_FALSE(mounts.answersForSure(mount));
    EXPECT_TRUE(mounts.answersForSure(mounts.mountOf(disk)));
    EXPECT_EQ(mount.device, listed.deviceOf(imageId));
    EXPECT_FALSE(mounts.idsShowing({listed.deviceOf(diskId)}).contains(imageId));
}

TEST(LoopMountedImage, RealImageOnAShareMayNotAnswerAndKeepsItsDevice)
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

    const FileMounts mounts = FileMounts::current();
    const FileMounts::Mount shareMount = mounts.mountOf(share.folder());
    const FileMounts::Mount imageMount = mounts.mountOf(point);
    ASSERT_FALSE(shareMount.id.isEmpty());
    EXPECT_NE(imageMount.id, shareMount.id);
    EXPECT_FALSE(mounts.answersForSure(imageMount));
    EXPECT_TRUE(imageMount.device.startsWith("7:")) << imageMount.device.constData();
    EXPECT_FALSE(mounts.idsShowing({shareMount.device}).contains(imageMount.id));
}

// A pick in an image on a share that stopped answering, given up (Esc): its reader, held in the
// image, holds the image's other files (no reader starts for them while it is held), but not the
// share's own, which the image's blocks only may come from.
TEST(LoopMountedImage, AReaderHeldInAnImageHoldsTheImageAlone)
{
    SKIP_WITHOUT_LOOP_IMAGES_ON_SHARES();
    const QTemporaryDir place;
    ASSERT_TRUE(place.isValid());
    StallingShare share(place.path());
    ASSERT_TRUE(share.ready()) << qPrintable(share.whyNot());
    const QString content = QDir(place.path()).filePath(QStringLiteral("content"));
    ASSERT_TRUE(QDir().mkpath(content));
    smallPhoto(QDir(content).filePath(QStringLiteral("inside.png")), qRgb(20, 40, 60));
    smallPhoto(QDir(content).filePath(QStringLiteral("also.png")), qRgb(40, 20, 60));
    const QString point = QDir(place.path()).filePath(QStringLiteral("image"));
    const LoopMountedImage image(share.backingPath(QStringLiteral("photos.img")),
                                 share.filePath(QStringLiteral("photos.img")), point, content);
    if (!image.ready())
        GTEST_SKIP() << qPrintable(image.whyNot());
    smallPhoto(share.backingPath(QStringLiteral("beside.png")), qRgb(60, 40, 20));
    const ImageReads reads(share);

    share.stopAnswering();
    QString reason;
    ASSERT_TRUE(WindowPick::pickGivenUp(QDir(point).filePath(QStringLiteral("inside.png")), share, 1, {}, &reason));
    quint64 sent = PictureReaderProcess::requestsSent();
    reason.clear();
    EXPECT_TRUE(PictureReader::readFile(QDir(point).filePath(QStringLiteral("also.png")), QSize(), nullptr, &reason)
                    .isNull());
    EXPECT_EQ(PictureReaderProcess::requestsSent(), sent) << "a reader started in the image of a held one";
    EXPECT_TRUE(reason.endsWith(QStringLiteral("Try again when it answers."))) << qPrintable(reason);
    // The share's own file is read; its reader waits in the share, and a short limit ends it.
    sent = PictureReaderProcess::requestsSent();
    PictureReader::setTimeLimit(200);
    EXPECT_TRUE(PictureReader::readFile(share.filePath(QStringLiteral("beside.png")), QSize(), nullptr, &reason)
                    .isNull());
    PictureReader::setTimeLimit(soundReadMs);
    EXPECT_GT(PictureReaderProcess::requestsSent(), sent) << "the share was held by a reader held in an image on it";
}
