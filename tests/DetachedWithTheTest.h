#pragma once

// A mount the test makes goes whichever way the test ends: a watcher process, started before the
// mount, detaches it once the test's end of a pipe closes, which a killed test closes too.

#include <QFile>
#include <QString>

#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class DetachedWithTheTest
{
public:
    explicit DetachedWithTheTest(const QString& point)
    {
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[0], 0);
        const std::string path = QFile::encodeName(point).toStdString();
        // Once the test's end closes, whatever is mounted at the point then is detached; after the
        // test's own detach, nothing is and umount only complains.
        char shell[] = "/bin/sh";
        char flag[] = "-c";
        char script[] = "read -r _; umount -l -- \"$0\" 2>/dev/null";
        char* const argv[] = {shell, flag, script, const_cast<char*>(path.c_str()), nullptr};
        const bool spawned = ::posix_spawn(&m_pid, shell, &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[0]);
        if (spawned)
            m_input = pipe[1];
        else
            ::close(pipe[1]);
    }
    ~DetachedWithTheTest()
    {
        if (m_input < 0)
            return;
        ::close(m_input);
        ::waitpid(m_pid, nullptr, 0);
    }
    DetachedWithTheTest(const DetachedWithTheTest&) = delete;
    DetachedWithTheTest& operator=(const DetachedWithTheTest&) = delete;

private:
    pid_t m_pid = -1;
    int m_input = -1;
};
