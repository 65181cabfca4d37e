// A folder on a share that stopped answering, which the browser never listed, is reached at
// start-up (the folder remembered), by a place and by Back: the window comes up and answers
// throughout, the views list nothing while the browser says which folder it waits for, the path
// field names that folder, and the folder is listed once the share answers, unless the user went
// elsewhere meanwhile.

#include "browser/TestHome.h"

#include "browser/AwaitedFolders.h"
#include "browser/HungShareRoads.h"

#include <QComboBox>
#include <QSettings>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace roads = HungShareRoads;
namespace awaited = AwaitedFolders;

class AwaitedFolderTest : public ::testing::Test
{
protected:
    void SetUp() override { QSettings().remove(QStringLiteral("BrowserLocation")); }
    void TearDown() override
    {
        HungShareRoads::closeOnceAnswering(share, browser);
        QSettings().remove(QStringLiteral("BrowserLocation"));
    }

    // The browser made and shown on this thread; should that wait for the share, the share
    // answers after a long while and the test fails instead of hanging.
    void start()
    {
        ASSERT_TRUE(HungShareRoads::shownWithoutWaitingFor(share.get(), browser));
    }
    // A step taken on the window's thread returns without waiting for the share.
    void step(const std::function<void()>& what, const char* name)
    {
        {
            ReadWatchdog watchdog([share = share.get()] { share->answerAgain(); }, std::chrono::seconds(30));
            what();
            ASSERT_FALSE(watchdog.fired()) << name << " waited for the share";
        }
        ASSERT_TRUE(awaited::windowAnswers()) << name;
    }
    void choosePlace(const QString& path)
    {
        auto* places = browser->findChild<QComboBox*>(QStringLiteral("comboBox"));
        const int row = places->findData(path, Qt::UserRole);
        ASSERT_GE(row, 0) << qPrintable(path);
        places->setCurrentIndex(row);
    }
    QToolButton* button(const char* name) const { return browser->findChild<QToolButton*>(QString::fromLatin1(name)); }

    // The views list nothing, the words name `folder`, the field too.
    void expectAwaited(const QString& folder, const char* what)
    {
        ASSERT_TRUE(roads::waitUntil([&] { return awaited::words(browser.get()).contains(folder); }))
            << what << ": the words \"" << qPrintable(awaited::words(browser.get())) << "\" do not name "
            << qPrintable(folder);
        EXPECT_TRUE(awaited::nothingListed(browser.get())) << what;
        EXPECT_EQ(browser->currentPath(), folder) << what;
        EXPECT_TRUE(awaited::fieldNames(browser.get(), folder))
            << what << ": the field says \"" << qPrintable(awaited::field(browser.get())) << "\" in the place "
            << qPrintable(browser->placePath());
    }
    // The views list `folder`, no words, the field names it.
    void expectListed(const QString& folder, const QStringList& files, const char* what)
    {
        ASSERT_NO_FATAL_FAILURE(roads::expectShown(browser.get(), folder, files, what));
        ASSERT_TRUE(roads::waitUntil([&] { return awaited::words(browser.get()).isEmpty(); }))
            << what << ": the words stay: " << qPrintable(awaited::words(browser.get()));
        EXPECT_TRUE(awaited::listing(browser.get(), folder)) << what;
        EXPECT_TRUE(awaited::fieldNames(browser.get(), folder))
            << what << ": the field says \"" << qPrintable(awaited::field(browser.get())) << "\"";
    }

    std::unique_ptr<StallingShare> share;
    std::unique_ptr<ImageBrowser> browser;
};

TEST_F(AwaitedFolderTest, TheFolderRememberedOnAStoppedShareAtStartUp)
{
    SKIP_WITHOUT_STALLING_SHARES();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    share = std::make_unique<StallingShare>(dir.path(), QStringLiteral("nas"));
    ASSERT_TRUE(share->ready()) << qPrintable(share->whyNot());
    QStringList files;
    for (const QString& file : roads::photos(share->backingPath(QStringLiteral("album")), 6, qRgb(200, 120, 40)))
        files << share->filePath(QStringLiteral("album/") + QFileInfo(file).fileName());
    const QString album = share->filePath(QStringLiteral("album"));
    QSettings().setValue(QStringLiteral("BrowserLocation"), album);
    share->stopAnswering();

    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(expectAwaited(album, "at start-up"));
    share->answerAgain();
    ASSERT_NO_FATAL_FAILURE(expectListed(album, files, "once the share answers"));
}

TEST_F(AwaitedFolderTest, APlaceAndBackOntoAStoppedShareAndElsewhereMeanwhile)
{
    SKIP_WITHOUT_STALLING_SHARES();
    // The share is mounted on the desktop folder, one of the places.
    const QString desktop = TestHome::homeFolder() + QStringLiteral("/Desktop");
    const QString documents = TestHome::homeFolder() + QStringLiteral("/Documents");
    share = std::make_unique<StallingShare>(TestHome::homeFolder(), QStringLiteral("Desktop"));
    ASSERT_TRUE(share->ready()) << qPrintable(share->whyNot());
    QStringList files;
    for (const QString& file : roads::photos(share->backingPath(QString()), 6, qRgb(40, 120, 200)))
        files << share->filePath(QFileInfo(file).fileName());
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(roads::waitUntil([&] { return awaited::listing(browser.get(), TestHome::picturesFolder()); }));
    share->stopAnswering();

    ASSERT_NO_FATAL_FAILURE(step([&] { choosePlace(desktop); }, "the place"));
    ASSERT_NO_FATAL_FAILURE(expectAwaited(desktop, "the place"));
    // Another place meanwhile: listed at once, the words go.
    ASSERT_NO_FATAL_FAILURE(step([&] { choosePlace(documents); }, "another place"));
    ASSERT_TRUE(roads::waitUntil([&] { return awaited::listing(browser.get(), documents); }));
    EXPECT_TRUE(awaited::words(browser.get()).isEmpty()) << qPrintable(awaited::words(browser.get()));
    EXPECT_TRUE(awaited::fieldNames(browser.get(), documents)) << qPrintable(awaited::field(browser.get()));
    // Back onto the share, then elsewhere again before it answers: the user's choice stays.
    ASSERT_NO_FATAL_FAILURE(step([&] { button("btBack")->click(); }, "Back"));
    ASSERT_NO_FATAL_FAILURE(expectAwaited(desktop, "Back"));
    ASSERT_NO_FATAL_FAILURE(step([&] { choosePlace(TestHome::picturesFolder()); }, "a place while waiting"));
    ASSERT_TRUE(roads::waitUntil([&] { return awaited::listing(browser.get(), TestHome::picturesFolder()); }));
    share->answerAgain();
    ASSERT_TRUE(roads::waitUntil([&] { return share->waitingCalls() <= 0; })) << "calls still wait on the share";
    for (int i = 0; i < 20; ++i)
        QTest::qWait(10);
    EXPECT_TRUE(awaited::listing(browser.get(), TestHome::picturesFolder())) << qPrintable(browser->currentPath());
    EXPECT_TRUE(awaited::fieldNames(browser.get(), TestHome::picturesFolder())) << qPrintable(awaited::field(browser.get()));
    EXPECT_TRUE(awaited::words(browser.get()).isEmpty()) << qPrintable(awaited::words(browser.get()));
    // Back to the share, which answers now.
    ASSERT_NO_FATAL_FAILURE(step([&] { button("btBack")->click(); }, "Back once it answers"));
    ASSERT_NO_FATAL_FAILURE(expectListed(desktop, files, "Back once it answers"));
}

// A folder of the share whose row the share's folder listed before it stopped: its model knows it
// and lists it at once (its listing waits on the model's own thread); the words say that it waits.
TEST_F(AwaitedFolderTest, ADoubleClickOntoAFolderOfAStoppedShare)
{
    SKIP_WITHOUT_STALLING_SHARES();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    share = std::make_unique<StallingShare>(dir.path(), QStringLiteral("nas"));
    ASSERT_TRUE(share->ready()) << qPrintable(share->whyNot());
    QStringList files;
    for (const QString& file : roads::photos(share->backingPath(QStringLiteral("album")), 6, qRgb(90, 200, 40)))
        files << share->filePath(QStringLiteral("album/") + QFileInfo(file).fileName());
    const QString album = share->filePath(QStringLiteral("album"));
    ASSERT_NO_FATAL_FAILURE(start());
    browser->navigateTo(share->folder());
    ASSERT_NO_FATAL_FAILURE(roads::expectShown(browser.get(), share->folder(), {}, "the share", {album}));
    share->stopAnswering();

    ASSERT_NO_FATAL_FAILURE(step([&] { roads::doubleClick(browser.get(), album); }, "the double-click"));
    ASSERT_TRUE(roads::waitUntil([&] { return awaited::words(browser.get()).contains(album); }))
        << "the words \"" << qPrintable(awaited::words(browser.get())) << "\" do not name " << qPrintable(album);
    EXPECT_TRUE(awaited::listing(browser.get(), album)) << qPrintable(browser->currentPath());
    EXPECT_TRUE(awaited::fieldNames(browser.get(), album)) << qPrintable(awaited::field(browser.get()));
    share->answerAgain();
    ASSERT_NO_FATAL_FAILURE(expectListed(album, files, "once the share answers"));
}

} // namespace
