#pragma once

// A named pipe put where a hostile name points, and a watch on whether the program ever opens it
// for reading. The watch never lets a reader block: a thread keeps opening the write end without
// blocking, which succeeds only while a reader holds or waits on the read end; it counts that and
// closes at once, so the reader's open returns and its read ends. A test that lets the program
// open the pipe fails instead of hanging.

#include <QFileInfo>
#include <QString>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class PipeWatcher
{
public:
    explicit PipeWatcher(QString const& path) : m_path(path)
    {
        const QByteArray local = path.toLocal8Bit();
        m_valid = ::mkfifo(local.constData(), 0600) == 0;
        if (m_valid) {
            const QFileInfo info(path);
            m_folder = ::open(info.absolutePath().toLocal8Bit().constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            m_valid = m_folder >= 0;
            m_shortPath = QStringLiteral("/proc/%1/fd/%2/%3").arg(::getpid()).arg(m_folder).arg(info.fileName());
        }
        if (m_valid)
            m_thread = std::thread([this, local] { watch(local); });
    }

    ~PipeWatcher()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_folder >= 0)
            ::close(m_folder);
    }

    PipeWatcher(PipeWatcher const&) = delete;
    PipeWatcher& operator=(PipeWatcher const&) = delete;

    bool isValid() const { return m_valid; }
    QString path() const { return m_path; }
    // The same pipe by a path of a few dozen characters, whatever the temporary folder's
    // length: through this process's descriptor of the pipe's folder. A text that names it stays
    // whole where the program cuts a long name, so its markup is still there to be misread. Any
    // process of the user reaches it, as a reader process of the program would.
    QString shortPath() const { return m_shortPath; }
    // How often a reader was found on the pipe.
    int readerOpens() const { return m_opens; }

private:
    void watch(QByteArray const& local)
    {
        while (!m_stop) {
            const int fd = ::open(local.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ++m_opens;
                ::close(fd);
            }
            ::usleep(500);
        }
    }

    QString m_path;
    QString m_shortPath;
    int m_folder = -1;
    bool m_valid = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_opens{0};
    std::thread m_thread;
};
