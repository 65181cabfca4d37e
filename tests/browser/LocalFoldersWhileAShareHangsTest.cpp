// The browser alone: a local folder of photos shows its names and thumbnails on every road while
// a share hangs (see HungShareRoads.h), and closing the browser does not wait for the share.

#include "browser/TestHome.h"

#include "browser/HungShareRoads.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace {

using HungShareRoads::Road;

class LocalFoldersWhileAShareHangsTest : public ::testing::TestWithParam<Road>
{
protected:
    void SetUp() override
    {
        QSettings().remove(QStringLiteral("BrowserLocation"));
        start();
        const QString home = TestHome::homeFolder();
        walk = std::make_unique<HungShareRoads::Walk>(
            GetParam(), HungShareRoads::Host{[this] { return browser.get(); }, [this] { browser.reset(); },
                                             [this] { start(); }, TestHome::picturesFolder(),
                                             home + QStringLiteral("/Documents")});
    }
    void TearDown() override
    {
        HungShareRoads::closeOnceAnswering(walk, browser);
        QSettings().remove(QStringLiteral("BrowserLocation"));
    }

    void start()
    {
        ASSERT_TRUE(HungShareRoads::shown(browser));
    }

    std::unique_ptr<ImageBrowser> browser;
    std::unique_ptr<HungShareRoads::Walk> walk;
};

TEST_P(LocalFoldersWhileAShareHangsTest, ShowTheirNamesAndThumbnails)
{
    walk->run(false);
}

TEST_P(LocalFoldersWhileAShareHangsTest, ShowTheirNamesAndThumbnailsOnceAnotherShareIsMountedAtItsFolder)
{
    walk->run(true);
}

INSTANTIATE_TEST_SUITE_P(Roads, LocalFoldersWhileAShareHangsTest, HungShareRoads::allRoads, HungShareRoads::roadName);

} // namespace
