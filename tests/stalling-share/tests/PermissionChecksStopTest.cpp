// A share told to stop answering only its permission checks answers attributes, look-ups, listings
// and reads, while access() waits in it (the kernel checks no permission itself) until the share
// answers again.

#include "StallingShare.h"

#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QSet<QByteArray> namesIn(const QByteArray& folder)
{
    QSet<QByteArray> names;
    if (DIR* entries = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(entries))
            names.insert(entry->d_name);
        ::closedir(entries);
    }
    return names;
}

TEST(PermissionChecksStopTest, OnlyAccessWaitsUntilTheShareAnswers)
{
    SKIP_WITHOUT_STALLING_SHARES();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    StallingShare share(dir.path());
    ASSERT_TRUE(share.ready()) << qPrintable(share.whyNot());
    ASSERT_TRUE(QDir().mkpath(share.backingPath(QStringLiteral("album"))));
    {
        QFile photo(share.backingPath(QStringLiteral("album/photo.png")));
        ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
        photo.write("not a picture");
    }
    const QByteArray album = QFile::encodeName(share.filePath(QStringLiteral("album")));
    const QByteArray photo = album + "/photo.png";

    share.stopAnsweringAccess();
    struct stat status {};
    ASSERT_EQ(::stat(album.constData(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    ASSERT_EQ(::lstat(photo.constData(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_TRUE(namesIn(album).contains("photo.png"));
    {
        QFile read(QFile::decodeName(photo));
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        EXPECT_EQ(read.readAll(), QByteArray("not a picture"));
    }

    // Whether the album exists, and whether the photo is readable, each asked on a thread that waits.
    std::atomic<int> exists{-2};
    std::atomic<int> readable{-2};
    std::thread existence([&] { exists = ::access(album.constData(), F_OK); });
    std::thread permission([&] { readable = ::access(photo.constData(), R_OK); });
    const bool bothWait = share.awaitWaitingCalls(2);
    EXPECT_EQ(exists.load(), -2);
    EXPECT_EQ(readable.load(), -2);
    share.answerAgain();
    existence.join();
    permission.join();
    ASSERT_TRUE(bothWait) << "the permission checks did not wait in the share";
    EXPECT_EQ(exists.load(), 0);
    EXPECT_EQ(readable.load(), 0);
    EXPECT_EQ(share.waitingCalls(), 0);
    // Answered again: so are the checks made now.
    EXPECT_EQ(::access(photo.constData(), R_OK | W_OK), 0);
}

} // namespace
