// A folder of thousands of symbolic links (a photo archive kept with git-annex: every file a
// link), entered and left: the browser walks none of its links, where it once walked each of them
// at every folder change, and a change costs a listing or so, not one a link.

#include "browser/TestHome.h"

#include "browser/AwaitedFolders.h"
#include "browser/ListingLane.h"
#include "browser/HungShareRoads.h"

#include <QSettings>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace roads = HungShareRoads;
namespace awaited = AwaitedFolders;

TEST(LinkFolderTest, EnteringAndLeavingAFolderOfTenThousandLinksWalksFewOfThemOnTheWindowsThread)
{
    QSettings().remove(QStringLiteral("BrowserLocation"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString objects = dir.filePath(QStringLiteral("objects"));
    const QString archive = dir.filePath(QStringLiteral("archive"));
    const QString other = dir.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(objects) && QDir().mkpath(archive) && QDir().mkpath(other));
    const QStringList targets = roads::photos(objects, 1, qRgb(200, 120, 40));
    for (int i = 0; i < 10000; ++i)
        ASSERT_TRUE(QFile::link(targets.first(), QDir(archive).filePath(QStringLiteral("p%1.png").arg(i))));
    const QStringList local = roads::photos(other, 2, qRgb(40, 120, 200));
    // Listings begun per folder change: a bound, not the folder's size.
    constexpr quint64 bound = 1000;
    {
        ImageBrowser browser;
        browser.resize(1400, 900);
        browser.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));

        quint64 before = ListingLane::listingsBegun();
        browser.navigateTo(archive);
        EXPECT_LT(ListingLane::listingsBegun() - before, bound) << "going in";
        ASSERT_TRUE(awaited::windowAnswers());
        ASSERT_TRUE(roads::waitUntil([&] { return awaited::listing(&browser, archive); }));
        EXPECT_TRUE(awaited::fieldNames(&browser, archive)) << qPrintable(awaited::field(&browser));

        before = ListingLane::listingsBegun();
        browser.navigateTo(other);
        EXPECT_LT(ListingLane::listingsBegun() - before, bound) << "going out";
        ASSERT_TRUE(awaited::windowAnswers());
        ASSERT_NO_FATAL_FAILURE(roads::expectShown(&browser, other, local, "the folder left to"));

        before = ListingLane::listingsBegun();
        browser.history()->undo();
        browser.history()->redo();
        EXPECT_LT(ListingLane::listingsBegun() - before, 2 * bound) << "Back and Forward";
        ASSERT_NO_FATAL_FAILURE(roads::expectShown(&browser, other, local, "Forward"));
    }
    QSettings().remove(QStringLiteral("BrowserLocation"));
}

} // namespace
