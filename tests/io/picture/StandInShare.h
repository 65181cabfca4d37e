#pragma once

// A folder the program takes for a network share mounted there. Mounted: a share of the test's
// own (see StallingShare) is mounted at the folder, and once it stops answering every call that
// reaches it waits in the kernel, whichever process or thread makes it, as on a share whose
// server went away. Listed: a mount table of the test's, the system's with the folder added, is
// the one the program reads while this lives; its files are read by the stand-in reader as any
// other, but hold every read while the share stops answering (the share holds a file the
// stand-in reader waits on, holding the share's folder open meanwhile); for machines where no
// file system can be mounted.
//
// While a Mounted share does not answer, the test must not touch it itself (its own thread would
// wait): files are written where the share keeps them (backingPath), and the share answers again
// before anything waits for what it holds.

#include "MountInfoField.h"
#include "StallingShare.h"

#include "io/picture/FileMounts.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class StandInShare
{
public:
    enum class Kind {
        Mounted,
        Listed,
        // Mounted where this process may mount, else Listed.
        Best,
    };

    // The share is `parent`/share; a Listed one's table is written beside it.
    explicit StandInShare(const QString& parent, Kind kind = Kind::Best)
        : m_folder(QDir(parent).filePath(QStringLiteral("share"))),
          m_table(QDir(parent).filePath(QStringLiteral("mountinfo")))
    {
        EXPECT_TRUE(QDir().mkpath(m_folder));
        // As the kernel names it, links resolved.
        m_folder = QFileInfo(m_folder).canonicalFilePath();
        // Where shares can be mounted here, one that fails to is a fault (the test fails).
        m_whyNot = kind == Kind::Listed ? QString() : StallingShare::unavailable();
        if (kind != Kind::Listed && m_whyNot.isEmpty()) {
            m_stalling = std::make_unique<StallingShare>(parent);
            if (m_stalling->ready()) {
                m_folder = m_stalling->folder();
                m_ready = true;
                return;
            }
            m_whyNot = m_stalling->whyNot();
            ADD_FAILURE() << qPrintable(m_whyNot);
            m_stalling.reset();
            return;
        }
        if (kind == Kind::Mounted)
            return;
        list();
        holdRoot();
        m_ready = true;
    }
    ~StandInShare()
    {
        answerAgain();
        for (const int root : m_roots)
            ::close(root);
        for (const QString& bind : std::as_const(m_binds))
            ::umount2(QFile::encodeName(bind).constData(), MNT_DETACH);
        if (!m_stalling && m_ready)
            FileMounts::setTable(QString());
        // A Mounted share answers what waits on it and goes.
        m_stalling.reset();
    }
    StandInShare(const StandInShare&) = delete;
    StandInShare& operator=(const StandInShare&) = delete;

    // False when a Mounted one could not mount (whyNot says why; the test skips where no share
    // can be mounted here); nothing else then works.
    bool ready() const { return m_ready; }
    const QString& whyNot() const { return m_whyNot; }
    bool mounted() const { return bool(m_stalling); }

    const QString& folder() const { return m_folder; }
    QString filePath(const QString& name) const { return QDir(m_folder).filePath(name); }
    // Where a file of the share is written without asking the share (it may not answer).
    QString backingPath(const QString& name) const
    {
        return m_stalling ? m_stalling->backingPath(name) : filePath(name);
    }

    void stopAnswering()
    {
        if (m_stalling) {
            m_stalling->stopAnswering();
            return;
        }
        QFile marker(filePath(QStringLiteral("unanswering")));
        EXPECT_TRUE(marker.open(QIODevice::WriteOnly));
    }
    // The readers held by its files, of this mount and of any before it, go on and end.
    void answerAgain()
    {
        if (m_stalling)
            m_stalling->answerAgain();
        for (const int root : m_roots)
            ::unlinkat(root, "unanswering", 0);
    }
    // Mounted: until `calls` calls wait in the share (a reader that reached a file of it waits
    // there); false only after minutes. Listed: at once.
    bool awaitWaitingCalls(int calls) { return !m_stalling || m_stalling->awaitWaitingCalls(calls); }

    // Mounted: as a user frees a share that stopped answering, unmounted lazily (readers it holds
    // stay held, on a mount nobody reaches any more); its folder shows the disk under it again.
    void unmountLazily()
    {
        ASSERT_TRUE(m_stalling) << "a listed share is never mounted";
        m_stalling->unmountLazily();
    }
    // As a user frees a share that stopped answering: unmounted lazily (readers it holds stay
    // held, on a mount nobody reaches any more), and an answering share mounted at the same
    // folder, empty.
    void mountAgain()
    {
        if (m_stalling) {
            m_stalling->mountAgain();
            return;
        }
        // The old tree lives on apart, where its held readers hold it.
        const QString gone = m_folder + QStringLiteral(".gone%1").arg(m_roots.size());
        ASSERT_TRUE(QDir().rename(m_folder, gone));
        ASSERT_TRUE(QDir().mkpath(m_folder));
        ++m_generation;
        list();
        holdRoot();
    }

    // The share shown at `folder` too (made if need be), as a bind mount shows it. While it
    // answers.
    void bindAt(const QString& folder)
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString point = QFileInfo(folder).canonicalFilePath();
        if (m_stalling) {
            ASSERT_EQ(::mount(QFile::encodeName(m_folder).constData(), QFile::encodeName(point).constData(), nullptr,
                              MS_BIND, nullptr),
                      0)
                << std::strerror(errno);
            m_binds.append(point);
        } else {
            m_bound.append(point);
            list();
        }
    }

    static QByteArray escaped(const QByteArray& field) { return MountInfoField::escaped(field); }

private:
    // The system's table and a line for the share, whose mount and device numbers are none of
    // the system's (and new each time it is mounted again).
    void list()
    {
        QFile system(QStringLiteral("/proc/self/mountinfo"));
        EXPECT_TRUE(system.open(QIODevice::ReadOnly));
        QByteArray table = system.readAll();
        if (!table.endsWith('\n'))
            table += '\n';
        QSet<QByteArray> ids;
        QSet<QByteArray> devices;
        for (const QByteArray& line : table.split('\n')) {
            const QByteArrayList fields = line.split(' ');
            if (fields.size() > 2) {
                ids.insert(fields.at(0));
                devices.insert(fields.at(2));
            }
        }
        int id = 40000 + m_generation;
        while (ids.contains(QByteArray::number(id)))
            id += 100;
        int minor = 40000 + m_generation;
        while (devices.contains("0:" + QByteArray::number(minor)))
            minor += 100;
        // Its bind mounts show the same device, each as a mount of its own.
        for (const QString& point : QStringList(m_folder) + m_bound) {
            table += QByteArray::number(id) + " 1 0:" + QByteArray::number(minor) + " / "
                     + escaped(QFile::encodeName(point)) + " rw,nosuid,nodev - fuse.sshfs nas:/photos rw\n";
            ++id;
        }
        QFile out(m_table);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(table);
        out.close();
        FileMounts::setTable(m_table);
    }
    // Each tree's root stays reachable to answer again, and alive as its held readers keep it.
    void holdRoot()
    {
        const int root = ::open(QFile::encodeName(m_folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        EXPECT_GE(root, 0) << std::strerror(errno);
        if (root >= 0)
            m_roots.push_back(root);
    }

    QString m_folder;
    QString m_table;
    std::unique_ptr<StallingShare> m_stalling;
    bool m_ready = false;
    QString m_whyNot;
    int m_generation = 0;
    std::vector<int> m_roots;
    // Folders bound to the share: mounted, or listed.
    QStringList m_binds;
    QStringList m_bound;
};
