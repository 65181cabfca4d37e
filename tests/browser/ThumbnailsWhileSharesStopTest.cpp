// Three shares stop answering, one after another, each while its folder's thumbnails are read (a
// user going through the NAS folders of a network that went away): their reads wait there until
// their time limit. The local folder the user goes to then gets all its thumbnails before any of
// those reads gives up, however many shares hold reads.

#include "browser/ThumbnailLoader.h"

#include "StallingShare.h"
#include "browser/ThumbnailPhotos.h"
#include "io/picture/PictureReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace {
namespace threeShares {

using namespace ThumbnailPhotos;

// A JPEG as a camera saves it, so that a share stops while its folder's reads are under way.
QString writeCameraPhoto(const QString& path)
{
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    EXPECT_TRUE(writer.write(cameraSizedPhoto())) << qPrintable(writer.errorString());
    return path;
}

class ThumbnailsWhileSharesStopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_STALLING_SHARES();
        ASSERT_TRUE(m_dir.isValid());
        for (int i = 0; i < 3; ++i) {
            m_shares.push_back(std::make_unique<StallingShare>(m_dir.path(), QStringLiteral("nas%1").arg(i)));
            ASSERT_TRUE(m_shares.back()->ready()) << qPrintable(m_shares.back()->whyNot());
        }
    }
    void TearDown() override
    {
        // The shares answer before the loader goes: nothing of them waits then.
        for (const auto& share : m_shares)
            share->answerAgain();
        m_loader.reset();
        m_shares.clear();
        PictureReader::setTimeLimit(0);
    }

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<StallingShare>> m_shares;
    std::unique_ptr<ThumbnailLoader> m_loader;
};

TEST_F(ThumbnailsWhileSharesStopTest, TheLocalFolderGoneToGetsItsThumbnailsWhileThreeSharesHoldReads)
{
    const QString photo = writeCameraPhoto(m_dir.filePath(QStringLiteral("written.jpg")));
    QList<QList<QFileInfo>> sharedFiles;
    for (const auto& share : m_shares) {
        const QString backing = QFileInfo(share->backingPath(QStringLiteral("x"))).absolutePath();
        QList<QFileInfo> files;
        // Looked at while the share answers: the test's own thread never touches it once stopped.
        for (const QString& file : copyPhotos(photo, backing, share->folder(), 30)) {
            files << QFileInfo(file);
            ASSERT_TRUE(files.last().exists()) << qPrintable(file);
            files.last().lastModified();
        }
        sharedFiles << files;
    }
    const QString localFolder = m_dir.filePath(QStringLiteral("Pictures"));
    const QStringList local = copyPhotos(photo, localFolder, localFolder, 30);

    // The shares' reads give up only long after the local thumbnails may take on a busy machine:
    // local thumbnails that waited for them would not come within the wait below.
    PictureReader::setTimeLimit(600000);
    m_loader = std::make_unique<ThumbnailLoader>();
    ThumbnailLoader& loader = *m_loader;
    Announced announced(loader);
    // Each share's folder in turn: it stops once its first thumbnail has come, and its reads under
    // way then wait in it.
    int waiting = 0;
    for (qsizetype i = 0; i < sharedFiles.size(); ++i) {
        for (const QFileInfo& file : std::as_const(sharedFiles[i]))
            loader.getThumbnail(file);
        const QString folder = m_shares[i]->folder() + QLatin1Char('/');
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QStringList paths = announced.paths();
                return std::any_of(paths.cbegin(), paths.cend(),
                                   [&](const QString& path) { return path.startsWith(folder); });
            },
            120000));
        m_shares[i]->stopAnswering();
        ASSERT_TRUE(m_shares[i]->awaitWaitingCalls(1)) << "no read waits in share " << i;
        waiting += m_shares[i]->waitingCalls();
    }
    ASSERT_GE(waiting, 3);

    for (const QString& file : local)
        loader.getThumbnail(QFileInfo(file));
    // Until every local thumbnail has come, or a read of a share has given up (at its time limit,
    // as a blank thumbnail without a size) first.
    const auto onAShare = [&](const QString& path) {
        return std::any_of(m_shares.cbegin(), m_shares.cend(),
                           [&](const auto& share) { return path.startsWith(share->folder() + QLatin1Char('/')); });
    };
    const auto gaveUp = [&](const QString& path) { return onAShare(path) && !loader.imageSize(path).isValid(); };
    const auto localThere = [&] {
        return std::all_of(local.cbegin(), local.cend(), [&](const QString& file) { return loader.hasThumbnail(file); });
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList paths = announced.paths();
            return localThere() || std::any_of(paths.cbegin(), paths.cend(), gaveUp);
        },
        300000))
        << "neither the local thumbnails came nor did a read of a share give up";

    const QStringList order = announced.paths();
    const auto firstGiveUp = std::find_if(order.cbegin(), order.cend(), gaveUp);
    const QStringList before = order.mid(0, firstGiveUp - order.cbegin());
    const auto localBefore =
        std::count_if(local.cbegin(), local.cend(), [&](const QString& file) { return before.contains(file); });
    ASSERT_EQ(localBefore, local.size()) << "a read of a share gave up at its time limit ("
                                         << qPrintable(firstGiveUp == order.cend() ? QString() : *firstGiveUp)
                                         << ") before the local folder's thumbnails had all come";
    for (const QString& file : local)
        EXPECT_EQ(loader.imageSize(file), QSize(3000, 2000)) << qPrintable(file);
}

} // namespace threeShares
} // namespace
