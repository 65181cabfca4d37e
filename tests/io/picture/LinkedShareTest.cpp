// A link that lies on one share (a file system the program's own walk does not read links on,
// as it may stop answering) and leads into another that stopped answering: the reader that waits
// there is held against the share it waits in. The first share's own files read at once; the
// stalled share's files are held, by their own path and through the link, and no reader more
// waits in it.

#include "ReadWatchdog.h"
#include "SoundReadTime.h"
#include "StallingShare.h"
#include "WindowPick.h"

#include "io/picture/PictureReader.h"
#include "io/picture/PictureReaderProcess.h"
#include "io/picture/ReaderReaper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class LinkedShareTest : public ::testing::Test
{
protected:
    static void photo(const QString& path, QRgb colour)
    {
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(colour);
        EXPECT_TRUE(picture.save(path, "PNG")) << qPrintable(path);
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        PictureReader::setProgram(QFileInfo(self).absolutePath() + QStringLiteral("/vyx-picture-reader-standin"));
        PictureReader::setTimeLimit(soundReadMs);
        m_letGoBefore = ReaderReaper::waiting();
    }
    void TearDown() override
    {
        PictureReader::setProgram(QString());
        PictureReader::setTimeLimit(0);
    }

    QTemporaryDir m_dir;
    int m_letGoBefore = 0;
};

TEST_F(LinkedShareTest, ALinkOnAShareIntoAStalledOneHoldsTheStalledShareAlone)
{
    SKIP_WITHOUT_STALLING_SHARES();
    StallingShare stalled(m_dir.path(), QStringLiteral("stalled"));
    ASSERT_TRUE(stalled.ready()) << qPrintable(stalled.whyNot());
    StallingShare linking(m_dir.path(), QStringLiteral("linking"));
    ASSERT_TRUE(linking.ready()) << qPrintable(linking.whyNot());
    photo(stalled.backingPath(QStringLiteral("first.png")), qRgb(10, 20, 30));
    photo(stalled.backingPath(QStringLiteral("second.png")), qRgb(10, 20, 30));
    photo(linking.backingPath(QStringLiteral("own.png")), qRgb(200, 10, 30));
    ASSERT_TRUE(QFile::link(stalled.folder(), linking.backingPath(QStringLiteral("photos"))));
    const QString throughLink = linking.filePath(QStringLiteral("photos/first.png"));

    stalled.stopAnswering();
    QString reason;
    ReadWatchdog watchdog([&stalled] { stalled.answerAgain(); }, std::chrono::minutes(5));
    ASSERT_TRUE(WindowPick::pickGivenUp(throughLink, stalled, 1, {}, &reason));

    // The share the link lies on answers: its own files read.
    EXPECT_EQ(PictureReader::readFile(linking.filePath(QStringLiteral("own.png")), QSize(), nullptr, &reason)
                  .pixel(0, 0),
              qRgb(200, 10, 30))
        << qPrintable(reason);

    // The stalled share's files are held: no reader is asked, and the words name that share.
    const quint64 sent = PictureReaderProcess::requestsSent();
    const QString second = stalled.filePath(QStringLiteral("second.png"));
    EXPECT_TRUE(PictureReader::readFile(second, QSize(), nullptr, &reason).isNull());
    EXPECT_EQ(PictureReaderProcess::requestsSent(), sent) << "a reader was asked for a file of the stalled share";
    EXPECT_TRUE(reason.startsWith(
        QStringLiteral("The picture \"%1\" was not read: the folder \"%2\" has not answered").arg(second, stalled.folder())))
        << qPrintable(reason);
    // Through the link as well: its reader stops before it would ask the stalled share.
    const QString secondThroughLink = linking.filePath(QStringLiteral("photos/second.png"));
    EXPECT_TRUE(PictureReader::readFile(secondThroughLink, QSize(), nullptr, &reason).isNull());
    EXPECT_TRUE(reason.startsWith(QStringLiteral("The picture \"%1\" was not read: the folder \"%2\" has not answered")
                                      .arg(secondThroughLink, stalled.folder())))
        << qPrintable(reason);
    EXPECT_EQ(stalled.waitingCalls(), 1) << "another reader waits in the stalled share";
    EXPECT_FALSE(watchdog.fired());

    // Once it answers, the held reader ends, and its files read again.
    stalled.answerAgain();
    while (ReaderReaper::waiting() > m_letGoBefore && !watchdog.fired())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(PictureReader::readFile(secondThroughLink, QSize(), nullptr, &reason).pixel(0, 0), qRgb(10, 20, 30))
        << qPrintable(reason);
}

} // namespace
