#pragma once

// Readers a test left reading a file the stand-in never answers (a thumbnail its browser asked
// for, say) would run on into the tests after it, to be stopped at their time limit under
// whatever kill a later test set: taken for that test's reader, or held against the disk as one
// the kernel holds. A test that may leave one ends them for real before it goes.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <cerrno>
#include <sys/types.h>
#include <unistd.h>

namespace HangingReaders {

// The stand-in readers of this process asleep in a never-answering read; an idle reader waits
// on its socket instead, and is kept.
inline QList<pid_t> find()
{
    QList<pid_t> found;
    const QByteArray self = QByteArray::number(qint64(::getpid()));
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(entry));
        QFile where(QStringLiteral("/proc/%1/wchan").arg(entry));
        if (!stat.open(QIODevice::ReadOnly) || !command.open(QIODevice::ReadOnly) || !where.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, so count from its end.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self && command.readAll().contains("standin")
            && where.readAll().contains("nanosleep"))
            found.append(pid_t(pid));
    }
    return found;
}

// Kills them and waits until the program has reaped each (its read ends, seeing the reader gone);
// false if one outlived a generous wait.
inline bool endAll()
{
    const QList<pid_t> hanging = find();
    for (pid_t pid : hanging)
        ::kill(pid, SIGKILL);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (pid_t pid : hanging) {
        while (!(::kill(pid, 0) != 0 && errno == ESRCH)) {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return true;
}

// Ends them after every test, once its fixture is gone (a browser's thumbnail loader with it).
class EndAfterEachTest : public ::testing::EmptyTestEventListener
{
public:
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        if (!endAll())
            std::fprintf(stderr, "%s.%s left a reader the program never reaped\n", test.test_suite_name(), test.name());
    }
};

// For an executable's environment file: registers the listener once, at start.
inline bool endAfterEachTest()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new EndAfterEachTest);
    return true;
}

} // namespace HangingReaders
