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

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class StallingShare
{
public:
    // The share is mounted at `parent`/`name`; its files are kept in `parent`/.`name`-backing-N.
    explicit StallingShare(const QString& parent, const QString& name = QStringLiteral("share"))
        : m_parent(parent), m_name(name)
    {
        ::signal(SIGPIPE, SIG_IGN);
        const QString point = QDir(parent).filePath(name);
        if (!QDir().mkpath(point)) {
            m_whyNot = QStringLiteral("the folder %1 cannot be made").arg(point);
            return;
        }
        m_folder = QFileInfo(point).canonicalFilePath();
        m_ready = start();
    }
    ~StallingShare()
    {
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

    // False where no FUSE file system can be mounted (whyNot says why).
    bool ready() const { return m_ready; }
    const QString& whyNot() const { return m_whyNot; }

    // Where the share is mounted, as the kernel names it.
    const QString& folder() const { return m_folder; }
    QString filePath(const QString& name) const { return QDir(m_folder).filePath(name); }
    // Where the share's files are kept now: write them here, never waiting on the share.
    QString backingPath(const QString& name) const { return QDir(m_daemons.back().backing).filePath(name); }

    // Every call from now on waits (the current share's and any mounted before at the folder).
    void stopAnswering()
    {
        for (Daemon& daemon : m_daemons)
            EXPECT_TRUE(tell(daemon, "stop"));
    }
    // The calls waiting go on, and every later one is answered.
    void answerAgain()
    {
        for (Daemon& daemon : m_daemons)
            EXPECT_TRUE(tell(daemon, "answer"));
    }

    // The calls that wait in the share now (in the one mounted and in any before it at the folder):
    // each is a process or thread held by it. -1 where a share does not say.
    int waitingCalls()
    {
        int calls = 0;
        for (Daemon& daemon : m_daemons) {
            const int waiting = ask(daemon, "waiting");
            if (waiting < 0)
                return -1;
            calls += waiting;
        }
        return calls;
    }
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
    // Unmounted lazily if it still is mounted, and an answering share, empty, mounted at its folder.
    void mountAgain()
    {
        if (m_ready)
            unmountLazily();
        m_ready = start();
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

    bool start()
    {
        Daemon daemon;
        daemon.backing = QDir(m_parent).filePath(QStringLiteral(".%1-backing-%2").arg(m_name).arg(m_daemons.size()));
        if (!QDir().mkpath(daemon.backing)) {
            m_whyNot = QStringLiteral("the folder %1 cannot be made").arg(daemon.backing);
            return false;
        }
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
        char* const argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(backing.c_str()),
                              const_cast<char*>(point.c_str()), nullptr};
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
            m_whyNot = QStringLiteral("no FUSE file system can be mounted at %1 here").arg(m_folder);
            return false;
        }
        m_daemons.push_back(daemon);
        return true;
    }

    // A command whose answer is "ok N": N, or -1.
    static int ask(Daemon& daemon, const char* command)
    {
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
    static bool tell(Daemon& daemon, const char* command)
    {
        const std::string line = std::string(command) + "\n";
        if (::write(daemon.input, line.data(), line.size()) != ssize_t(line.size()))
            return false;
        char answer[16] = {};
        return std::fgets(answer, sizeof(answer), daemon.output) && std::string(answer) == "ok\n";
    }

    QString m_parent;
    QString m_name;
    QString m_folder;
    bool m_ready = false;
    QString m_whyNot;
    std::vector<Daemon> m_daemons;
};
