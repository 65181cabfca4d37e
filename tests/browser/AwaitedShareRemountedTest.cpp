// A folder awaited on a share that stopped answering, and the share then freed by the user:
// unmounted lazily (its folder shows the disk under it again), or another share mounted at its
// folder. The browser shows what is at that path now, without another click, and its words go;
// the probe still waiting in the old share holds nothing.

#include "browser/TestHome.h"

#include "browser/BrowserOverShares.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

namespace roads = HungShareRoads;

class AwaitedShareRemountedTest : public BrowserOverShares
{
protected:
    // The share's folder awaited, the browser started in Pictures.
    void awaitShare()
    {
        ASSERT_TRUE(dir.isValid());
        share = mount(dir.path(), QStringLiteral("nas"));
        ASSERT_TRUE(share->ready()) << qPrintable(share->whyNot());
        roads::photos(share->backingPath(QString()), 3, qRgb(200, 120, 40));
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_TRUE(roads::waitUntil([&] { return AwaitedFolders::listing(browser.get(), TestHome::picturesFolder()); }));
        share->stopAnswering();
        ASSERT_NO_FATAL_FAILURE(step([&] { browser->navigateTo(share->folder()); }, "the share"));
        ASSERT_NO_FATAL_FAILURE(expectAwaited(share->folder(), "the share"));
    }
    void expectListedWith(const QStringList& files, const char* what)
    {
        ASSERT_NO_FATAL_FAILURE(roads::expectShown(browser.get(), share->folder(), files, what));
        ASSERT_NO_FATAL_FAILURE(expectListedQuietly(share->folder(), what));
    }

    QTemporaryDir dir;
    StallingShare* share = nullptr;
};

TEST_F(AwaitedShareRemountedTest, UnmountedLazily)
{
    SKIP_WITHOUT_STALLING_SHARES();
    ASSERT_NO_FATAL_FAILURE(awaitShare());
    share->unmountLazily();
    // What the folder holds on the disk under the share.
    const QStringList files = roads::photos(share->folder(), 2, qRgb(40, 120, 200));
    ASSERT_NO_FATAL_FAILURE(expectListedWith(files, "unmounted"));
}

TEST_F(AwaitedShareRemountedTest, AnotherShareMountedAtItsFolder)
{
    SKIP_WITHOUT_STALLING_SHARES();
    ASSERT_NO_FATAL_FAILURE(awaitShare());
    share->mountAgain();
    QStringList files;
    for (const QString& file : roads::photos(share->backingPath(QString()), 4, qRgb(90, 200, 40)))
        files << share->filePath(QFileInfo(file).fileName());
    ASSERT_NO_FATAL_FAILURE(expectListedWith(files, "mounted again"));
}

} // namespace
