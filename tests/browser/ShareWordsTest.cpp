// The home folder holds the mount point of a share that stopped answering (~/nas) and a link to a
// share mounted elsewhere that answers (~/work-share). The words name only the share that does
// not answer, and promise no listing of a home folder listed already.

#include "browser/TestHome.h"

#include "browser/BrowserOverShares.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

namespace roads = HungShareRoads;

class ShareWordsTest : public BrowserOverShares
{
protected:
    void SetUp() override
    {
        BrowserOverShares::SetUp();
        SKIP_WITHOUT_STALLING_SHARES();
        home = TestHome::homeFolder();
        ASSERT_TRUE(elsewhere.isValid());
        nas = mount(home, QStringLiteral("nas"));
        ASSERT_TRUE(nas->ready()) << qPrintable(nas->whyNot());
        work = mount(elsewhere.path(), QStringLiteral("work"));
        ASSERT_TRUE(work->ready()) << qPrintable(work->whyNot());
        roads::photos(work->backingPath(QStringLiteral("reports")), 1, qRgb(200, 120, 40));
        ASSERT_TRUE(QFile::link(work->filePath(QStringLiteral("reports")), link()));
    }
    void TearDown() override
    {
        BrowserOverShares::TearDown();
        QFile::remove(link());
        QDir(home).rmdir(QStringLiteral("nas"));
    }
    // The names the strip shows of the home folder.
    QStringList rowsShown() const
    {
        QStringList names;
        if (!AwaitedFolders::listing(browser.get(), home))
            return names;
        QListView* strip = roads::stripOf(browser.get());
        for (int row = 0; row < strip->model()->rowCount(strip->rootIndex()); ++row)
            names << strip->model()->index(row, 0, strip->rootIndex()).data().toString();
        return names;
    }
    QString link() const { return home + QStringLiteral("/work-share"); }

    // The words come to name the share that does not answer, not the one that does (whose look
    // may come back after the words are first said).
    void expectWordsForNasOnly(const char* what)
    {
        ASSERT_TRUE(roads::waitUntil([&] {
            return words().contains(nas->folder()) && !words().contains(work->folder()) && !words().contains(link());
        })) << what << ": the words \"" << qPrintable(words()) << "\" do not name " << qPrintable(nas->folder())
            << " alone";
        EXPECT_TRUE(AwaitedFolders::listing(browser.get(), home)) << what << ": " << qPrintable(browser->currentPath());
    }

    QString home;
    QTemporaryDir elsewhere;
    StallingShare* nas = nullptr;
    StallingShare* work = nullptr;
};

TEST_F(ShareWordsTest, NameOnlyTheShareThatDoesNotAnswer)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // Another place first: the home place holds the start folder.
    ASSERT_NO_FATAL_FAILURE(step([&] { choosePlace(home + QStringLiteral("/Documents")); }, "another place"));
    nas->stopAnswering();
    ASSERT_NO_FATAL_FAILURE(step([&] { choosePlace(home); }, "the home place"));
    ASSERT_NO_FATAL_FAILURE(expectWordsForNasOnly("home"));
    nas->answerAgain();
    ASSERT_TRUE(roads::waitUntil([&] { return words().isEmpty(); })) << "the words stay: " << qPrintable(words());
}

TEST_F(ShareWordsTest, PromiseNoListingOfAHomeListedAlready)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(step([&] { choosePlace(home + QStringLiteral("/Documents")); }, "another place"));
    ASSERT_NO_FATAL_FAILURE(step([&] { choosePlace(home); }, "the home place"));
    ASSERT_TRUE(roads::waitUntil([&] { return rowsShown().contains(QStringLiteral("nas")); })) << "home is not listed";
    ASSERT_NO_FATAL_FAILURE(step([&] { choosePlace(home + QStringLiteral("/Documents")); }, "another place"));
    nas->stopAnswering();
    ASSERT_NO_FATAL_FAILURE(step([&] { choosePlace(home); }, "home again"));
    ASSERT_NO_FATAL_FAILURE(expectWordsForNasOnly("home again"));
    ASSERT_TRUE(rowsShown().contains(QStringLiteral("Documents"))) << "the home folder's rows went";
    EXPECT_TRUE(roads::waitUntil([&] { return !words().contains(QStringLiteral("listed as soon as")); }))
        << qPrintable(words());
    nas->answerAgain();
    ASSERT_TRUE(roads::waitUntil([&] { return words().isEmpty(); })) << "the words stay: " << qPrintable(words());
}

} // namespace
