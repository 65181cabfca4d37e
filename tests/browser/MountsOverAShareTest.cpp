// File systems made of what lies on a share, which the kernel names only as text: a disk image
// kept on a share (the share freed lazily, which leaves its file's name as if on the root file
// system) and an overlay whose lower layer is a folder of a share. Each may not answer: going into
// a folder of one while the share hangs leaves the window answering, the browser says what it
// waits for, and lists the folder once the share answers.

#include "browser/TestHome.h"

#include "browser/AwaitedFolders.h"
#include "browser/HungShareRoads.h"

#include "ListedLoopMounts.h"
#include "LoopMountedImage.h"
#include "OverlayOnAShare.h"
#include "StallingShare.h"

#include "browser/FolderMounts.h"
#include "io/picture/FileMounts.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace roads = HungShareRoads;
namespace awaited = AwaitedFolders;

class MountsOverAShare : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override
    {
        if (share)
            share->answerAgain();
        browser.reset();
        overlay.reset();
        image.reset();
        share.reset();
    }

    void start()
    {
        ASSERT_TRUE(HungShareRoads::shownWithoutWaitingFor(share.get(), browser));
    }
    // Going into `folder` returns without waiting for the share, and the window answers; the
    // browser says it waits for the folder, and lists `files` in it once the share answers.
    void goInWhileTheShareHangs(const QString& folder, const QStringList& files)
    {
        {
            ReadWatchdog watchdog([share = share.get()] { share->answerAgain(); }, std::chrono::seconds(30));
            browser->navigateTo(folder);
            ASSERT_FALSE(watchdog.fired()) << "going into " << qPrintable(folder) << " waited for the share";
        }
        ASSERT_TRUE(awaited::windowAnswers());
        ASSERT_TRUE(roads::waitUntil([&] { return awaited::words(browser.get()).contains(folder); }))
            << "the words \"" << qPrintable(awaited::words(browser.get())) << "\" do not name " << qPrintable(folder);
        EXPECT_TRUE(awaited::nothingListed(browser.get()));
        share->answerAgain();
        ASSERT_NO_FATAL_FAILURE(roads::expectShown(browser.get(), folder, files, "once the share answers"));
    }
    // An overlay at `point` whose lower layer is the share's folder; false where none can be had.
    bool mountOverlay(const QString& point)
    {
        overlay = std::make_unique<OverlayOnAShare>(share->folder(), dir.filePath(QStringLiteral("layers")), point);
        return overlay->ready();
    }
    QString canonical(const QString& name) const
    {
        const QString folder = dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        return QFileInfo(folder).canonicalFilePath();
    }

    QTemporaryDir dir;
    std::unique_ptr<StallingShare> share;
    std::unique_ptr<LoopMountedImage> image;
    std::unique_ptr<OverlayOnAShare> overlay;
    std::unique_ptr<ImageBrowser> browser;
};

// The file system the temporary folder lies on is listed as an image whose file the kernel names
// as it does once the file's share was freed lazily.
TEST_F(MountsOverAShare, AnImageWhoseFileIsNamedAsOnTheRootFileSystemMayNotAnswer)
{
    const QString photos = canonical(QStringLiteral("photos"));
    const QByteArray own = FileMounts::current().mountOf(photos).id;
    ASSERT_FALSE(own.isEmpty());
    ListedLoopMounts listed(dir.path());
    listed.makeImage(own, QStringLiteral("/disk.img"), 6);
    listed.list();
    // Listed on the image's own lane, whatever its file's name says.
    EXPECT_EQ(FolderMounts::current().holderOf(photos).id, own);
}

TEST_F(MountsOverAShare, GoingIntoAnImageOnAShareFreedLazily)
{
    SKIP_WITHOUT_LOOP_IMAGES_ON_SHARES();
    share = std::make_unique<StallingShare>(dir.path(), QStringLiteral("nas"));
    ASSERT_TRUE(share->ready()) << qPrintable(share->whyNot());
    const QString content = dir.filePath(QStringLiteral("content"));
    const QStringList written = roads::photos(QDir(content).filePath(QStringLiteral("album")), 6, qRgb(200, 120, 40));
    const QString point = canonical(QStringLiteral("image"));
    image = std::make_unique<LoopMountedImage>(share->backingPath(QStringLiteral("photos.img")),
                                               share->filePath(QStringLiteral("photos.img")), point, content);
    if (!image->ready())
        GTEST_SKIP() << qPrintable(image->whyNot());
    const QString album = QDir(point).filePath(QStringLiteral("album"));
    QStringList files;
    for (const QString& file : written)
        files << QDir(album).filePath(QFileInfo(file).fileName());
    ASSERT_NO_FATAL_FAILURE(start());
    share->stopAnswering();
    ASSERT_NO_FATAL_FAILURE(share->unmountLazily());

    ASSERT_NO_FATAL_FAILURE(goInWhileTheShareHangs(album, files));
}

TEST_F(MountsOverAShare, AnOverlayOnAShareMayNotAnswer)
{
    SKIP_WITHOUT_STALLING_SHARES();
    share = std::make_unique<StallingShare>(dir.path(), QStringLiteral("nas"));
    ASSERT_TRUE(share->ready()) << qPrintable(share->whyNot());
    roads::photos(share->backingPath(QStringLiteral("album")), 2, qRgb(40, 120, 200));
    const QString point = canonical(QStringLiteral("merged"));
    if (!mountOverlay(point))
        GTEST_SKIP() << qPrintable(overlay->whyNot());

    // Asked while the share answers: a fault shows as a wrong answer, not as a wait.
    const FileMounts files = FileMounts::current();
    const FileMounts::Mount mount = files.mountOf(point);
    ASSERT_FALSE(mount.id.isEmpty());
    EXPECT_NE(mount.id, files.mountOf(dir.path()).id);
    EXPECT_FALSE(files.answersForSure(mount));
    EXPECT_EQ(FolderMounts::current().holderOf(QDir(point).filePath(QStringLiteral("album"))).id, mount.id);
}

TEST_F(MountsOverAShare, GoingIntoAFolderOfAnOverlayOnAShare)
{
    SKIP_WITHOUT_STALLING_SHARES();
    share = std::make_unique<StallingShare>(dir.path(), QStringLiteral("nas"));
    ASSERT_TRUE(share->ready()) << qPrintable(share->whyNot());
    const QStringList written = roads::photos(share->backingPath(QStringLiteral("album")), 6, qRgb(90, 200, 40));
    const QString point = canonical(QStringLiteral("merged"));
    if (!mountOverlay(point))
        GTEST_SKIP() << qPrintable(overlay->whyNot());
    const QString album = QDir(point).filePath(QStringLiteral("album"));
    QStringList files;
    for (const QString& file : written)
        files << QDir(album).filePath(QFileInfo(file).fileName());
    ASSERT_NO_FATAL_FAILURE(start());
    share->stopAnswering();

    ASSERT_NO_FATAL_FAILURE(goInWhileTheShareHangs(album, files));
}

} // namespace
