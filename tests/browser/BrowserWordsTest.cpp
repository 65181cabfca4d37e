// What the browser says, and what its path field names, once a folder it waited for comes to be
// shown: a folder found gone names the real folder shown instead (never "."); a folder started in
// whose share did not answer is named by the field once it is shown; a share whose permission
// checks alone stopped is named, not the home folder holding it; a share unmounted lazily is said
// to be unmounted, not its folder to be removed; folders of long paths are named whole.

#include "browser/TestHome.h"

#include "browser/SharesUnderABrowser.h"

#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

#include <functional>

namespace {

namespace seen = BrowserAsSeen;

class BrowserWordsTest : public SharesUnderABrowser
{
protected:
    void TearDown() override
    {
        SharesUnderABrowser::TearDown();
        // The mount point of a share mounted in the home folder.
        QDir(TestHome::homeFolder()).rmdir(QStringLiteral("nas"));
    }

    // A share in a folder of its own in `parent` holding an album of two photos (with a folder
    // "inner") and another folder.
    void shareAnAlbum(const QString& parent = QString())
    {
        share = mount(parent.isEmpty() ? dir.path() : parent, QStringLiteral("nas"), {.fill = [this](const QString& backing) {
                                                              albumRows = seen::photos(
                                                                  QDir(backing).filePath(QStringLiteral("album")), 2,
                                                                  qRgb(200, 120, 40));
                                                              QDir().mkpath(QDir(backing).filePath(QStringLiteral("album/inner")));
                                                              QDir().mkpath(QDir(backing).filePath(QStringLiteral("other")));
                                                          }});
        ASSERT_TRUE(share->ready()) << qPrintable(share->whyNot());
        albumRows << QStringLiteral("inner");
        album = share->filePath(QStringLiteral("album"));
    }
    // `folder` asked for while the share does not answer: the browser says it waits.
    void awaitFolder(const QString& folder)
    {
        share->stopAnswering();
        browser->navigateTo(folder);
        expectAwaited(folder);
    }
    void expectAwaited(const QString& folder)
    {
        ASSERT_TRUE(seen::waitUntil([&] { return browser->currentPath() == folder && !words().isEmpty(); }, note))
            << "no words while " << qPrintable(folder) << " is awaited: " << qPrintable(shown());
    }
    // Until `done`, the words noted on the way.
    bool waitUntil(const std::function<bool()>& done) { return seen::waitUntil(done, note); }

    QString words() const { return seen::words(browser.get()); }
    // The words shown, each time they changed.
    QStringList said;
    const std::function<void()> note = [this] {
        if (browser && !words().isEmpty() && (said.isEmpty() || said.last() != words()))
            said << words();
    };

    // `folder` is shown instead of the one gone, with `names`; the words name it (as the user's
    // system writes paths) and no words on the way named a folder ".".
    void expectShownInstead(const QString& folder, const QStringList& names, const char* what)
    {
        ASSERT_TRUE(waitUntil([&] { return seen::shows(browser.get(), folder, names) && seen::wordsName(words(), folder); }))
            << what << ": not " << qPrintable(folder) << " with [" << qPrintable(names.join(QLatin1Char(' ')))
            << "] and words naming it, but " << qPrintable(shown());
        for (const QString& words : std::as_const(said))
            EXPECT_FALSE(words.contains(QStringLiteral("\u201c.\u201d"))) << what << ": " << qPrintable(words);
    }

    StallingShare* share = nullptr;
    QString album;
    QStringList albumRows;
};

TEST_F(BrowserWordsTest, AFolderRemovedOnTheServerWhileAwaitedNamesTheFolderShownInstead)
{
    SKIP_WITHOUT_STALLING_SHARES();
    ASSERT_NO_FATAL_FAILURE(shareAnAlbum());
    ASSERT_NO_FATAL_FAILURE(startIn(local.path(), {}));
    ASSERT_NO_FATAL_FAILURE(awaitFolder(album));
    ASSERT_TRUE(QDir(share->backingPath(QStringLiteral("album"))).removeRecursively());
    share->answerAgain();
    expectShownInstead(share->folder(), {QStringLiteral("other")}, "removed");
}

// Folders as deep as a user's archive may be (names of a hundred and twenty letters, twice) are
// named whole, however many of them the words name: the share, the folder awaited, the one shown.
TEST_F(BrowserWordsTest, FoldersOfLongPathsAreNamedWhole)
{
    SKIP_WITHOUT_STALLING_SHARES();
    const QString deep = dir.filePath(QString(120, QLatin1Char('a')) + QLatin1Char('/') + QString(120, QLatin1Char('b')));
    ASSERT_TRUE(QDir().mkpath(deep));
    ASSERT_NO_FATAL_FAILURE(shareAnAlbum(deep));
    ASSERT_NO_FATAL_FAILURE(startIn(local.path(), {}));
    ASSERT_NO_FATAL_FAILURE(awaitFolder(album));
    EXPECT_TRUE(seen::wordsName(words(), share->folder())) << "the share is not named: " << qPrintable(words());
    EXPECT_TRUE(seen::wordsName(words(), album)) << "the folder awaited is not named: " << qPrintable(words());
    ASSERT_TRUE(QDir(share->backingPath(QStringLiteral("album"))).removeRecursively());
    share->answerAgain();
    expectShownInstead(share->folder(), {QStringLiteral("other")}, "removed");
    EXPECT_TRUE(seen::wordsName(words(), album)) << "the folder gone is not named: " << qPrintable(words());
}

TEST_F(BrowserWordsTest, AFolderRenamedOnTheServerWhileAwaitedNamesTheFolderShownInstead)
{
    SKIP_WITHOUT_STALLING_SHARES();
    ASSERT_NO_FATAL_FAILURE(shareAnAlbum());
    ASSERT_NO_FATAL_FAILURE(startIn(local.path(), {}));
    ASSERT_NO_FATAL_FAILURE(awaitFolder(album + QStringLiteral("/inner")));
    ASSERT_TRUE(QDir().rename(share->backingPath(QStringLiteral("album")), share->backingPath(QStringLiteral("album 2019"))));
    share->answerAgain();
    expectShownInstead(share->folder(), {QStringLiteral("album 2019"), QStringLiteral("other")}, "renamed");
}

TEST_F(BrowserWordsTest, AFolderRemovedBeforeAStartInItNamesTheFolderShownInstead)
{
    SKIP_WITHOUT_STALLING_SHARES();
    ASSERT_NO_FATAL_FAILURE(shareAnAlbum());
    ASSERT_TRUE(QDir(share->backingPath(QStringLiteral("album"))).removeRecursively());
    QSettings().setValue(QStringLiteral("BrowserLocation"), album + QStringLiteral("/inner"));
    ASSERT_NO_FATAL_FAILURE(start());
    expectShownInstead(share->folder(), {QStringLiteral("other")}, "a start");
}

TEST_F(BrowserWordsTest, AFolderRemovedBeforeAStartInItWhileItsShareWaitsNamesTheFolderShownInstead)
{
    SKIP_WITHOUT_STALLING_SHARES();
    ASSERT_NO_FATAL_FAILURE(shareAnAlbum());
    ASSERT_TRUE(QDir(share->backingPath(QStringLiteral("album"))).removeRecursively());
    QSettings().setValue(QStringLiteral("BrowserLocation"), album + QStringLiteral("/inner"));
    share->stopAnswering();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(expectAwaited(album + QStringLiteral("/inner")));
    share->answerAgain();
    expectShownInstead(share->folder(), {QStringLiteral("other")}, "a start while the share waits");
}

TEST_F(BrowserWordsTest, TheFieldNamesAFolderStartedInOnceItsShareAnswers)
{
    SKIP_WITHOUT_STALLING_SHARES();
    ASSERT_NO_FATAL_FAILURE(shareAnAlbum());
    QSettings().setValue(QStringLiteral("BrowserLocation"), album);
    share->stopAnswering();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(expectAwaited(album));
    EXPECT_TRUE(seen::fieldNames(browser.get(), album)) << "while awaited: \"" << qPrintable(seen::field(browser.get())) << "\"";
    share->answerAgain();
    ASSERT_NO_FATAL_FAILURE(expectShown(album, albumRows, "once the share answers"));
    EXPECT_TRUE(seen::fieldNames(browser.get(), album)) << "once shown: \"" << qPrintable(seen::field(browser.get())) << "\"";
}

// The home folder holds a share whose permission checks alone stopped: whatever waits on it, the
// words name the share.
TEST_F(BrowserWordsTest, ASharesPermissionChecksStoppedNameTheShareNotTheHomeFolder)
{
    SKIP_WITHOUT_STALLING_SHARES();
    const QString home = TestHome::homeFolder();
    share = mount(home, QStringLiteral("nas"));
    ASSERT_TRUE(share->ready()) << qPrintable(share->whyNot());
    ASSERT_NO_FATAL_FAILURE(startIn(local.path(), {}));
    // Another place first: the home place is the one chosen as the browser starts.
    const QString documents = home + QStringLiteral("/Documents");
    ASSERT_TRUE(seen::choosePlace(browser.get(), documents)) << qPrintable(documents) << " is no place";
    ASSERT_TRUE(seen::waitUntil([&] { return browser->currentPath() == documents; })) << qPrintable(shown());
    share->stopAnsweringAccess();
    ASSERT_TRUE(seen::choosePlace(browser.get(), home)) << qPrintable(home) << " is no place";
    const auto listedQuietly = [&] {
        return browser->currentPath() == home && seen::rows(browser.get()).contains(QStringLiteral("nas"))
               && seen::rows(browser.get()).contains(QStringLiteral("Documents")) && words().isEmpty();
    };
    // Listed without a wait, or said to wait: for the share.
    ASSERT_TRUE(waitUntil([&] { return listedQuietly() || !words().isEmpty(); }))
        << "neither listed nor waited for: " << qPrintable(shown());
    for (const QString& words : std::as_const(said))
        EXPECT_TRUE(seen::wordsName(words, share->folder())) << "words that do not name the share: " << qPrintable(words);
}

TEST_F(BrowserWordsTest, AShareUnmountedLazilyWhileAwaitedIsSaidToBeUnmounted)
{
    SKIP_WITHOUT_STALLING_SHARES();
    ASSERT_NO_FATAL_FAILURE(shareAnAlbum());
    ASSERT_NO_FATAL_FAILURE(startIn(local.path(), {}));
    ASSERT_NO_FATAL_FAILURE(awaitFolder(album));
    ASSERT_NO_FATAL_FAILURE(share->unmountLazily());
    ASSERT_TRUE(waitUntil([&] {
        return seen::shows(browser.get(), share->folder(), {}) && words().contains(QStringLiteral("its share was unmounted"));
    })) << "the share is not said to be unmounted: "
        << qPrintable(shown());
    EXPECT_FALSE(words().contains(QStringLiteral("was removed or renamed"))) << qPrintable(words());
}

} // namespace
