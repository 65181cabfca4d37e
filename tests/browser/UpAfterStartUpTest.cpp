// Up right after start-up is refused in the folder the browser starts in, as the start folder is
// the place until one is chosen: so for a folder remembered on a share that does not answer (it
// is awaited), and on one that answers (listed once its probe came back).

#include "browser/TestHome.h"

#include "browser/BrowserOverShares.h"

#include <QDir>
#include <QSettings>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

namespace roads = HungShareRoads;

class UpAfterStartUpTest : public BrowserOverShares, public ::testing::WithParamInterface<bool>
{
protected:
    void TearDown() override
    {
        BrowserOverShares::TearDown();
        QDir(TestHome::homeFolder()).rmdir(QStringLiteral("nas"));
    }
};

TEST_P(UpAfterStartUpTest, IsRefusedInTheStartFolder)
{
    SKIP_WITHOUT_STALLING_SHARES();
    const bool answering = GetParam();
    // In the home folder, a place: Up from the album would stay inside it.
    StallingShare* share = mount(TestHome::homeFolder(), QStringLiteral("nas"));
    ASSERT_TRUE(share->ready()) << qPrintable(share->whyNot());
    roads::photos(share->backingPath(QStringLiteral("album")), 2, qRgb(200, 120, 40));
    const QString album = share->filePath(QStringLiteral("album"));
    QSettings().setValue(QStringLiteral("BrowserLocation"), album);
    if (!answering)
        share->stopAnswering();

    ASSERT_NO_FATAL_FAILURE(start());
    if (answering)
        ASSERT_NO_FATAL_FAILURE(expectListedQuietly(album, "at start-up"));
    else
        ASSERT_NO_FATAL_FAILURE(expectAwaited(album, "at start-up"));
    ASSERT_NO_FATAL_FAILURE(step([&] { button("upButton")->click(); }, "Up"));
    EXPECT_EQ(browser->currentPath(), album);
    EXPECT_EQ(browser->history()->count(), 0);
    if (!answering) {
        share->answerAgain();
        ASSERT_NO_FATAL_FAILURE(expectListedQuietly(album, "once the share answers"));
        ASSERT_NO_FATAL_FAILURE(step([&] { button("upButton")->click(); }, "Up once listed"));
        EXPECT_EQ(browser->currentPath(), album);
        EXPECT_EQ(browser->history()->count(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Shares, UpAfterStartUpTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Answering" : "NotAnswering");
                         });

} // namespace
