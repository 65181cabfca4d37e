// The home folder holds the mount point of a share that stopped answering (~/nas) and a link to a
// share mounted elsewhere that answers (~/work-share). Home is listed at once with no words: its
// listing asks neither share.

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

    // Home is listed with the share's folder among its rows, and no words: its listing looks
    // neither into the share mounted in it nor where its link leads.
    void expectListedWithoutWords(const char* what)
    {
        ASSERT_TRUE(roads::waitUntil([&] {
            const QStringList rows = rowsShown();
            return rows.contains(QStringLiteral("nas")) && rows.contains(QStringLiteral("Documents"));
        })) << what << ": home is not listed (showing " << qPrintable(browser->currentPath()) << ")";
        EXPECT_FALSE(rowsShown().contains(QStringLiteral("work-share"))) << what << ": a link is listed";
        EXPECT_TRUE(words().isEmpty()) << what << ": " << qPrintable(words());
    }

    QString home;
    QTemporaryDir elsewhere;
    StallingShare* nas = nullptr;
    StallingShare* work = nullptr;
};

TEST_F(ShareWordsTest, NoShareInTheFolderHoldsItOrItsWords)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // Another place first: the home place holds the start folder.
    ASSERT_NO_FATAL_FAILURE(step([&] { choosePlace(home + QStringLiteral("/Documents")); }, "another place"));
    nas->stopAnswering();
    ASSERT_NO_FATAL_FAILURE(step([&] { choosePlace(home); }, "the home place"));
    ASSERT_NO_FATAL_FAILURE(expectListedWithoutWords("home"));
    nas->answerAgain();
    EXPECT_TRUE(words().isEmpty()) << "words came: " << qPrintable(words());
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
    ASSERT_NO_FATAL_FAILURE(expectListedWithoutWords("home again"));
    EXPECT_FALSE(words().contains(QStringLiteral("listed as soon as"))) << qPrintable(words());
    nas->answerAgain();
    EXPECT_TRUE(words().isEmpty()) << "words came: " << qPrintable(words());
}

} // namespace
