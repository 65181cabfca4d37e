// A share stops answering while its folder's thumbnails are read (a NAS switched off): its reads
// wait there until their time limit. The local folder the user goes to meanwhile gets all its
// thumbnails before any of those reads gives up: a read that waits in the share takes no slot
// of a local folder's reads.

#include "browser/ThumbnailLoader.h"

#include "StallingShare.h"
#include "browser/ThumbnailPhotos.h"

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
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

using namespace ThumbnailPhotos;

// A reader whose reads each wait until the test lets them end, logging when each begins.
class GatedReads
{
public:
    // The reads own the gate: a test that fails leaves none waiting on a gate gone.
    static ThumbnailLoader::Reader reader(const std::shared_ptr<GatedReads>& gate)
    {
        return [gate](const QString& path, QSize, QSize* fullSize) {
            std::unique_lock lock(gate->m_mutex);
            gate->m_begun << path;
            gate->m_changed.wait(lock, [&] { return gate->m_all || gate->m_let.contains(path); });
            *fullSize = QSize(4, 3);
            QImage picture(4, 3, QImage::Format_RGB32);
            picture.fill(Qt::gray);
            return picture;
        };
    }
    void let(const QStringList& paths)
    {
        std::lock_guard lock(m_mutex);
        m_let << paths;
        m_changed.notify_all();
    }
    void letAll()
    {
        std::lock_guard lock(m_mutex);
        m_all = true;
        m_changed.notify_all();
    }
    QStringList begun() const
    {
        std::lock_guard lock(m_mutex);
        return m_begun;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QStringList m_let;
    QStringList m_begun;
    bool m_all = false;
};

class ThumbnailsWhileAShareStopsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_STALLING_SHARES();
        ASSERT_TRUE(m_dir.isValid());
        m_share = std::make_unique<StallingShare>(m_dir.path(), QStringLiteral("nas"));
        ASSERT_TRUE(m_share->ready()) << qPrintable(m_share->whyNot());
    }
    void TearDown() override
    {
        // The share answers before the loader goes: nothing of it waits then.
        if (m_share)
            m_share->answerAgain();
        m_loader.reset();
        m_share.reset();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<StallingShare> m_share;
    std::unique_ptr<ThumbnailLoader> m_loader;
};

TEST_F(ThumbnailsWhileAShareStopsTest, TheLocalFolderGoneToGetsItsThumbnailsBeforeTheSharesReadsGiveUp)
{
    const QImage photo = cameraSizedPhoto();
    const QString written = m_dir.filePath(QStringLiteral("written.jpg"));
    QImageWriter writer(written, "jpeg");
    writer.setQuality(90);
    ASSERT_TRUE(writer.write(photo)) << qPrintable(writer.errorString());
    const QString backing = QFileInfo(m_share->backingPath(QStringLiteral("x"))).absolutePath();
    const QStringList shared = copyPhotos(written, backing, m_share->folder(), 40);
    const QString localFolder = m_dir.filePath(QStringLiteral("Pictures"));
    const QStringList local = copyPhotos(written, localFolder, localFolder, 30);
    // Looked at while the share answers: the test's own thread never touches it once stopped.
    QList<QFileInfo> sharedFiles;
    for (const QString& file : shared) {
        sharedFiles << QFileInfo(file);
        ASSERT_TRUE(sharedFiles.last().exists()) << qPrintable(file);
        sharedFiles.last().lastModified();
    }

    m_loader = std::make_unique<ThumbnailLoader>();
    ThumbnailLoader& loader = *m_loader;
    Announced announced(loader);
    for (const QFileInfo& file : std::as_const(sharedFiles))
        loader.getThumbnail(file);
    // The share stops while its folder's thumbnails are read, once the first has come; both of
    // the share's reads then wait in it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !announced.paths().isEmpty(); }, 120000));
    m_share->stopAnswering();
    ASSERT_TRUE(m_share->awaitWaitingCalls(2));
    ASSERT_LT(announced.paths().size(), shared.size());

    // The user goes to the local folder; its files are asked for as the view paints them.
    for (const QString& file : local)
        loader.getThumbnail(QFileInfo(file));
    // Until every local thumbnail has come, or a read of the share has given up (at its time
    // limit, as a blank thumbnail without a size) first.
    const auto gaveUp = [&](const QString& path) {
        return path.startsWith(m_share->folder() + QLatin1Char('/')) && !loader.imageSize(path).isValid();
    };
    const auto localThere = [&] {
        return std::all_of(local.cbegin(), local.cend(),
                           [&](const QString& file) { return loader.hasThumbnail(file); });
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList paths = announced.paths();
            return localThere() || std::any_of(paths.cbegin(), paths.cend(), gaveUp);
        },
        300000))
        << "neither the local thumbnails came nor did a read of the share give up";

    // In the order made: every local thumbnail before the first read of the share that gave up.
    const QStringList order = announced.paths();
    const auto firstGiveUp = std::find_if(order.cbegin(), order.cend(), gaveUp);
    const QStringList before = order.mid(0, firstGiveUp - order.cbegin());
    const auto localBefore =
        std::count_if(local.cbegin(), local.cend(), [&](const QString& file) { return before.contains(file); });
    ASSERT_EQ(localBefore, local.size()) << "a read of the share gave up at its time limit ("
                                         << qPrintable(firstGiveUp == order.cend() ? QString() : *firstGiveUp)
                                         << ") before the local folder's thumbnails had all come";
    for (const QString& file : local)
        EXPECT_EQ(loader.imageSize(file), photo.size()) << qPrintable(file);
}

// The bound the loader kept before reads were counted by file system: a folder left is read two
// at a time at most, and only while the folder shown is not read beside it.
TEST_F(ThumbnailsWhileAShareStopsTest, AFolderLeftIsNotReadBesideTheFolderShown)
{
    QStringList shared;
    QStringList local;
    const QString localFolder = m_dir.filePath(QStringLiteral("Pictures"));
    ASSERT_TRUE(QDir().mkpath(localFolder));
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("IMG_%1.jpg").arg(i);
        QFile inShare(m_share->backingPath(name));
        QFile onDisk(QDir(localFolder).filePath(name));
        ASSERT_TRUE(inShare.open(QIODevice::WriteOnly) && onDisk.open(QIODevice::WriteOnly));
        shared << m_share->filePath(name);
        local << onDisk.fileName();
    }
    const auto reads = std::make_shared<GatedReads>();
    const std::shared_ptr<void> letAllAtTheEnd(nullptr, [reads](void*) { reads->letAll(); });
    m_loader = std::make_unique<ThumbnailLoader>(GatedReads::reader(reads), 2);
    ThumbnailLoader& loader = *m_loader;
    Announced announced(loader);
    const auto allAnnounced = [&](const QStringList& files) {
        const QStringList paths = announced.paths();
        return std::all_of(files.cbegin(), files.cend(), [&](const QString& file) { return paths.contains(file); });
    };

    // The share's folder, then the local one: two reads of each wait.
    for (const QString& file : shared)
        loader.getThumbnail(QFileInfo(file));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads->begun().size() == 2; }, 60000));
    for (const QString& file : local)
        loader.getThumbnail(QFileInfo(file));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads->begun().size() == 4; }, 60000))
        << "the local folder waited for the share's reads";
    // The share's two end while the local folder is read: no more of the share's begin until it is.
    reads->let(shared.mid(0, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return allAnnounced(shared.mid(0, 2)); }, 60000));
    reads->let(local);
    ASSERT_TRUE(QTest::qWaitFor([&] { return allAnnounced(local); }, 60000));
    reads->letAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return allAnnounced(shared); }, 60000));

    const QStringList begun = reads->begun();
    ASSERT_EQ(begun.size(), shared.size() + local.size());
    const qsizetype lastLocal = std::max(begun.indexOf(local[2]), begun.indexOf(local[3]));
    for (const QString& file : shared.mid(2))
        EXPECT_GT(begun.indexOf(file), lastLocal) << qPrintable(begun.join(QLatin1Char(' ')));
    m_loader.reset();
}

} // namespace
