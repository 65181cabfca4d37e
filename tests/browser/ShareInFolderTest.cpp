// The home folder holds the mount point of a share that stopped answering (~/nas). A listing never
// looks into a mount it holds, so the home folder is listed at once, share and all, with no words,
// whether reached at start-up (the folder remembered) or by a place, and a photo saved into it
// meanwhile shows.

#include "browser/TestHome.h"

#include "browser/AwaitedFolders.h"
#include "browser/HungShareRoads.h"

#include <QComboBox>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace roads = HungShareRoads;
namespace awaited = AwaitedFolders;

class ShareInFolderTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_STALLING_SHARES();
        QSettings().remove(QStringLiteral("BrowserLocation"));
        home = TestHome::homeFolder();
        share = std::make_unique<StallingShare>(home, QStringLiteral("nas"));
        ASSERT_TRUE(share->ready()) << qPrintable(share->whyNot());
        roads::photos(share->backingPath(QString()), 3, qRgb(200, 120, 40));
    }
    void TearDown() override
    {
        HungShareRoads::closeOnceAnswering(share, browser);
        QDir(home).rmdir(QStringLiteral("nas"));
        for (const QString& name : QDir(home).entryList({QStringLiteral("photo*.png")}))
            QFile::remove(QDir(home).filePath(name));
        QSettings().remove(QStringLiteral("BrowserLocation"));
    }

    void start()
    {
        ASSERT_TRUE(HungShareRoads::shownWithoutWaitingFor(share.get(), browser));
    }
    // The strip lists the home folder with these names among its rows.
    bool homeListedWith(const QStringList& names) const
    {
        if (!awaited::listing(browser.get(), home))
            return false;
        QListView* strip = roads::stripOf(browser.get());
        QStringList rows;
        for (int row = 0; row < strip->model()->rowCount(strip->rootIndex()); ++row)
            rows << strip->model()->index(row, 0, strip->rootIndex()).data().toString();
        for (const QString& name : names) {
            if (!rows.contains(name))
                return false;
        }
        return true;
    }

    QString home;
    std::unique_ptr<StallingShare> share;
    std::unique_ptr<ImageBrowser> browser;
};

TEST_P(ShareInFolderTest, ListsTheHomeFolderAtOnceWhileAShareInItHangs)
{
    const bool atStartUp = GetParam();
    if (atStartUp)
        QSettings().setValue(QStringLiteral("BrowserLocation"), home);
    else
        ASSERT_NO_FATAL_FAILURE(start());
    share->stopAnswering();
    if (atStartUp) {
        ASSERT_NO_FATAL_FAILURE(start());
    } else {
        // Another place first: the home folder is the place chosen at the start.
        auto* places = browser->findChild<QComboBox*>(QStringLiteral("comboBox"));
        places->setCurrentIndex(places->findData(home + QStringLiteral("/Documents"), Qt::UserRole));
        ASSERT_TRUE(roads::waitUntil([&] { return awaited::listing(browser.get(), home + QStringLiteral("/Documents")); }));
        const int row = places->findData(home, Qt::UserRole);
        ASSERT_GE(row, 0) << qPrintable(home);
        {
            ReadWatchdog watchdog([share = share.get()] { share->answerAgain(); }, std::chrono::seconds(30));
            places->setCurrentIndex(row);
            ASSERT_FALSE(watchdog.fired()) << "the place waited for the share";
        }
    }
    ASSERT_TRUE(awaited::windowAnswers());
    ASSERT_TRUE(roads::waitUntil([&] { return homeListedWith({QStringLiteral("nas"), QStringLiteral("Pictures")}); }))
        << "the home folder is not listed while the share hangs (showing " << qPrintable(browser->currentPath()) << ")";
    EXPECT_TRUE(awaited::words(browser.get()).isEmpty()) << qPrintable(awaited::words(browser.get()));
    EXPECT_TRUE(awaited::fieldNames(browser.get(), home)) << qPrintable(awaited::field(browser.get()));
    // A photo saved meanwhile shows too.
    roads::photos(home, 1, qRgb(40, 200, 90));
    ASSERT_TRUE(roads::waitUntil([&] {
        return homeListedWith({QStringLiteral("nas"), QStringLiteral("Pictures"), QStringLiteral("photo000.png")});
    })) << "the photo saved does not show";

    share->answerAgain();
    EXPECT_TRUE(awaited::words(browser.get()).isEmpty()) << qPrintable(awaited::words(browser.get()));
    EXPECT_TRUE(awaited::fieldNames(browser.get(), home)) << qPrintable(awaited::field(browser.get()));
}

INSTANTIATE_TEST_SUITE_P(Roads, ShareInFolderTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "AtStartUp" : "ByAPlace");
                         });

} // namespace
