// A file system whose blocks come from a file (a disk image mounted through a loop device) is
// the file system that holds the file, for whatever may wait: when a NAS holding the image stops
// answering, a look into the image waits too.

#include "ListedLoopMounts.h"
#include "LoopMountedImage.h"
#include "StallingShare.h"

#include "ReadWatchdog.h"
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

#include <chrono>
#include <thread>

namespace {

QString madeFolder(const QTemporaryDir& place, const QString& name)
{
    const QString folder = QDir(place.path()).filePath(name);
    EXPECT_TRUE(QDir().mkpath(folder));
    return QFileInfo(folder).canonicalFilePath();
}

QString smallPhoto(const QString& path, QRgb colour)
{
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(colour);
    EXPECT_TRUE(picture.save(path, "PNG")) << qPrintable(path);
    return path;
}

// The stand-in reader reads while one lives; when it goes, the share answers and the readers it
// held end.
class ImageReads
{
public:
    explicit ImageReads(StallingShare& share) : m_share(share), m_letGoBefore(ReaderReaper::waiting())
    {
        const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        PictureReader::setProgram(QFileInfo(self).absolutePath() + QStringLiteral("/vyx-picture-reader-standin"));
        PictureReader::setTimeLimit(soundReadMs);
    }
    ~ImageReads()
    {
        m_share.answerAgain();
        ReadWatchdog watchdog([] {}, std::chrono::minutes(5));
        while (ReaderReaper::waiting() > m_letGoBefore && !watchdog.fired())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        PictureReader::setProgram(QString());
        PictureReader::setTimeLimit(0);
    }
    ImageReads(const ImageReads&) = delete;
    ImageReads& operator=(const ImageReads&) = delete;

private:
    StallingShare& m_share;
    int m_letGoBefore;
};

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

// An encrypted image opened (a mapped device made of a loop device) is its file's file system too.
TEST(LoopMountedImage, MappedImageOnAShareIsTheShare)
{
    const QTemporaryDir place;
    ASSERT_TRUE(place.isValid());
    const QString nas = madeFolder(place, QStringLiteral("nas"));
    const QString vault = madeFolder(place, QStringLiteral("vault"));
    ListedLoopMounts listed(place.path());
    const QByteArray share = listed.addShare(nas);
    const QByteArray vaultId = listed.addMappedImage(vault, nas + QStringLiteral("/vault.luks"), "254:7", 2);
    listed.list();

    const FileMounts mounts = FileMounts::current();
    const FileMounts::Mount mount = mounts.mountOf(vault);
    EXPECT_EQ(mount.id, vaultId);
    EXPECT_FALSE(mounts.answersForSure(mount));
    EXPECT_EQ(mounts.holderOf(vaultId), share);
    EXPECT_EQ(mount.device, listed.deviceOf(share));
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

// A pick in an image on a share that stopped answering, given up (Esc): its reader, held in the
// image, holds the share's own files too: no reader starts for them while it is held.
TEST(LoopMountedImage, AReaderHeldInAnImageHoldsTheSharesFiles)
{
    SKIP_WITHOUT_STALLING_SHARES();
    if (const QString why = LoopMountedImage::unavailable(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    const QTemporaryDir place;
    ASSERT_TRUE(place.isValid());
    StallingShare share(place.path());
    ASSERT_TRUE(share.ready()) << qPrintable(share.whyNot());
    const QString content = QDir(place.path()).filePath(QStringLiteral("content"));
    ASSERT_TRUE(QDir().mkpath(content));
    smallPhoto(QDir(content).filePath(QStringLiteral("inside.png")), qRgb(20, 40, 60));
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
    const quint64 sent = PictureReaderProcess::requestsSent();
    // A reader that started would wait in the share: a short limit ends it.
    PictureReader::setTimeLimit(200);
    EXPECT_TRUE(PictureReader::readFile(share.filePath(QStringLiteral("beside.png")), QSize(), nullptr, &reason)
                    .isNull());
    PictureReader::setTimeLimit(soundReadMs);
    EXPECT_EQ(PictureReaderProcess::requestsSent(), sent) << "a reader started on the share of a held one";
    EXPECT_TRUE(reason.endsWith(QStringLiteral("Try again when it answers."))) << qPrintable(reason);
}
