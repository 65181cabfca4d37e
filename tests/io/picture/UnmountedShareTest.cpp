// A share stops answering while a pick or a thumbnail of one of its files waits, and is freed as
// users free a hung share (unmounted lazily, an answering share mounted at its folder or not)
// before the program lets the read's reader go: the reader, which still waits in the old share,
// is held against that share alone, never against what its folder shows by then. Local files are
// picked and read at once, and so are the files of a share mounted at the folder again.

#include "GatedKill.h"
#include "ReadWatchdog.h"
#include "SoundReadTime.h"
#include "StandInShare.h"
#include "WindowPick.h"

#include "io/picture/PictureReader.h"
#include "io/picture/PictureReaderProcess.h"
#include "io/picture/ReaderReaper.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

// What the user does to the share while its read waits.
enum class Freed {
    Unmounted,
    MountedAgain,
};

class UnmountedShareTest : public ::testing::TestWithParam<Freed>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        PictureReader::setProgram(QFileInfo(self).absolutePath() + QStringLiteral("/vyx-picture-reader-standin"));
        PictureReader::setTimeLimit(soundReadMs);
        m_share = std::make_unique<StandInShare>(m_dir.path(), StandInShare::Kind::Mounted);
        m_letGoBefore = ReaderReaper::waiting();
    }
    void TearDown() override
    {
        // The held reader ends once the share answers; nothing waits for it before.
        if (m_share)
            m_share->answerAgain();
        ReadWatchdog watchdog([] {}, std::chrono::minutes(5));
        while (ReaderReaper::waiting() > m_letGoBefore && !watchdog.fired())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_share.reset();
        PictureReader::setProgram(QString());
        PictureReader::setTimeLimit(0);
    }

    QString photo(const QString& path, QRgb colour) const
    {
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(colour);
        EXPECT_TRUE(picture.save(path, "PNG")) << qPrintable(path);
        return path;
    }
    // As the user frees the share.
    void freeShare()
    {
        if (GetParam() == Freed::Unmounted)
            m_share->unmountLazily();
        else
            m_share->mountAgain();
    }
    // Local files, and the files of a share mounted again, read at once on every road.
    void expectReadsAfterwards()
    {
        QString reason;
        const QString local = photo(m_dir.filePath(QStringLiteral("local.png")), qRgb(200, 10, 30));
        EXPECT_EQ(WindowPick::pick(local, &reason).pixel(0, 0), qRgb(200, 10, 30)) << qPrintable(reason);
        EXPECT_EQ(PictureReader::readFile(local, QSize(), nullptr, &reason).pixel(0, 0), qRgb(200, 10, 30))
            << qPrintable(reason);
        EXPECT_EQ(PictureReader::readThumbnail(local, QSize(120, 80), nullptr, &reason).pixel(0, 0),
                  qRgb(200, 10, 30))
            << qPrintable(reason);
        if (GetParam() != Freed::MountedAgain)
            return;
        photo(m_share->backingPath(QStringLiteral("again.png")), qRgb(30, 200, 10));
        const QString again = m_share->filePath(QStringLiteral("again.png"));
        EXPECT_EQ(WindowPick::pick(again, &reason).pixel(0, 0), qRgb(30, 200, 10)) << qPrintable(reason);
        EXPECT_EQ(PictureReader::readThumbnail(again, QSize(120, 80), nullptr, &reason).pixel(0, 0),
                  qRgb(30, 200, 10))
            << qPrintable(reason);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<StandInShare> m_share;
    int m_letGoBefore = 0;
};

// Esc on a pick that waits: the window lets the read go at once, its thread the reader after.
TEST_P(UnmountedShareTest, APickGivenUpOnAfterItsShareWasFreedHoldsOnlyThatShare)
{
    if (!m_share->ready())
        GTEST_SKIP() << qPrintable(m_share->whyNot());
    photo(m_share->backingPath(QStringLiteral("photo.png")), qRgb(10, 20, 30));
    m_share->stopAnswering();
    QString reason;
    ASSERT_TRUE(WindowPick::pickGivenUp(m_share->filePath(QStringLiteral("photo.png")), *m_share, 1,
                                        [this] { freeShare(); }, &reason));
    EXPECT_EQ(reason, QStringLiteral("The picture was not read: the read was canceled."));
    expectReadsAfterwards();
}

// A thumbnail's read past its time limit: its reader is let go of once the share was freed.
TEST_P(UnmountedShareTest, AThumbnailPastItsTimeAfterItsShareWasFreedHoldsOnlyThatShare)
{
    if (!m_share->ready())
        GTEST_SKIP() << qPrintable(m_share->whyNot());
    const GatedKill gate;
    photo(m_share->backingPath(QStringLiteral("photo.png")), qRgb(10, 20, 30));
    const QString path = m_share->filePath(QStringLiteral("photo.png"));
    m_share->stopAnswering();
    // The read never ends in a share that does not answer: a short limit ends it.
    PictureReader::setTimeLimit(200);
    QString reason;
    std::thread thumbnail([&] { (void)PictureReader::readThumbnail(path, QSize(120, 80), nullptr, &reason); });
    const bool waited = m_share->awaitWaitingCalls(1) && GatedKill::awaitKills(1);
    PictureReader::setTimeLimit(soundReadMs);
    if (waited)
        freeShare();
    GatedKill::open();
    thumbnail.join();
    ASSERT_TRUE(waited) << "the thumbnail's reader never waited in the share";
    EXPECT_EQ(reason, QStringLiteral("The picture's reader took longer than 1 s."));
    expectReadsAfterwards();
}

std::string freedName(const ::testing::TestParamInfo<Freed>& info)
{
    return info.param == Freed::Unmounted ? "Unmounted" : "MountedAgain";
}

INSTANTIATE_TEST_SUITE_P(Freed, UnmountedShareTest, ::testing::Values(Freed::Unmounted, Freed::MountedAgain),
                         &freedName);

} // namespace
