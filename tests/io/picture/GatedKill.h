#pragma once

// While one lives, the program's kill of a reader waits until the test opens the gate, and then
// kills it: what the program does once it has killed a reader (lets it go, held against some
// file system) comes after what the test does first, such as a share unmounted lazily while the
// read waited. When it goes the gate opens.

#include "io/picture/PictureReaderProcess.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>

#include <sys/types.h>

class GatedKill
{
public:
    GatedKill()
    {
        std::lock_guard lock(state().mutex);
        state().open = false;
        state().asked = 0;
        PictureReaderProcess::setKill(&kill);
    }
    ~GatedKill()
    {
        open();
        PictureReaderProcess::setKill(nullptr);
    }
    GatedKill(const GatedKill&) = delete;
    GatedKill& operator=(const GatedKill&) = delete;

    // Until the program has asked to kill `kills` readers (their reads are given up on); false
    // only after minutes.
    static bool awaitKills(int kills)
    {
        std::unique_lock lock(state().mutex);
        return state().changed.wait_for(lock, std::chrono::minutes(5), [kills] { return state().asked >= kills; });
    }
    // The kills asked for go on, and so does every later one.
    static void open()
    {
        {
            std::lock_guard lock(state().mutex);
            state().open = true;
        }
        state().changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = true;
        int asked = 0;
    };
    static State& state()
    {
        static State* gate = new State;
        return *gate;
    }
    static void kill(pid_t pid)
    {
        {
            std::unique_lock lock(state().mutex);
            ++state().asked;
            state().changed.notify_all();
            state().changed.wait(lock, [] { return state().open; });
        }
        ::kill(pid, SIGKILL);
    }
};
