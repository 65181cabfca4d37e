#pragma once

// Ends a test's wait that never returns: after a generous time it records that it fired and
// releases what the wait hangs on (by default, kills every stand-in reader this process started),
// again every second until the test is past it, so that the test goes on to fail instead of
// hanging the run.

#include "io/picture/HangingReaders.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

#include <unistd.h>

class ReadWatchdog
{
public:
    explicit ReadWatchdog(std::function<void()> release = &killStandIns,
                          std::chrono::seconds limit = std::chrono::seconds(30))
        : m_thread([this, release = std::move(release), limit] {
              std::unique_lock lock(m_mutex);
              if (m_ended.wait_for(lock, limit, [this] { return m_done; }))
                  return;
              m_fired = true;
              do {
                  lock.unlock();
                  release();
                  lock.lock();
              } while (!m_ended.wait_for(lock, std::chrono::seconds(1), [this] { return m_done; }));
          })
    {
    }
    ~ReadWatchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_ended.notify_all();
        m_thread.join();
    }
    ReadWatchdog(const ReadWatchdog&) = delete;
    ReadWatchdog& operator=(const ReadWatchdog&) = delete;

    bool fired()
    {
        std::lock_guard lock(m_mutex);
        return m_fired;
    }

    static void killStandIns()
    {
        for (const HangingReaders::StandIn& reader : HangingReaders::standIns())
            ::kill(reader.pid, SIGKILL);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    bool m_fired = false;
    std::thread m_thread;
};
