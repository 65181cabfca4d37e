// A folder that is gone or out of reach when the browser comes to show it: removed or renamed on
// the server while the browser waited for its share, behind a share whose connection died (as a
// crashed sshfs: every call fails at once), or remembered from the last run and removed since.
// The browser shows the nearest folder of its path that is there, its words say what happened and
// name that folder, the path field names it, and the user goes on from there.

#include "browser/TestHome.h"

#include "browser/BrowserOverShares.h"
#include "io/picture/FileMounts.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace roads = HungShareRoads;

class GoneFolderTest : public BrowserOverShares
{
protected:
    // A share in its own folder with "album" of photos on it, the browser started in Pictures.
    void shareAnAlbum()
    {
        ASSERT_TRUE(dir.isValid());
        share = mount(dir.path(), QStringLiteral("nas"));
        ASSERT_TRUE(share->ready()) << qPrintable(share->whyNot());
        roads::photos(share->backingPath(QStringLiteral("album")), 3, qRgb(200, 120, 40));
        album = share->filePath(QStringLiteral("album"));
    }
    void startInPictures()
    {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_TRUE(roads::waitUntil([&] { return AwaitedFolders::listing(browser.get(), TestHome::picturesFolder()); }));
    }
    // A folder of the share asked for while the share does not answer.
    void awaitFolder(const QString& folder)
    {
        share->stopAnswering();
        ASSERT_NO_FATAL_FAILURE(step([&] { browser->navigateTo(folder); }, "the folder"));
        ASSERT_NO_FATAL_FAILURE(expectAwaited(folder, "the folder"));
    }

    // The share's connection ended from this side, as the kernel's FUSE control files allow:
    // every call to it fails at once from now on, and the mount stays. Where those files are not
    // shown, a child process mounts them in a mount namespace of its own, which goes with it.
    QString abortConnection()
    {
        QFile table(QStringLiteral("/proc/self/mountinfo"));
        if (!table.open(QIODevice::ReadOnly))
            return QStringLiteral("the mount table cannot be read");
        QByteArray device;
        for (const QByteArray& line : table.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() > 4 && FileMounts::unescape(fields.at(4)) == share->folder())
                device = fields.at(2);
        }
        if (device.isEmpty())
            return QStringLiteral("the share is not in the mount table");
        const char* const controls = "/sys/fs/fuse/connections";
        const QByteArray abort = controls + ('/' + device.mid(device.indexOf(':') + 1)) + "/abort";
        const pid_t child = ::fork();
        if (child == 0) {
            int fd = ::open(abort.constData(), O_WRONLY | O_CLOEXEC);
            if (fd < 0) {
                if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                    || ::mount("fusectl", controls, "fusectl", 0, nullptr) != 0)
                    ::_exit(1);
                fd = ::open(abort.constData(), O_WRONLY | O_CLOEXEC);
            }
            ::_exit(fd >= 0 && ::write(fd, "1", 1) == 1 ? 0 : 1);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return QStringLiteral("the share's connection cannot be ended here (%1)").arg(QString::fromLatin1(abort));
        return QString();
    }

    QTemporaryDir dir;
    StallingShare* share = nullptr;
    QString album;
};

TEST_F(GoneFolderTest, RemovedOrRenamedOnTheServerWhileAwaited)
{
    SKIP_WITHOUT_STALLING_SHARES();
    ASSERT_NO_FATAL_FAILURE(shareAnAlbum());
    ASSERT_NO_FATAL_FAILURE(startInPictures());

    ASSERT_NO_FATAL_FAILURE(awaitFolder(album));
    ASSERT_TRUE(QDir(share->backingPath(QStringLiteral("album"))).removeRecursively());
    share->answerAgain();
    ASSERT_NO_FATAL_FAILURE(expectShownInstead(album, share->folder(), "removed"));
    ASSERT_NO_FATAL_FAILURE(step([&] { button("btBack")->click(); }, "Back"));
    ASSERT_NO_FATAL_FAILURE(expectListedQuietly(TestHome::picturesFolder(), "Back"));

    const QString inner = share->filePath(QStringLiteral("old/inner"));
    ASSERT_TRUE(QDir().mkpath(share->backingPath(QStringLiteral("old/inner"))));
    ASSERT_NO_FATAL_FAILURE(awaitFolder(inner));
    ASSERT_TRUE(QDir().rename(share->backingPath(QStringLiteral("old")), share->backingPath(QStringLiteral("new"))));
    share->answerAgain();
    ASSERT_NO_FATAL_FAILURE(expectShownInstead(inner, share->folder(), "renamed"));
    ASSERT_TRUE(roads::waitUntil([&] { return roads::namesShown(browser.get(), share->folder(), {QStringLiteral("new")}); }));
    // On from there: into the folder renamed, whose words go.
    ASSERT_NO_FATAL_FAILURE(step([&] { roads::doubleClick(browser.get(), share->filePath(QStringLiteral("new"))); },
                                 "the double-click"));
    ASSERT_NO_FATAL_FAILURE(expectListedQuietly(share->filePath(QStringLiteral("new")), "the folder renamed"));
}

TEST_F(GoneFolderTest, BehindAShareWhoseConnectionDied)
{
    SKIP_WITHOUT_STALLING_SHARES();
    ASSERT_NO_FATAL_FAILURE(shareAnAlbum());
    ASSERT_NO_FATAL_FAILURE(startInPictures());

    ASSERT_NO_FATAL_FAILURE(awaitFolder(album));
    if (const QString whyNot = abortConnection(); !whyNot.isEmpty())
        GTEST_SKIP() << qPrintable(whyNot);
    ASSERT_NO_FATAL_FAILURE(expectShownInstead(album, dir.path(), "the connection died"));
    // Asked for again, by a place and Back: the same.
    ASSERT_NO_FATAL_FAILURE(step([&] { choosePlace(TestHome::homeFolder() + QStringLiteral("/Documents")); }, "a place"));
    ASSERT_NO_FATAL_FAILURE(expectListedQuietly(TestHome::homeFolder() + QStringLiteral("/Documents"), "a place"));
    ASSERT_NO_FATAL_FAILURE(step([&] { button("btBack")->click(); }, "Back"));
    ASSERT_NO_FATAL_FAILURE(expectListedQuietly(dir.path(), "Back to the folder shown instead"));
    ASSERT_NO_FATAL_FAILURE(step([&] { browser->navigateTo(album); }, "the album again"));
    ASSERT_NO_FATAL_FAILURE(expectShownInstead(album, dir.path(), "the album again"));
}

// Remembered from the last run and removed since: a local folder, and one on a share that answers.
TEST_F(GoneFolderTest, RememberedLocallyAndRemovedSince)
{
    const QString gone = TestHome::picturesFolder() + QStringLiteral("/trip/day one");
    QSettings().setValue(QStringLiteral("BrowserLocation"), gone);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(expectShownInstead(gone, TestHome::picturesFolder(), "a local folder"));
    ASSERT_NO_FATAL_FAILURE(step([&] { choosePlace(TestHome::homeFolder() + QStringLiteral("/Documents")); }, "a place"));
    ASSERT_NO_FATAL_FAILURE(expectListedQuietly(TestHome::homeFolder() + QStringLiteral("/Documents"), "a place"));
}

// Deleted since it was shown, and reached again by Back and Forward.
TEST_F(GoneFolderTest, DeletedSinceAndReachedByTheHistory)
{
    QTemporaryDir trip(TestHome::picturesFolder() + QStringLiteral("/trip-XXXXXX"));
    ASSERT_TRUE(trip.isValid());
    const QString day = trip.filePath(QStringLiteral("day one"));
    const QString other = trip.filePath(QStringLiteral("day two"));
    ASSERT_TRUE(QDir().mkpath(day) && QDir().mkpath(other));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(step([&] { browser->navigateTo(day); }, "a folder"));
    ASSERT_NO_FATAL_FAILURE(expectListedQuietly(day, "a folder"));
    ASSERT_NO_FATAL_FAILURE(step([&] { browser->navigateTo(other); }, "another folder"));
    ASSERT_NO_FATAL_FAILURE(expectListedQuietly(other, "another folder"));
    ASSERT_TRUE(QDir(day).removeRecursively());
    ASSERT_NO_FATAL_FAILURE(step([&] { button("btBack")->click(); }, "Back"));
    ASSERT_NO_FATAL_FAILURE(expectShownInstead(day, trip.path(), "Back"));
    ASSERT_NO_FATAL_FAILURE(step([&] { button("btForward")->click(); }, "Forward"));
    ASSERT_NO_FATAL_FAILURE(expectListedQuietly(other, "Forward"));
}

TEST_F(GoneFolderTest, RememberedOnAShareAndRemovedSince)
{
    SKIP_WITHOUT_STALLING_SHARES();
    ASSERT_NO_FATAL_FAILURE(shareAnAlbum());
    const QString inner = album + QStringLiteral("/inner");
    QSettings().setValue(QStringLiteral("BrowserLocation"), inner);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(expectShownInstead(inner, album, "a folder on a share"));
    ASSERT_NO_FATAL_FAILURE(step([&] { choosePlace(TestHome::homeFolder() + QStringLiteral("/Documents")); }, "a place"));
    ASSERT_NO_FATAL_FAILURE(expectListedQuietly(TestHome::homeFolder() + QStringLiteral("/Documents"), "a place"));
    ASSERT_NO_FATAL_FAILURE(step([&] { button("btBack")->click(); }, "Back"));
    ASSERT_NO_FATAL_FAILURE(expectListedQuietly(album, "Back to the folder shown instead"));
}

} // namespace
