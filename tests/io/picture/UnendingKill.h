#pragma once

// While one lives, the program's kill leaves its stand-in readers running, as the kernel holds a
// reader stuck in a read from a mount whose server stopped answering: the program's end of them
// never comes. When it goes they are killed for real.

#include "io/picture/HangingReaders.h"
#include "io/picture/PictureReaderProcess.h"

#include <chrono>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

#include <cerrno>
#include <sys/types.h>

class UnendingKill
{
public:
    UnendingKill() { PictureReaderProcess::setKill(&record); }
    ~UnendingKill()
    {
        PictureReaderProcess::setKill(nullptr);
        endAll();
    }
    UnendingKill(const UnendingKill&) = delete;
    UnendingKill& operator=(const UnendingKill&) = delete;

    // The readers the program killed so far.
    static std::vector<pid_t> killed()
    {
        std::lock_guard lock(mutex());
        return pids();
    }

    // Kills them for real; true once the program has reaped every one (a zombie still answers a
    // signal), within a generous time.
    static bool endAll()
    {
        const std::vector<pid_t> ended = killed();
        if (!HangingReaders::killAndAwaitReaping(QList<pid_t>(ended.cbegin(), ended.cend()), std::chrono::seconds(20)))
            return false;
        std::lock_guard lock(mutex());
        pids().clear();
        return true;
    }

private:
    static void record(pid_t pid)
    {
        // An idle reader of the program's own build, kept from an earlier test and dropped as a
        // read takes a stand-in (or given back by a read of that test still under way), is no
        // reader the kernel holds: it ends, uncounted.
        if (!HangingReaders::isStandIn(pid)) {
            ::kill(pid, SIGKILL);
            return;
        }
        std::lock_guard lock(mutex());
        pids().push_back(pid);
    }
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<pid_t>& pids()
    {
        static std::vector<pid_t> list;
        return list;
    }
};
