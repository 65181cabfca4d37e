#pragma once

// Watches the window's thread (the one that makes this) while a test drives the browser over
// shares that may not answer. Should that thread wait for an answer of a FUSE file system (the
// kernel names where a thread sleeps), it notes so and has the shares answer, so that the test
// goes on to fail instead of hanging; should it not go round its event loop for a long while (held
// elsewhere: a disk image whose blocks come through a share that stopped), the shares answer too,
// and it says so.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <unistd.h>

class WindowHeldRescue
{
public:
    explicit WindowHeldRescue(std::function<void()> answer, std::chrono::seconds limit = std::chrono::seconds(30))
        : m_window(::gettid()), m_thread([this, answer = std::move(answer), limit] {
              std::unique_lock lock(m_mutex);
              while (!m_ended.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_done; })) {
                  const bool held = waitsOnAShare();
                  const bool late = now() - m_lastTurn.load() > limit.count() * 1000;
                  if (!held && !late)
                      continue;
                  (held ? m_held : m_fired).store(true);
                  lock.unlock();
                  answer();
                  lock.lock();
              }
          })
    {
        QObject::connect(&m_turns, &QTimer::timeout, [this] { m_lastTurn.store(now()); });
        m_turns.start(50);
    }
    ~WindowHeldRescue()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_ended.notify_all();
        m_thread.join();
    }
    WindowHeldRescue(const WindowHeldRescue&) = delete;
    WindowHeldRescue& operator=(const WindowHeldRescue&) = delete;

    // The window's thread was seen waiting for a share's answer.
    bool held() const { return m_held.load(); }
    // It did not come back for a long while: the shares were made to answer.
    bool fired() const { return m_fired.load(); }

private:
    static long long now()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    bool waitsOnAShare() const
    {
        QFile wchan(QStringLiteral("/proc/self/task/%1/wchan").arg(m_window));
        return wchan.open(QIODevice::ReadOnly) && wchan.readAll().trimmed() == "request_wait_answer";
    }

    const pid_t m_window;
    // When the window's thread last went round its loop.
    std::atomic<long long> m_lastTurn{now()};
    QTimer m_turns;
    std::atomic<bool> m_held{false};
    std::atomic<bool> m_fired{false};
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_thread;
};
