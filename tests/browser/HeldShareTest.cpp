// A share that stops answering after the browser showed it (a laptop that left the network): the
// two thumbnails being read are held past their limit, and the readers the program stops then are
// held by the system. Whatever the share holds and wherever the user goes, that costs two readers:
// no reader starts for another file of the share while they are held; its files get blank
// thumbnails for now, the folder the user goes to comes at once, and once the share answers again
// its thumbnails come. The browser lists the share's folders itself, so these use a listed share,
// whose stall only the readers obey (one that truly stops answering would hold the test's own
// thread too).
//
// A thumbnail whose share truly stops answering, freed as users free a hung share (unmounted
// lazily, another share mounted at its folder or not) before its reader is let go of: that reader
// is held against the old share alone, so a local folder's thumbnails all come, and so do those of
// a share mounted at the folder again.

#include "browser/TestHome.h"

#include "browser/ImageBrowser.h"
#include "browser/ThumbnailLoader.h"
#include "browser/VyxBrowserFileSystemModel.h"
#include "io/picture/GatedKill.h"
#include "io/picture/PictureReader.h"
#include "io/picture/PictureReaderProcess.h"
#include "io/picture/ReadWatchdog.h"
#include "io/picture/ReaderReaper.h"
#include "io/picture/StandInShare.h"
#include "io/picture/UnendingKill.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QListView>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

class HeldShareTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        PictureReader::setProgram(QFileInfo(self).absolutePath() + QStringLiteral("/vyx-picture-reader-standin"));
        // Readers of the program kept from before are let go of here, not counted by the test.
        const QString stamp = m_dir.filePath(QStringLiteral("x.stamp"));
        QString reason;
        ASSERT_FALSE(PictureReader::readFile(stamp, QSize(), nullptr, &reason).isNull()) << qPrintable(reason);
        QSettings().remove(QStringLiteral("BrowserLocation"));
        browser = std::make_unique<ImageBrowser>();
        browser->resize(1400, 900);
        browser->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
    }
    void TearDown() override
    {
        browser.reset();
        PictureReader::setProgram(QString());
        PictureReader::setTimeLimit(0);
        QSettings().remove(QStringLiteral("BrowserLocation"));
    }

    QListView* strip() const { return browser->findChild<QListView*>(QStringLiteral("imageThumbnailsView")); }
    ThumbnailLoader& loader() const { return *browser->fileModel()->loader(); }

    static QStringList photos(const QString& folder, int count, QRgb colour)
    {
        QDir().mkpath(folder);
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(colour);
        QStringList files;
        for (int i = 0; i < count; ++i) {
            files << QDir(folder).filePath(QStringLiteral("photo%1.png").arg(i, 3, 10, QLatin1Char('0')));
            EXPECT_TRUE(photo.save(files.last())) << qPrintable(files.last());
        }
        return files;
    }
    // Repaints the strip (as the screen does) until `done`, within the watchdog's time.
    bool repaintUntil(const std::function<bool()>& done)
    {
        ReadWatchdog watchdog;
        while (!done() && !watchdog.fired()) {
            strip()->viewport()->repaint();
            QTest::qWait(10);
        }
        return done();
    }
    // Shows the folder and scrolls through it, as a user looking for a photo does: the strip
    // asks for every file's thumbnail.
    void showAndScroll(const QString& folder, const QStringList& files)
    {
        VyxBrowserFileSystemModel* model = browser->fileModel();
        browser->navigateTo(folder);
        ASSERT_TRUE(repaintUntil([&] {
            return std::all_of(files.cbegin(), files.cend(), [&](const QString& file) {
                return model->index(file).isValid() && model->index(file).parent() == model->index(folder);
            });
        })) << "the folder's files are not all listed";
        for (const QString& file : files) {
            strip()->scrollTo(model->index(file));
            strip()->viewport()->repaint();
        }
    }
    bool allThere(const QStringList& files, QSize size = QSize())
    {
        return std::all_of(files.cbegin(), files.cend(), [&](const QString& file) {
            return loader().hasThumbnail(QFileInfo(file))
                   && (!size.isValid() || loader().imageSize(QFileInfo(file)) == size);
        });
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ImageBrowser> browser;
};

TEST_P(HeldShareTest, CostsTwoHeldReadersWhereverTheUserGoesAndItsThumbnailsComeWhenItAnswersAgain)
{
    const UnendingKill unending;
    StandInShare share(m_dir.path(), StandInShare::Kind::Listed);
    const QStringList shared = photos(share.folder(), GetParam(), qRgb(200, 120, 40));
    const QStringList local = photos(m_dir.filePath(QStringLiteral("local")), 4, qRgb(40, 120, 200));
    share.stopAnswering();
    PictureReader::setTimeLimit(3000);
    const quint64 before = PictureReaderProcess::requestsSent();
    showAndScroll(share.folder(), shared);
    ASSERT_TRUE(repaintUntil([&] { return PictureReaderProcess::requestsSent() - before >= 2; }));
    // Reads from here on have the program's own limit: a sound file is never cut for a busy machine.
    PictureReader::setTimeLimit(0);

    // The user goes to a local folder: it waits only for the two reads held on the share.
    browser->navigateTo(m_dir.filePath(QStringLiteral("local")));
    EXPECT_TRUE(repaintUntil([&] { return allThere(local, QSize(64, 48)); })) << "the local thumbnails did not come";
    EXPECT_EQ(PictureReaderProcess::requestsSent() - before, quint64(2 + local.size()))
        << "the local thumbnails waited for more reads of the share";

    // The share's files asked for get blank thumbnails, without a reader of their own.
    EXPECT_TRUE(repaintUntil([&] { return allThere(shared); })) << "the share's files were read one by one";
    EXPECT_EQ(PictureReaderProcess::requestsSent() - before, quint64(2 + local.size()));
    EXPECT_LE(UnendingKill::killed().size(), 2u);
    for (const QString& file : shared)
        EXPECT_FALSE(loader().imageSize(QFileInfo(file)).isValid()) << qPrintable(file);

    // The share answers again: the held readers end, and its thumbnails come.
    share.answerAgain();
    EXPECT_TRUE(repaintUntil([&] { return allThere(shared, QSize(64, 48)); })) << "the share's thumbnails did not come";
    EXPECT_LE(UnendingKill::killed().size(), 2u);
    EXPECT_TRUE(repaintUntil([] { return ReaderReaper::waiting() == 0; })) << "a held reader was not reaped";

    browser.reset();
    EXPECT_LE(UnendingKill::killed().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Photos, HeldShareTest, ::testing::Values(12, 200));

using HeldShareThroughALinkTest = HeldShareTest;

// The share shown through a folder that is a link into it (a NAS under the home folder), when it
// stops answering: a local folder's thumbnails all come, also through a link of its own (a home
// folder that is a link); the share's own folder costs no reader more; and once it is unmounted
// and an answering share mounted at the same folder, that one's thumbnails come.
TEST_P(HeldShareThroughALinkTest, HoldsOnlyTheSharesFilesAndAShareMountedAgainShowsAtOnce)
{
    const UnendingKill unending;
    StandInShare share(m_dir.path(), StandInShare::Kind::Listed);
    ASSERT_TRUE(share.ready()) << qPrintable(share.whyNot());
    const QString nas = m_dir.filePath(QStringLiteral("nas"));
    ASSERT_TRUE(QFile::link(share.folder(), nas));
    const QStringList shared = photos(share.folder(), GetParam(), qRgb(200, 120, 40));
    QStringList throughLink;
    for (const QString& file : shared)
        throughLink << QDir(nas).filePath(QFileInfo(file).fileName());
    const QStringList local = photos(m_dir.filePath(QStringLiteral("local")), 30, qRgb(40, 120, 200));
    const QStringList pictures = photos(m_dir.filePath(QStringLiteral("pictures")), 30, qRgb(120, 40, 200));
    const QString picturesLink = m_dir.filePath(QStringLiteral("home pictures"));
    ASSERT_TRUE(QFile::link(m_dir.filePath(QStringLiteral("pictures")), picturesLink));
    QStringList throughPicturesLink;
    for (const QString& file : pictures)
        throughPicturesLink << QDir(picturesLink).filePath(QFileInfo(file).fileName());

    share.stopAnswering();
    PictureReader::setTimeLimit(3000);
    const quint64 before = PictureReaderProcess::requestsSent();
    showAndScroll(nas, throughLink);
    ASSERT_TRUE(repaintUntil([&] { return PictureReaderProcess::requestsSent() - before >= 2; }));
    PictureReader::setTimeLimit(0);
    EXPECT_TRUE(repaintUntil([&] { return allThere(throughLink); })) << "the share's files were read one by one";

    showAndScroll(m_dir.filePath(QStringLiteral("local")), local);
    EXPECT_TRUE(repaintUntil([&] { return allThere(local, QSize(64, 48)); })) << "the local thumbnails did not come";
    showAndScroll(picturesLink, throughPicturesLink);
    EXPECT_TRUE(repaintUntil([&] { return allThere(throughPicturesLink, QSize(64, 48)); }))
        << "the thumbnails of a local folder reached through a link did not come";
    const quint64 sent = PictureReaderProcess::requestsSent();
    EXPECT_EQ(sent - before, quint64(2 + local.size() + pictures.size()));

    // The share's files by its own road: the same share, no reader more.
    showAndScroll(share.folder(), shared);
    EXPECT_TRUE(repaintUntil([&] { return allThere(shared); })) << "the share's own files were read one by one";
    EXPECT_EQ(PictureReaderProcess::requestsSent(), sent) << "the share's files by another road started a reader";
    EXPECT_LE(UnendingKill::killed().size(), 2u);

    // The same share mounted again: the same files, as they were.
    QList<QDateTime> written;
    for (const QString& file : shared)
        written << QFileInfo(file).lastModified();
    share.mountAgain();
    ASSERT_EQ(photos(share.folder(), GetParam(), qRgb(200, 120, 40)), shared);
    for (qsizetype i = 0; i < shared.size(); ++i) {
        QFile file(shared[i]);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(written[i], QFileDevice::FileModificationTime));
    }
    showAndScroll(share.folder(), shared);
    EXPECT_TRUE(repaintUntil([&] { return allThere(shared, QSize(64, 48)); }))
        << "the thumbnails of the share mounted again did not come";
    EXPECT_LE(UnendingKill::killed().size(), 2u);

    browser.reset();
}

INSTANTIATE_TEST_SUITE_P(Photos, HeldShareThroughALinkTest, ::testing::Values(12));

// What the user does to a share whose thumbnail waits in it: unmounts it lazily, or mounts another
// at its folder after.
class UnmountedWhileReadTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        PictureReader::setProgram(QFileInfo(self).absolutePath() + QStringLiteral("/vyx-picture-reader-standin"));
        // No sound read is cut for a busy machine: a day.
        PictureReader::setTimeLimit(soundReadMs);
        // Readers of another program kept from before are ended here, not by the first read the
        // test gates (that kill would be taken for the share's reader).
        QString reason;
        ASSERT_FALSE(PictureReader::readFile(m_dir.filePath(QStringLiteral("x.stamp")), QSize(), nullptr, &reason).isNull())
            << qPrintable(reason);
        m_letGoBefore = ReaderReaper::waiting();
    }
    void TearDown() override
    {
        PictureReader::setProgram(QString());
        PictureReader::setTimeLimit(0);
    }

    static constexpr int soundReadMs = 24 * 3600 * 1000;

    // Photos of `folder`, each written at the path `writtenAt` gives for its name (a share's are
    // written where it keeps them, never through it).
    static QStringList photos(const QString& folder, int count, QRgb colour,
                              const std::function<QString(const QString&)>& writtenAt)
    {
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(colour);
        QStringList files;
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("photo%1.png").arg(i, 3, 10, QLatin1Char('0'));
            EXPECT_TRUE(photo.save(writtenAt(name))) << qPrintable(name);
            files << QDir(folder).filePath(name);
        }
        return files;
    }
    // Until the loader has a thumbnail of each file as it is now, not of an earlier file of its
    // name (the held share's, blank). The test's thread never waits on a share that does not
    // answer: those files are not asked for here.
    static bool thumbnailsCome(ThumbnailLoader& loader, const QStringList& files)
    {
        for (const QString& file : files)
            (void)loader.getThumbnail(QFileInfo(file));
        ReadWatchdog watchdog([] {}, std::chrono::minutes(5));
        const auto come = [&](const QString& file) { return loader.hasThumbnail(QFileInfo(file)); };
        while (!std::all_of(files.cbegin(), files.cend(), come) && !watchdog.fired())
            QTest::qWait(10);
        return !watchdog.fired();
    }
    static bool allOfSize(const ThumbnailLoader& loader, const QStringList& files, QSize size)
    {
        return std::all_of(files.cbegin(), files.cend(),
                           [&](const QString& file) { return loader.imageSize(QFileInfo(file)) == size; });
    }

    QTemporaryDir m_dir;
    int m_letGoBefore = 0;
};

TEST_P(UnmountedWhileReadTest, ALocalFoldersThumbnailsComeAndSoDoThoseOfAShareMountedAgain)
{
    const bool mountedAgain = GetParam();
    auto share = std::make_unique<StandInShare>(m_dir.path(), StandInShare::Kind::Mounted);
    if (!share->ready())
        GTEST_SKIP() << qPrintable(share->whyNot());
    const GatedKill gate;
    const auto onTheShare = [&share](const QString& name) { return share->backingPath(name); };
    const QStringList shared = photos(share->folder(), 1, qRgb(200, 120, 40), onTheShare);
    const QDir folder(m_dir.filePath(QStringLiteral("local")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const QStringList local = photos(folder.path(), 30, qRgb(40, 120, 200),
                                     [&folder](const QString& name) { return folder.filePath(name); });
    // Its state taken while the share answers: asked for later, the file is not looked at again.
    QFileInfo onShare(shared.first());
    (void)onShare.lastModified();
    (void)onShare.size();

    ThumbnailLoader loader;
    share->stopAnswering();
    // The read never ends in a share that does not answer: a short limit ends it.
    PictureReader::setTimeLimit(200);
    (void)loader.getThumbnail(onShare);
    const bool waited = share->awaitWaitingCalls(1) && GatedKill::awaitKills(1);
    PictureReader::setTimeLimit(soundReadMs);
    if (waited) {
        if (mountedAgain)
            share->mountAgain();
        else
            share->unmountLazily();
    }
    GatedKill::open();
    ASSERT_TRUE(waited) << "the thumbnail's reader never waited in the share";

    EXPECT_TRUE(thumbnailsCome(loader, local)) << "the local thumbnails did not come";
    EXPECT_TRUE(allOfSize(loader, local, QSize(64, 48))) << "a local file was held for the share";
    if (mountedAgain) {
        const QStringList again = photos(share->folder(), 3, qRgb(120, 40, 200), onTheShare);
        EXPECT_TRUE(thumbnailsCome(loader, again)) << "the thumbnails of the share mounted again did not come";
        EXPECT_TRUE(allOfSize(loader, again, QSize(64, 48))) << "a file of the share mounted again was held";
    }

    // The held reader ends once the old share answers; nothing waits for it before.
    share->answerAgain();
    ReadWatchdog watchdog([] {}, std::chrono::minutes(5));
    while (ReaderReaper::waiting() > m_letGoBefore && !watchdog.fired())
        QTest::qWait(10);
    EXPECT_FALSE(watchdog.fired()) << "the held reader was not reaped";
}

INSTANTIATE_TEST_SUITE_P(Freed, UnmountedWhileReadTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "MountedAgain" : "Unmounted");
                         });

} // namespace
