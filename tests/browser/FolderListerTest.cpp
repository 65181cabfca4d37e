// The listing threads on their own: what a listing finds of a folder, folders asked one after
// another on one file system, a path through a link, and a folder shown that changes or goes.

#include "browser/FolderLister.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

namespace {

// What one listing delivered, as the window's thread sees it.
struct Delivered {
    // Every event delivered for the request, in the order it came.
    QList<ListingRequest::Event> events;
    // Entries collected from every Found event until the listing completes.
    FolderEntries found;
    // The listing the test compares: the Found entries as of Listed, replaced by each Changed.
    FolderEntries latest;
    // The error value of the most recent event.
    int error = 0;

    bool has(ListingRequest::Event event) const { return events.contains(event); }
    // Sorted case-sensitively, so an upper-case name comes before lower-case ones, as in {"B.PNG",
    // "a.jpg", "sub"}.
    QStringList names() const
    {
        QStringList names;
        for (const FolderEntry& entry : latest)
            names << entry.name;
        names.sort();
        return names;
    }
};

// Every request is kept so TearDown can hand it back to the lister. FolderLister::instance() is
// one object shared by every test in the run.
class FolderListerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override
    {
        for (const auto& request : m_requests)
            FolderLister::instance().cancel(request);
    }

    // The callback owns a shared_ptr to the Delivered record, so the record stays valid as long as
    // the lister keeps the callback. The lister is asked to list jpg and png pictures only.
    std::shared_ptr<Delivered> list(const QString& folder)
    {
        auto delivered = std::make_shared<Delivered>();
        m_requests << FolderLister::instance().list(folder, {QStringLiteral("jpg"), QStringLiteral("png")},
                                                    [delivered](ListingRequest::Event event, const FolderEntries& entries, int error) {
                                                        delivered->events << event;
                                                        if (event == ListingRequest::Event::Found)
                                                            delivered->found += entries;
                                                        if (event == ListingRequest::Event::Listed)
                                                            delivered->latest = delivered->found;
                                                        if (event == ListingRequest::Event::Changed)
                                                            delivered->latest = entries;
                                                        delivered->error = error;
                                                    });
        return delivered;
    }
    // Processes events while waiting, so calls queued to this thread get run, for up to 60 s.
    static bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 60000); }

    // Creates the folder and any missing parents under the temporary folder, and returns its full
    // path.
    QString made(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    // A gray picture width x 4, saved in the format its suffix names.
    static void write(const QString& path, int width)
    {
        QImage image(width, 4, QImage::Format_RGB32);
        image.fill(Qt::gray);
        ASSERT_TRUE(image.save(path));
    }

    QTemporaryDir m_dir;
    QList<std::shared_ptr<ListingRequest>> m_requests;
};

// Expected to be left out: the hidden picture, the text file, and both symbolic links. The plain
// subfolder and both pictures remain, each matched without regard to case.
TEST_F(FolderListerTest, ListsFoldersAndPicturesWithWhatTheViewShowsOfThem)
{
    const QString folder = made(QStringLiteral("album"));
    made(QStringLiteral("album/sub"));
    write(folder + QStringLiteral("/a.jpg"), 8);
    write(folder + QStringLiteral("/B.PNG"), 16);
    write(folder + QStringLiteral("/.hidden.png"), 8);
    QFile text(folder + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/a.jpg"), folder + QStringLiteral("/link.jpg")));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/sub"), folder + QStringLiteral("/linked")));

    const auto delivered = list(folder);
    ASSERT_TRUE(waitFor([&] { return delivered->has(ListingRequest::Event::Listed); }));
    EXPECT_EQ(delivered->names(), (QStringList{"B.PNG", "a.jpg", "sub"}));
    for (const FolderEntry& entry : delivered->latest) {
        SCOPED_TRACE(entry.name.toStdString());
        const QFileInfo info(folder + QLatin1Char('/') + entry.name);
        // Each entry's folder flag, size and modification time must match what QFileInfo reads for
        // the same path. The device field must not be empty.
        EXPECT_EQ(entry.folder, info.isDir());
        EXPECT_FALSE(entry.device.isEmpty());
        if (!entry.folder) {
            EXPECT_EQ(entry.size, info.size());
            EXPECT_EQ(entry.modified, info.lastModified().toMSecsSinceEpoch());
        }
    }
}

// Asked faster than listed, some gone: each is answered, none left waiting behind another.
TEST_F(FolderListerTest, FoldersAskedOneAfterAnotherAreEachAnswered)
{
    // Five missing folders are asked first, then f5, which exists. Each must get at least one
    // event: Failed for the missing ones, Listed for f5.
    QList<std::shared_ptr<Delivered>> all;
    for (int i = 0; i < 6; ++i) {
        QString folder = m_dir.filePath(QStringLiteral("gone%1").arg(i));
        if (i == 5) {
            folder = made(QStringLiteral("f%1").arg(i));
            write(folder + QStringLiteral("/p.png"), 4);
        }
        all << list(folder);
    }
    for (qsizetype i = 0; i < all.size(); ++i) {
        const auto& delivered = all.at(i);
        EXPECT_TRUE(waitFor([&] { return !delivered->events.isEmpty(); })) << "folder " << i << " was never answered";
        EXPECT_TRUE(delivered->has(i == 5 ? ListingRequest::Event::Listed : ListingRequest::Event::Failed)) << i;
    }
}

// Listing through a link to a folder reports the real folder's pictures.
TEST_F(FolderListerTest, APathThroughALinkIsListed)
{
    const QString real = made(QStringLiteral("real"));
    write(real + QStringLiteral("/p.png"), 4);
    const QString link = m_dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(real, link));
    const auto delivered = list(link);
    ASSERT_TRUE(waitFor([&] { return delivered->has(ListingRequest::Event::Listed); }));
    EXPECT_EQ(delivered->names(), QStringList{"p.png"});
}

// The failure's error value names the cause: ENOENT for a missing path, ENOTDIR for a path that is
// a file.
TEST_F(FolderListerTest, AFolderNotThereFailsSayingWhy)
{
    const auto gone = list(m_dir.filePath(QStringLiteral("never/made")));
    ASSERT_TRUE(waitFor([&] { return gone->has(ListingRequest::Event::Failed); }));
    EXPECT_EQ(gone->error, ENOENT);
    write(m_dir.filePath(QStringLiteral("file.png")), 4);
    const auto file = list(m_dir.filePath(QStringLiteral("file.png")));
    ASSERT_TRUE(waitFor([&] { return file->has(ListingRequest::Event::Failed); }));
    EXPECT_EQ(file->error, ENOTDIR);
}

// After Listed, saving and removing a picture are each reported through Changed. Renaming the
// folder away is reported as Failed with ENOENT.
TEST_F(FolderListerTest, AFolderShownFollowsWhatIsAddedRemovedAndWhetherItIsThere)
{
    const QString folder = made(QStringLiteral("shown"));
    write(folder + QStringLiteral("/one.png"), 4);
    const auto delivered = list(folder);
    ASSERT_TRUE(waitFor([&] { return delivered->has(ListingRequest::Event::Listed); }));

    write(folder + QStringLiteral("/two.png"), 4);
    ASSERT_TRUE(waitFor([&] { return delivered->names() == QStringList({"one.png", "two.png"}); })) << "a photo saved";
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/one.png")));
    ASSERT_TRUE(waitFor([&] { return delivered->names() == QStringList({"two.png"}); })) << "a photo removed";

    ASSERT_TRUE(QDir().rename(folder, m_dir.filePath(QStringLiteral("renamed"))));
    ASSERT_TRUE(waitFor([&] { return delivered->has(ListingRequest::Event::Failed); })) << "the folder renamed";
    EXPECT_EQ(delivered->error, ENOENT);

    // Another folder made at the path of one listed: the one listed is replaced.
    const QString again = made(QStringLiteral("again"));
    const auto second = list(again);
    ASSERT_TRUE(waitFor([&] { return second->has(ListingRequest::Event::Listed); }));
    ASSERT_TRUE(QDir().rename(again, m_dir.filePath(QStringLiteral("moved"))));
    made(QStringLiteral("again"));
    ASSERT_TRUE(waitFor([&] {
        return second->has(ListingRequest::Event::Replaced) || second->has(ListingRequest::Event::Failed);
    }));
}

} // namespace
