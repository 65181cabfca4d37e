// A share that answers attributes, look-ups and listings but whose permission checks wait (a
// server whose permission service went away; an NFS mount whose access cache is cold). A folder of
// that share opened by its path, or by a double-click on its row, is listed as it is, since a
// listing asks no permission, and the window never waits.

#include "browser/TestHome.h"

#include "browser/AwaitedFolders.h"
#include "browser/HungShareRoads.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <unistd.h>

namespace {

namespace roads = HungShareRoads;
namespace awaited = AwaitedFolders;

class UnansweredPermissionChecksTest : public ::testing::Test
{
protected:
    void SetUp() override { QSettings().remove(QStringLiteral("BrowserLocation")); }
    void TearDown() override
    {
        HungShareRoads::closeOnceAnswering(share, browser);
        QSettings().remove(QStringLiteral("BrowserLocation"));
    }

    // A share holding `album` of six photos, the browser listing the pictures folder.
    void startWithAnAlbum(QRgb colour)
    {
        ASSERT_TRUE(dir.isValid());
        share = std::make_unique<StallingShare>(dir.path(), QStringLiteral("nas"));
        ASSERT_TRUE(share->ready()) << qPrintable(share->whyNot());
        for (const QString& file : roads::photos(share->backingPath(QStringLiteral("album")), 6, colour))
            files << share->filePath(QStringLiteral("album/") + QFileInfo(file).fileName());
        album = share->filePath(QStringLiteral("album"));
        ASSERT_TRUE(HungShareRoads::shown(browser));
        ASSERT_TRUE(roads::waitUntil([&] { return awaited::listing(browser.get(), TestHome::picturesFolder()); }));
    }

    // `step`, taken on the window's thread while only the share's permission checks wait: the
    // window goes on answering and the album is listed all the same (its listing asks no
    // permission), with no words. Should the window wait for the share, the share answers after a
    // long while and the test fails instead of hanging.
    void expectListedAfter(const std::function<void()>& step, const char* what)
    {
        share->stopAnsweringAccess();
        auto windowHeld = std::make_shared<std::atomic<bool>>(false);
        ReadWatchdog watchdog(
            [share = share.get(), windowHeld] {
                if (windowWaitsOnAShare())
                    windowHeld->store(true);
                share->answerAgain();
            },
            std::chrono::seconds(30));
        step();
        const bool listed = roads::waitUntil([&] {
            return watchdog.fired() || roads::namesShown(browser.get(), album, files);
        }) && !watchdog.fired();
        ASSERT_FALSE(windowHeld->load()) << what << ": the window waited for the share's permission checks";
        ASSERT_TRUE(listed) << what << ": the album is not listed";
        EXPECT_TRUE(awaited::windowAnswers()) << what;
        EXPECT_TRUE(awaited::words(browser.get()).isEmpty()) << what << ": " << qPrintable(awaited::words(browser.get()));
        EXPECT_EQ(browser->currentPath(), album) << what;
        EXPECT_TRUE(awaited::fieldNames(browser.get(), album))
            << what << ": the field says \"" << qPrintable(awaited::field(browser.get())) << "\"";
        EXPECT_FALSE(watchdog.fired()) << what << ": the browser waited for the share's permission checks";
    }

    // The window's thread (the process's first) waits for an answer of a FUSE file system.
    static bool windowWaitsOnAShare()
    {
        QFile wchan(QStringLiteral("/proc/self/task/%1/wchan").arg(::getpid()));
        return wchan.open(QIODevice::ReadOnly) && wchan.readAll().trimmed() == "request_wait_answer";
    }

    // The album listed, its thumbnails shown, the words gone.
    void expectListedOnceItAnswers()
    {
        share->answerAgain();
        ASSERT_NO_FATAL_FAILURE(roads::expectShown(browser.get(), album, files, "once the share answers"));
        ASSERT_TRUE(roads::waitUntil([&] { return awaited::words(browser.get()).isEmpty(); }))
            << "the words stay: " << qPrintable(awaited::words(browser.get()));
        EXPECT_TRUE(awaited::listing(browser.get(), album)) << qPrintable(browser->currentPath());
    }

    QTemporaryDir dir;
    std::unique_ptr<StallingShare> share;
    std::unique_ptr<ImageBrowser> browser;
    QString album;
    QStringList files;
};

TEST_F(UnansweredPermissionChecksTest, AFolderOpenedByItsPath)
{
    SKIP_WITHOUT_STALLING_SHARES();
    ASSERT_NO_FATAL_FAILURE(startWithAnAlbum(qRgb(160, 60, 200)));

    ASSERT_NO_FATAL_FAILURE(expectListedAfter([&] { browser->navigateTo(album); }, "the path"));
    ASSERT_NO_FATAL_FAILURE(expectListedOnceItAnswers());
}

// The share's folder listed while it answered, then the album double-clicked in it.
TEST_F(UnansweredPermissionChecksTest, AFolderDoubleClickedInTheShareListed)
{
    SKIP_WITHOUT_STALLING_SHARES();
    ASSERT_NO_FATAL_FAILURE(startWithAnAlbum(qRgb(60, 200, 160)));
    browser->navigateTo(share->folder());
    ASSERT_NO_FATAL_FAILURE(roads::expectShown(browser.get(), share->folder(), {}, "the share", {album}));

    ASSERT_NO_FATAL_FAILURE(
        expectListedAfter([&] { roads::doubleClick(browser.get(), album); }, "the double-click"));
    ASSERT_NO_FATAL_FAILURE(expectListedOnceItAnswers());
}

} // namespace
