#pragma once

// Readers a test left reading a file the stand-in never answers (a thumbnail its browser asked
// for, say) would run on into the tests after it, to be stopped at their time limit under
// whatever kill a later test set: taken for that test's reader, or held against the disk as one
// the kernel holds. The executables whose tests run the stand-in end them for real after each test
// (endAfterEachTest).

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

// The stand-in readers this process started, with where the kernel says each sleeps.
struct StandIn {
    pid_t pid;
    QByteArray sleepsIn;
};

// Whether `pid` runs the stand-in (a reader of the program's own build does not).
inline bool isStandIn(pid_t pid)
{
    QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return command.open(QIODevice::ReadOnly) && command.readAll().contains("standin");
}

inline QList<StandIn> standIns()
{
    QList<StandIn> found;
    const QByteArray self = QByteArray::number(qint64(::getpid()));
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        QFile where(QStringLiteral("/proc/%1/wchan").arg(entry));
        if (!stat.open(QIODevice::ReadOnly) || !where.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, so count from its end.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self && isStandIn(pid_t(pid)))
            found.append({pid_t(pid), where.readAll()});
    }
    return found;
}

// Kills `pids` and waits until the program has reaped each (a zombie still answers a signal);
// false if one outlived `patience`.
inline bool killAndAwaitReaping(const QList<pid_t>& pids, std::chrono::seconds patience)
{
    for (pid_t pid : pids)
        ::kill(pid, SIGKILL);
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    for (pid_t pid : pids) {
        while (!(::kill(pid, 0) != 0 && errno == ESRCH)) {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return true;
}

// Ends the stand-ins asleep in a never-answering read (an idle reader waits on its socket
// instead, and is kept); their reads end, seeing the reader gone.
inline bool endAll()
{
    QList<pid_t> hanging;
    for (const StandIn& reader : standIns()) {
        if (reader.sleepsIn.contains("nanosleep"))
            hanging.append(reader.pid);
    }
    return killAndAwaitReaping(hanging, std::chrono::minutes(2));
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
