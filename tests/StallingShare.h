#pragma once

// A network share the test mounts itself (vyx-stalling-share, FUSE) that truly stops answering:
// once stopped, every call that reaches it waits in the kernel, whichever process or thread makes
// it (the program's own, its readers, the toolkit's file threads), as on an sshfs, NFS or SMB mount
// whose server went away; a process killed there stays until the share answers again. Its files
// are those of a backing folder, written there directly so that writing never waits on the share.
//
// The test must not touch the share itself while it is stopped (but through the program under
// test): its own thread would wait too. It may mount the share again at its folder (the old one
// unmounted lazily, as users free a hung share, and kept alive for what still holds it).
//
// It may also answer slowly (a NAS waking its disks, a share over a VPN), or stop after a number of
// calls, and it counts the calls made to it by each thread (of any process), so that a test can
// tell which thread asked it anything. Its commands may be given from any of the test's threads.
//
// The share goes with the test's thread that made it, whichever way the test ends (killed too):
// made and ended by a thread that outlives it. Every test of a share starts with
// SKIP_WITHOUT_STALLING_SHARES(): where no share can be mounted here, it skips saying why.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// Where this machine cannot mount a share (no /dev/fuse, no fusermount3, the mount refused), the
// test skips saying why; a share that fails for any other reason fails the test.
#define SKIP_WITHOUT_STALLING_SHARES()                                                                 \
    do {                                                                                               \
        if (const QString whyNoShare = StallingShare::unavailable(); !whyNoShare.isEmpty())            \
            GTEST_SKIP() << qPrintable(whyNoShare);                                                    \
    } while (false)

class StallingShare
{
public:
    struct Mounting {
        // The mount table's source of the share (empty: the share's own name), as gocryptfs,
        // bindfs or sshfs name what they show: a path, which may lie on another share.
        QString source;
        // Writes the share's first files into its backing folder before it is mounted.
        std::function<void(const QString& backing)> fill;
    };

    // The share is mounted at `parent`/`name`; its files are kept in `parent`/.`name`-backing-N.
    explicit StallingShare(const QString& parent, const QString& name = QStringLiteral("share"),
                           Mounting mounting = {})
        : m_parent(parent), m_name(name), m_mounting(std::move(mounting))
    {
        ::signal(SIGPIPE, SIG_IGN);
        const QString point = QDir(parent).filePath(name);
        if (!QDir().mkpath(point)) {
            m_whyNot = QStringLiteral("the folder %1 cannot be made").arg(point);
            return;
        }
        m_folder = QFileInfo(point).canonicalFilePath();
        m_ready = start(m_mounting.fill);
    }
    ~StallingShare()
    {
        const std::lock_guard lock(m_talking);
        for (Daemon& daemon : m_daemons)
            tell(daemon, "answer");
        if (m_ready)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
        // Closing its input ends a share: what waits on it is answered first.
        for (Daemon& daemon : m_daemons) {
            ::close(daemon.input);
            ::fclose(daemon.output);
            int status = 0;
            ::waitpid(daemon.pid, &status, 0);
        }
    }
    StallingShare(const StallingShare&) = delete;
    StallingShare& operator=(const StallingShare&) = delete;

    // False where it could not be mounted (whyNot says why).
    bool ready() const { return m_ready; }
    const QString& whyNot() const { return m_whyNot; }

    // Why no share can be mounted here, or empty; asked once a process (a share is mounted to see).
    static QString unavailable()
    {
        static const QString why = whyUnavailable();
        return why;
    }

    // Where the share is mounted, as the kernel names it.
    const QString& folder() const { return m_folder; }
    QString filePath(const QString& name) const { return QDir(m_folder).filePath(name); }
    // Where the share's files are kept now: write them here, never waiting on the share.
    QString backingPath(const QString& name) const { return QDir(m_daemons.back().backing).filePath(name); }

    // Every call from now on waits (the current share's and any mounted before at the folder).
    void stopAnswering() { tellEach("stop"); }
    // From now on only permission checks wait (access(), as the toolkit asks whether a file is
    // readable, and chdir()): attributes, look-ups, listings and reads are answered. So answers a
    // server whose permission service went away, or an NFS mount whose access cache is cold.
    void stopAnsweringAccess() { tellEach("stop-access"); }
    // The calls waiting go on, and every later one is answered.
    void answerAgain() { tellEach("answer"); }
    // The next `calls` calls are answered, then the share stops answering as on stopAnswering():
    // a server that goes away in the middle of what the program asks.
    void stopAfter(int calls)
    {
        const std::string command = "stop-after " + std::to_string(calls);
        tellEach(command.c_str());
    }
    // Every later call is answered after `minMs` to `maxMs` milliseconds, chosen at random for each.
    void slowDown(int minMs, int maxMs)
    {
        const std::string command = "slow " + std::to_string(minMs) + ' ' + std::to_string(maxMs);
        tellEach(command.c_str());
    }
    void answerQuickly() { tellEach("fast"); }

    // The calls made to the share (to the one mounted and to any before it at the folder) since it
    // was mounted or since forgetCalls(): by the thread `thread` (as ::gettid() names it), or by
    // any. A call is counted as it comes, answered or not. -1 where a share does not say.
    int callsFrom(pid_t thread)
    {
        const std::string command = "calls-from " + std::to_string(thread);
        return sum(command.c_str());
    }
    int calls() { return sum("calls"); }
    // The folders opened for their listing (by any thread) since then.
    int listings() { return sum("listings"); }
    void forgetCalls() { tellEach("forget-calls"); }

    // The calls that wait in the share now (in the one mounted and in any before it at the folder):
    // each is a process or thread held by it. -1 where a share does not say.
    int waitingCalls() { return sum("waiting"); }
    // Until `calls` calls wait in the share (what the test set going has reached it); false if
    // they did not within minutes, which only a fault explains.
    bool awaitWaitingCalls(int calls)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (waitingCalls() < calls) {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // As users free a share that stopped answering: unmounted lazily, still alive (and still not
    // answering) for what holds it. Its folder shows the disk under it again.
    void unmountLazily()
    {
        ASSERT_EQ(::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH), 0) << std::strerror(errno);
        m_ready = false;
    }
    // Unmounted lazily if it still is mounted, and an answering share mounted at its folder: empty,
    // or with what `fill` writes into its backing folder before it is mounted.
    void mountAgain(const std::function<void(const QString& backing)>& fill = {})
    {
        if (m_ready)
            unmountLazily();
        m_ready = start(fill);
        ASSERT_TRUE(m_ready) << qPrintable(m_whyNot);
    }

    // The daemon executable, beside the test's own.
    static QString program()
    {
        const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        return QFileInfo(self).absolutePath() + QStringLiteral("/vyx-stalling-share");
    }

private:
    struct Daemon {
        pid_t pid = -1;
        int input = -1;
        FILE* output = nullptr;
        QString backing;
    };

    static QString whyUnavailable()
    {
        struct stat device {};
        if (::stat("/dev/fuse", &device) != 0)
            return QStringLiteral("there is no /dev/fuse here");
        if (!S_ISCHR(device.st_mode) || major(device.st_rdev) != 10 || minor(device.st_rdev) != 229)
            return QStringLiteral("/dev/fuse is not the FUSE device here");
        const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fuse < 0)
            return QStringLiteral("/dev/fuse cannot be opened here (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fuse);
        if (QStandardPaths::findExecutable(QStringLiteral("fusermount3")).isEmpty())
            return QStringLiteral("there is no fusermount3 here");
        const QTemporaryDir place;
        if (!place.isValid())
            return QString();
        const StallingShare trial(place.path());
        return trial.m_refused ? trial.m_whyNot : QString();
    }

    bool start(const std::function<void(const QString& backing)>& fill = {})
    {
        Daemon daemon;
        daemon.backing = QDir(m_parent).filePath(QStringLiteral(".%1-backing-%2").arg(m_name).arg(m_daemons.size()));
        if (!QDir().mkpath(daemon.backing)) {
            m_whyNot = QStringLiteral("the folder %1 cannot be made").arg(daemon.backing);
            return false;
        }
        if (fill)
            fill(daemon.backing);
        int toDaemon[2];
        int fromDaemon[2];
        if (::pipe2(toDaemon, O_CLOEXEC) != 0 || ::pipe2(fromDaemon, O_CLOEXEC) != 0) {
            m_whyNot = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toDaemon[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromDaemon[1], 1);
        const std::string path = QFile::encodeName(program()).toStdString();
        const std::string backing = QFile::encodeName(daemon.backing).toStdString();
        const std::string point = QFile::encodeName(m_folder).toStdString();
        const std::string self = std::to_string(::getpid());
        const std::string source = QFile::encodeName(m_mounting.source).toStdString();
        char* const argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(backing.c_str()),
                              const_cast<char*>(point.c_str()), const_cast<char*>(self.c_str()),
                              source.empty() ? nullptr : const_cast<char*>(source.c_str()), nullptr};
        const int spawned = ::posix_spawn(&daemon.pid, path.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(toDaemon[0]);
        ::close(fromDaemon[1]);
        if (spawned != 0) {
            ::close(toDaemon[1]);
            ::close(fromDaemon[0]);
            m_whyNot = QStringLiteral("%1 cannot be started (%2)").arg(program(), QString::fromLocal8Bit(std::strerror(spawned)));
            return false;
        }
        daemon.input = toDaemon[1];
        daemon.output = ::fdopen(fromDaemon[0], "r");
        char line[64] = {};
        if (!std::fgets(line, sizeof(line), daemon.output) || std::string(line) != "mounted\n") {
            ::close(daemon.input);
            ::fclose(daemon.output);
            ::waitpid(daemon.pid, nullptr, 0);
            m_refused = std::string(line) == "refused\n";
            m_whyNot = m_refused ? QStringLiteral("no FUSE file system can be mounted here (the mount at %1 was refused)").arg(m_folder)
                                 : QStringLiteral("%1 ended before it mounted %2").arg(program(), m_folder);
            return false;
        }
        const std::lock_guard lock(m_talking);
        m_daemons.push_back(daemon);
        return true;
    }

    void tellEach(const char* command)
    {
        const std::lock_guard lock(m_talking);
        for (Daemon& daemon : m_daemons)
            EXPECT_TRUE(tell(daemon, command));
    }
    // The sum of a count every daemon answers, or -1.
    int sum(const char* command)
    {
        const std::lock_guard lock(m_talking);
        int total = 0;
        for (Daemon& daemon : m_daemons) {
            const int part = ask(daemon, command);
            if (part < 0)
                return -1;
            total += part;
        }
        return total;
    }

    // A command whose answer is "ok N": N, or -1.
    int ask(Daemon& daemon, const char* command)
    {
        const std::lock_guard lock(m_talking);
        const std::string line = std::string(command) + "\n";
        if (::write(daemon.input, line.data(), line.size()) != ssize_t(line.size()))
            return -1;
        char answer[32] = {};
        int number = -1;
        if (!std::fgets(answer, sizeof(answer), daemon.output) || std::sscanf(answer, "ok %d", &number) != 1)
            return -1;
        return number;
    }
    // A command, once the daemon says it holds.
    bool tell(Daemon& daemon, const char* command)
    {
        const std::lock_guard lock(m_talking);
        const std::string line = std::string(command) + "\n";
        if (::write(daemon.input, line.data(), line.size()) != ssize_t(line.size()))
            return false;
        char answer[16] = {};
        return std::fgets(answer, sizeof(answer), daemon.output) && std::string(answer) == "ok\n";
    }

    QString m_parent;
    QString m_name;
    Mounting m_mounting;
    QString m_folder;
    bool m_ready = false;
    // The kernel or fusermount3 refused the mount: no share can be had here.
    bool m_refused = false;
    QString m_whyNot;
    std::vector<Daemon> m_daemons;
    // One command and its answer at a time, whichever thread gives it.
    std::recursive_mutex m_talking;
};
