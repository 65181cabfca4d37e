// A reader stopped in the middle of a file (given up on while it waits in a share that stopped
// answering) is killed; it may take a while to end (until the share answers again), and the next
// read of a file on its mount waits for it and then reads. One that does not end is held by the
// system, as a reader of a share whose server went away is: no new reader starts for a file on
// that mount until it has ended, and the refusal names the file, the folder that does not answer
// and what to do. Files elsewhere are read meanwhile, by whatever road the share and they are
// reached (links, a share mounted again); the same holds wherever the test's files are, under a
// name the mount table must escape or a long path. A sound read is never bounded by a time a busy
// machine could pass: only reads that never end are given a short one.

#include "ReadWatchdog.h"
#include "SoundReadTime.h"
#include "StandInShare.h"
#include "UnendingKill.h"
#include "WindowPick.h"

#include "io/picture/PictureReader.h"
#include "io/picture/PictureReaderProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <tuple>

namespace {

// While one lives, a reader let go of is given a day to end: one that ends late (a share that
// answers again only later) is waited for, never taken for held.
class LongEnding
{
public:
    LongEnding() { PictureReaderProcess::setEndingBaseMs(soundReadMs); }
    ~LongEnding() { PictureReaderProcess::setEndingBaseMs(0); }
    LongEnding(const LongEnding&) = delete;
    LongEnding& operator=(const LongEnding&) = delete;
};

// Where the test's files are: the temporary folder, a folder in it whose name the mount table
// writes with escapes, or one whose path is 150 characters long.
enum class Place { Plain, Escaped, Long };

class HeldReaderTest : public ::testing::TestWithParam<std::tuple<StandInShare::Kind, Place>>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_place = m_dir.path();
        if (std::get<1>(GetParam()) == Place::Escaped)
            m_place += QStringLiteral("/blank and\ttab\\123 0042");
        if (std::get<1>(GetParam()) == Place::Long)
            m_place += QLatin1Char('/') + QString(std::max<qsizetype>(1, 149 - m_place.size()), QLatin1Char('p'));
        ASSERT_TRUE(QDir().mkpath(m_place));
        const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        PictureReader::setProgram(QFileInfo(self).absolutePath() + QStringLiteral("/vyx-picture-reader-standin"));
        PictureReader::setTimeLimit(soundReadMs);
        // Readers of the real program that earlier tests left waiting are let go of here, not
        // under a test's kill.
        (void)PictureReader::readFile(place(QStringLiteral("x.stamp")));
    }
    void TearDown() override
    {
        if (m_share)
            m_share->answerAgain();
        PictureReader::setProgram(QString());
        PictureReader::setTimeLimit(0);
    }

    // A small photo as a camera's folder holds them, each of its own colour.
    QString photo(const QString& path, QRgb colour)
    {
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(colour);
        EXPECT_TRUE(picture.save(path, "PNG")) << qPrintable(path);
        return path;
    }
    static QImage read(const QString& path, QString* reason)
    {
        reason->clear();
        return PictureReader::readFile(path, QSize(), nullptr, reason);
    }
    QString place(const QString& name) const { return QDir(m_place).filePath(name); }
    // Reads `path`, which never ends (a reader that hangs, a file of a share that does not
    // answer), past a short limit: true once the read was refused and its reader, let go of, is
    // held (by the stand-in kill).
    static bool holdReaderOf(const QString& path)
    {
        PictureReader::setTimeLimit(200);
        QString reason;
        const bool refused = read(path, &reason).isNull();
        PictureReader::setTimeLimit(soundReadMs);
        return refused && UnendingKill::killed().size() == 1;
    }
    // Fails the test rather than hang it: after minutes, the share answers and the stand-in
    // readers end.
    std::unique_ptr<ReadWatchdog> watchdog()
    {
        return std::make_unique<ReadWatchdog>(
            [this] {
                if (m_share)
                    m_share->answerAgain();
                ReadWatchdog::killStandIns();
            },
            std::chrono::minutes(5));
    }
    // As for a link last followed a day ago (or one on an overlay, or where access times are kept
    // strictly): the kernel follows it from its caches no more until someone has read it again.
    static bool followedLongAgo(const QString& link)
    {
        const timespec times[2] = {{0, 0}, {0, UTIME_OMIT}};
        return ::utimensat(AT_FDCWD, QFile::encodeName(link).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
    }
    // The share of this test's kind; false (the test skips) where it cannot be had.
    bool makeShare()
    {
        m_share = std::make_unique<StandInShare>(m_place, std::get<0>(GetParam()));
        return m_share->ready();
    }

    QTemporaryDir m_dir;
    QString m_place;
    std::unique_ptr<StandInShare> m_share;
};

// Given up on while it waits in the share, the reader is killed, and ends once the share answers
// again: the next read of the file waits for it, however long that takes, and then reads.
TEST_P(HeldReaderTest, AReaderSlowToEndIsWaitedForAndTheFileIsReadAtOnceAfter)
{
    const LongEnding longEnding;
    if (!makeShare())
        GTEST_SKIP() << qPrintable(m_share->whyNot());
    StandInShare& share = *m_share;
    photo(share.backingPath(QStringLiteral("large.png")), qRgb(120, 30, 200));
    const QString path = share.filePath(QStringLiteral("large.png"));
    share.stopAnswering();
    QString reason;
    const std::unique_ptr<ReadWatchdog> guard = watchdog();
    ASSERT_TRUE(WindowPick::pickGivenUp(path, share, 1, {}, &reason));
    EXPECT_EQ(reason, QStringLiteral("The picture was not read: the read was canceled."));
    QImage again;
    std::thread next([&] { again = read(path, &reason); });
    share.answerAgain();
    next.join();
    EXPECT_FALSE(guard->fired());
    ASSERT_EQ(again.size(), QSize(8, 6)) << qPrintable(reason);
    EXPECT_EQ(again.pixel(3, 2), qRgb(120, 30, 200));
}

TEST_P(HeldReaderTest, AReaderThatDoesNotEndHoldsNoNewReaderOfItsMountAndTheRefusalSaysWhatIsKnown)
{
    const UnendingKill unending;
    if (!makeShare())
        GTEST_SKIP() << qPrintable(m_share->whyNot());
    StandInShare& share = *m_share;
    const QString hanging = share.filePath(QStringLiteral("first.hang"));
    const QString sound = photo(share.filePath(QStringLiteral("second.png")), qRgb(10, 200, 30));
    const QString elsewhere = photo(place(QStringLiteral("local.png")), qRgb(200, 10, 30));
    QString reason;
    {
        const std::unique_ptr<ReadWatchdog> guard = watchdog();
        ASSERT_TRUE(holdReaderOf(hanging));
        const quint64 sent = PictureReaderProcess::requestsSent();
        EXPECT_TRUE(read(sound, &reason).isNull());
        EXPECT_EQ(PictureReaderProcess::requestsSent(), sent) << "a reader started on the mount of a held one";
        EXPECT_EQ(UnendingKill::killed().size(), 1u);
        // The words name the file asked for, the folder that does not answer and the read that
        // waits there, and hold for a local disk as for a share.
        EXPECT_TRUE(reason.startsWith(QStringLiteral("The picture \"%1\" was not read: the folder \"%2\" has not "
                                                     "answered for more than ")
                                          .arg(sound, share.folder())))
            << qPrintable(reason);
        EXPECT_TRUE(reason.endsWith(QStringLiteral(" s (a read of \"%1\" there still waits). Try again when it answers.")
                                        .arg(hanging)))
            << qPrintable(reason);

        // Elsewhere a file is read meanwhile.
        EXPECT_EQ(read(elsewhere, &reason).pixel(0, 0), qRgb(200, 10, 30)) << qPrintable(reason);
        // Once the held reader has ended, the share's files are read again.
        ASSERT_TRUE(UnendingKill::endAll());
        EXPECT_EQ(read(sound, &reason).pixel(0, 0), qRgb(10, 200, 30)) << qPrintable(reason);
        EXPECT_FALSE(guard->fired());
    }
}

// A folder that is a link into the share (a NAS under the home folder): its reader held, only the
// share's own files wait, reached by any road (the link, the share's folder, a bind mount of it),
// and they cost no second reader; a local file reads at once, also through a link of its own (a
// home folder that is a link).
TEST_P(HeldReaderTest, AShareReachedThroughALinkHoldsItsOwnFilesOnceAndNoOther)
{
    const UnendingKill unending;
    if (!makeShare())
        GTEST_SKIP() << qPrintable(m_share->whyNot());
    StandInShare& share = *m_share;
    ASSERT_TRUE(QFile::link(share.folder(), place(QStringLiteral("nas"))));
    photo(share.filePath(QStringLiteral("second.png")), qRgb(10, 200, 30));
    const QString local = photo(place(QStringLiteral("local.png")), qRgb(200, 10, 30));
    ASSERT_TRUE(QDir().mkpath(place(QStringLiteral("pictures"))));
    photo(place(QStringLiteral("pictures/third.png")), qRgb(30, 10, 200));
    ASSERT_TRUE(QFile::link(place(QStringLiteral("pictures")), place(QStringLiteral("home pictures"))));
    share.bindAt(place(QStringLiteral("bound")));
    QString reason;
    {
        const std::unique_ptr<ReadWatchdog> guard = watchdog();
        ASSERT_TRUE(holdReaderOf(place(QStringLiteral("nas/first.hang"))));
        ASSERT_TRUE(followedLongAgo(place(QStringLiteral("nas"))));
        ASSERT_TRUE(followedLongAgo(place(QStringLiteral("home pictures"))));
        const quint64 sent = PictureReaderProcess::requestsSent();
        const QStringList roads{place(QStringLiteral("nas/second.png")), share.filePath(QStringLiteral("second.png")),
                                place(QStringLiteral("bound/second.png"))};
        for (const QString& road : roads) {
            EXPECT_TRUE(read(road, &reason).isNull()) << qPrintable(road);
            EXPECT_TRUE(reason.contains(QStringLiteral("(a read of \"%1\" there still waits)")
                                            .arg(place(QStringLiteral("nas/first.hang")))))
                << qPrintable(reason);
        }
        EXPECT_EQ(PictureReaderProcess::requestsSent(), sent) << "a reader started on the share of a held one";

        EXPECT_EQ(read(local, &reason).pixel(0, 0), qRgb(200, 10, 30)) << qPrintable(reason);
        EXPECT_EQ(read(place(QStringLiteral("home pictures/third.png")), &reason).pixel(0, 0), qRgb(30, 10, 200))
            << qPrintable(reason);
        EXPECT_EQ(UnendingKill::killed().size(), 1u);
        ASSERT_TRUE(UnendingKill::endAll());
        EXPECT_EQ(read(place(QStringLiteral("nas/second.png")), &reason).pixel(0, 0), qRgb(10, 200, 30))
            << qPrintable(reason);
        EXPECT_FALSE(guard->fired());
    }
}

// A share that stopped answering, whose reader is held, freed as users free it (unmounted lazily)
// and an answering one mounted at the same folder: its files read at once, though the old reader
// is still held.
TEST_P(HeldReaderTest, AShareMountedAgainAtItsFolderReadsAtOnce)
{
    const UnendingKill unending;
    if (!makeShare())
        GTEST_SKIP() << qPrintable(m_share->whyNot());
    StandInShare& share = *m_share;
    const QString first = photo(share.filePath(QStringLiteral("first.png")), qRgb(10, 200, 30));
    share.stopAnswering();
    QString reason;
    {
        const std::unique_ptr<ReadWatchdog> guard = watchdog();
        ASSERT_TRUE(holdReaderOf(first));

        share.mountAgain();
        const QString again = photo(share.filePath(QStringLiteral("again.png")), qRgb(200, 120, 40));
        const quint64 sent = PictureReaderProcess::requestsSent();
        EXPECT_EQ(read(again, &reason).pixel(0, 0), qRgb(200, 120, 40)) << qPrintable(reason);
        EXPECT_EQ(PictureReaderProcess::requestsSent(), sent + 1);
        // The old share's reader was held all along.
        EXPECT_EQ(::kill(UnendingKill::killed().front(), 0), 0) << std::strerror(errno);
        EXPECT_FALSE(guard->fired());
    }
    // It ends once the old share answers (before the held reader is waited for).
    share.answerAgain();
}

std::string shareName(const ::testing::TestParamInfo<HeldReaderTest::ParamType>& info)
{
    static const char* const kinds[] = {"Mounted", "Listed", "Best"};
    static const char* const places[] = {"Plain", "Escaped", "Long"};
    return std::string(kinds[int(std::get<0>(info.param))]) + places[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Shares, HeldReaderTest,
                         ::testing::Combine(::testing::Values(StandInShare::Kind::Mounted, StandInShare::Kind::Listed),
                                            ::testing::Values(Place::Plain, Place::Escaped, Place::Long)),
                         &shareName);

} // namespace
