// A folder shown follows what is at its path now. Deleted or renamed (here, or on the server of
// its share), its share unmounted lazily or replaced by another, covered by a share mounted over it
// or uncovered again, the browser comes to show the folder now at that path, or the nearest folder
// there, and its words say what happened. A mount change elsewhere costs the folder shown nothing:
// neither it nor a folder standing in for one gone is listed again, and the words stay.

#include "browser/TestHome.h"

#include "browser/SharesUnderABrowser.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

namespace seen = BrowserAsSeen;

const QString removedOrRenamed = QStringLiteral("was removed or renamed");
const QString shareUnmounted = QStringLiteral("its share was unmounted");
const QString anotherShare = QStringLiteral("another share was mounted there");

class ShownFolderFollowsTest : public SharesUnderABrowser
{
protected:
    // The browser comes to show `folder` with `names` in it and words saying `happened`; no words
    // on the way name a folder ".".
    void expectFollowed(const QString& folder, const QStringList& names, const QString& happened, const char* what)
    {
        QString dotted;
        const bool came = seen::waitUntil(
            [&] { return seen::shows(browser.get(), folder, names) && seen::words(browser.get()).contains(happened); },
            [&] {
                if (seen::words(browser.get()).contains(QStringLiteral("\u201c.\u201d")))
                    dotted = seen::words(browser.get());
            });
        ASSERT_TRUE(came) << what << ": not " << qPrintable(folder) << " with [" << qPrintable(names.join(QLatin1Char(' ')))
                          << "] and words saying \"" << qPrintable(happened) << "\", but " << qPrintable(shown());
        EXPECT_TRUE(dotted.isEmpty()) << what << ": the words named a folder \".\": " << qPrintable(dotted);
    }

    // A share in a folder of its own holding an album of two photos and another folder; the
    // browser started in an empty local folder.
    void startBesideAShare()
    {
        share = mount(dir.path(), QStringLiteral("nas"), {.fill = [this](const QString& backing) {
                                                              albumRows = seen::photos(
                                                                  QDir(backing).filePath(QStringLiteral("album")), 2,
                                                                  qRgb(200, 120, 40));
                                                              QDir().mkpath(QDir(backing).filePath(QStringLiteral("other")));
                                                          }});
        ASSERT_TRUE(share->ready()) << qPrintable(share->whyNot());
        album = share->filePath(QStringLiteral("album"));
        ASSERT_NO_FATAL_FAILURE(startIn(local.path(), {}));
    }

    // Until nothing lists a folder of the share any more (the browser's listing of the folder shown
    // is over): no listing comes for a second. False if the share is never left alone.
    static bool settled(StallingShare* share)
    {
        QDeadlineTimer never(120000);
        int listed = share->listings();
        QElapsedTimer still;
        still.start();
        while (!never.hasExpired()) {
            QTest::qWait(50);
            const int now = share->listings();
            if (now != listed) {
                listed = now;
                still.restart();
            } else if (still.elapsed() >= 1000) {
                return true;
            }
        }
        return false;
    }

    // Another share is mounted elsewhere, then unmounted; each time the browser is given a while
    // to do what it does on such a change, or to show `happened`.
    void mountElsewhere(const std::function<bool()>& happened)
    {
        QTemporaryDir elsewhere;
        ASSERT_TRUE(elsewhere.isValid());
        auto other = std::make_unique<StallingShare>(elsewhere.path(), QStringLiteral("other"));
        ASSERT_TRUE(other->ready()) << qPrintable(other->whyNot());
        seen::letItHappen(1000, happened);
        other.reset();
        seen::letItHappen(1000, happened);
    }

    // Local folders "day one" (two photos) and "day two" in a trip folder, the first shown.
    void showADayOfATrip()
    {
        trip = local.filePath(QStringLiteral("trip"));
        dayOne = trip + QStringLiteral("/day one");
        ASSERT_TRUE(QDir().mkpath(trip + QStringLiteral("/day two")));
        const QStringList photos = seen::photos(dayOne, 2, qRgb(40, 200, 120));
        ASSERT_NO_FATAL_FAILURE(startIn(trip, {QStringLiteral("day one"), QStringLiteral("day two")}));
        ASSERT_NO_FATAL_FAILURE(go(dayOne, photos));
    }

    StallingShare* share = nullptr;
    QString album;
    QStringList albumRows;
    QString trip;
    QString dayOne;
};

TEST_F(ShownFolderFollowsTest, ALocalFolderDeleted)
{
    ASSERT_NO_FATAL_FAILURE(showADayOfATrip());
    ASSERT_TRUE(QDir(dayOne).removeRecursively());
    expectFollowed(trip, {QStringLiteral("day two")}, removedOrRenamed, "deleted");
}

TEST_F(ShownFolderFollowsTest, ALocalFolderRenamed)
{
    ASSERT_NO_FATAL_FAILURE(showADayOfATrip());
    ASSERT_TRUE(QDir().rename(dayOne, trip + QStringLiteral("/day three")));
    expectFollowed(trip, {QStringLiteral("day three"), QStringLiteral("day two")}, removedOrRenamed, "renamed");
}

TEST_F(ShownFolderFollowsTest, AFolderOfAShareDeletedOnTheServer)
{
    SKIP_WITHOUT_STALLING_SHARES();
    ASSERT_NO_FATAL_FAILURE(startBesideAShare());
    ASSERT_NO_FATAL_FAILURE(go(album, albumRows));
    ASSERT_TRUE(QDir(share->backingPath(QStringLiteral("album"))).removeRecursively());
    expectFollowed(share->folder(), {QStringLiteral("other")}, removedOrRenamed, "deleted on the server");
}

TEST_F(ShownFolderFollowsTest, AFolderOfAShareRenamedOnTheServer)
{
    SKIP_WITHOUT_STALLING_SHARES();
    ASSERT_NO_FATAL_FAILURE(startBesideAShare());
    ASSERT_NO_FATAL_FAILURE(go(album, albumRows));
    ASSERT_TRUE(QDir().rename(share->backingPath(QStringLiteral("album")), share->backingPath(QStringLiteral("album 2019"))));
    expectFollowed(share->folder(), {QStringLiteral("album 2019"), QStringLiteral("other")}, removedOrRenamed,
                   "renamed on the server");
}

// As users free a share that stopped answering: the folder under its mount point is shown.
TEST_F(ShownFolderFollowsTest, AFolderOfAShareThatStoppedUnmountedLazily)
{
    SKIP_WITHOUT_STALLING_SHARES();
    ASSERT_NO_FATAL_FAILURE(startBesideAShare());
    ASSERT_NO_FATAL_FAILURE(go(album, albumRows));
    share->stopAnswering();
    ASSERT_NO_FATAL_FAILURE(share->unmountLazily());
    ASSERT_NO_FATAL_FAILURE(expectFollowed(share->folder(), {}, shareUnmounted, "unmounted lazily"));
    EXPECT_FALSE(seen::words(browser.get()).contains(removedOrRenamed)) << qPrintable(seen::words(browser.get()));
}

TEST_F(ShownFolderFollowsTest, TheRootOfAShareUnmountedLazily)
{
    SKIP_WITHOUT_STALLING_SHARES();
    ASSERT_NO_FATAL_FAILURE(startBesideAShare());
    ASSERT_NO_FATAL_FAILURE(go(share->folder(), {QStringLiteral("album"), QStringLiteral("other")}));
    ASSERT_NO_FATAL_FAILURE(share->unmountLazily());
    ASSERT_NO_FATAL_FAILURE(expectFollowed(share->folder(), {}, shareUnmounted, "unmounted lazily"));
    EXPECT_FALSE(seen::words(browser.get()).contains(removedOrRenamed)) << qPrintable(seen::words(browser.get()));
}

TEST_F(ShownFolderFollowsTest, AShareReplacedByAnother)
{
    SKIP_WITHOUT_STALLING_SHARES();
    ASSERT_NO_FATAL_FAILURE(startBesideAShare());
    ASSERT_NO_FATAL_FAILURE(go(share->folder(), {QStringLiteral("album"), QStringLiteral("other")}));
    QStringList names;
    ASSERT_NO_FATAL_FAILURE(share->mountAgain(
        [&names](const QString& backing) { names = seen::photos(backing, 3, qRgb(90, 40, 200), QStringLiteral("new")); }));
    expectFollowed(share->folder(), names, anotherShare, "replaced");
}

// A share mounted over a local folder shown, then unmounted: each time the folder at the path.
TEST_F(ShownFolderFollowsTest, ALocalFolderCoveredByAShareAndUncovered)
{
    SKIP_WITHOUT_STALLING_SHARES();
    const QString covered = dir.filePath(QStringLiteral("covered"));
    const QStringList localNames = seen::photos(covered, 2, qRgb(40, 120, 200));
    ASSERT_NO_FATAL_FAILURE(startIn(covered, localNames));
    QStringList shareNames;
    share = mount(dir.path(), QStringLiteral("covered"), {.fill = [&shareNames](const QString& backing) {
                                                              shareNames = seen::photos(backing, 3, qRgb(200, 40, 90),
                                                                                        QStringLiteral("nas"));
                                                          }});
    ASSERT_TRUE(share->ready()) << qPrintable(share->whyNot());
    ASSERT_NO_FATAL_FAILURE(expectFollowed(covered, shareNames, anotherShare, "covered"));
    ASSERT_NO_FATAL_FAILURE(share->unmountLazily());
    ASSERT_NO_FATAL_FAILURE(expectFollowed(covered, localNames, shareUnmounted, "uncovered"));
}

TEST_F(ShownFolderFollowsTest, AMountChangeElsewhereListsTheFolderShownNoMore)
{
    SKIP_WITHOUT_STALLING_SHARES();
    ASSERT_NO_FATAL_FAILURE(startBesideAShare());
    ASSERT_NO_FATAL_FAILURE(go(album, albumRows));
    ASSERT_TRUE(settled(share)) << "the share's folders are listed on and on";
    share->forgetCalls();
    ASSERT_NO_FATAL_FAILURE(mountElsewhere([&] { return share->listings() > 0; }));
    EXPECT_EQ(share->listings(), 0) << "the folder shown was listed again";
    EXPECT_TRUE(seen::shows(browser.get(), album, albumRows)) << qPrintable(shown());
    EXPECT_TRUE(seen::words(browser.get()).isEmpty()) << qPrintable(seen::words(browser.get()));
}

TEST_F(ShownFolderFollowsTest, AMountChangeElsewhereListsAFolderStandingInForOneGoneNoMore)
{
    SKIP_WITHOUT_STALLING_SHARES();
    ASSERT_NO_FATAL_FAILURE(startBesideAShare());
    browser->navigateTo(album + QStringLiteral("/gone"));
    ASSERT_NO_FATAL_FAILURE(expectFollowed(album, albumRows, removedOrRenamed, "a folder gone"));
    ASSERT_TRUE(settled(share)) << "the share's folders are listed on and on";
    const QString words = seen::words(browser.get());
    share->forgetCalls();
    ASSERT_NO_FATAL_FAILURE(mountElsewhere([&] { return share->listings() > 0; }));
    EXPECT_EQ(share->listings(), 0) << "the folder standing in was listed again";
    EXPECT_TRUE(seen::shows(browser.get(), album, albumRows)) << qPrintable(shown());
    EXPECT_EQ(seen::words(browser.get()).toStdString(), words.toStdString());
}

// A host running containers or automounts changes its mount table several times a second.
TEST_F(ShownFolderFollowsTest, MountChangesElsewhereHideNoWords)
{
    SKIP_WITHOUT_STALLING_SHARES();
    ASSERT_NO_FATAL_FAILURE(startBesideAShare());
    share->stopAnswering();
    browser->navigateTo(album);
    ASSERT_TRUE(seen::waitUntil([&] { return browser->currentPath() == album && !seen::words(browser.get()).isEmpty(); }))
        << "no words while the album is awaited: " << qPrintable(shown());
    const auto unsaid = [&] { return seen::words(browser.get()).isEmpty(); };
    for (int change = 0; change < 3; ++change) {
        QTemporaryDir elsewhere;
        ASSERT_TRUE(elsewhere.isValid());
        auto other = std::make_unique<StallingShare>(elsewhere.path(), QStringLiteral("other"));
        ASSERT_TRUE(other->ready()) << qPrintable(other->whyNot());
        seen::letItHappen(150, unsaid);
        ASSERT_FALSE(unsaid()) << "a share mounted elsewhere hid the words";
        other.reset();
        seen::letItHappen(150, unsaid);
        ASSERT_FALSE(unsaid()) << "a share unmounted elsewhere hid the words";
    }
    EXPECT_EQ(browser->currentPath(), album);
}

} // namespace
