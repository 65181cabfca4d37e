#pragma once

// A mount table of the test's (the system's, with lines added or changed) and a folder standing
// for the kernel's block devices, read by FileMounts while this lives: disk images mounted
// through loop devices, their files on shares or disks that are only listed, without any mount
// made.

#include "MountInfoField.h"

#include "io/picture/FileMounts.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

class ListedLoopMounts
{
public:
    // The table and the devices are kept in `folder`.
    explicit ListedLoopMounts(const QString& folder) : m_folder(folder)
    {
        QFile system(QStringLiteral("/proc/self/mountinfo"));
        EXPECT_TRUE(system.open(QIODevice::ReadOnly));
        for (const QByteArray& line : system.readAll().split('\n')) {
            if (line.split(' ').size() > 4)
                m_lines.append(line);
        }
    }
    ~ListedLoopMounts()
    {
        FileMounts::setTable(QString());
        FileMounts::setBlockDevices(QString());
    }
    ListedLoopMounts(const ListedLoopMounts&) = delete;
    ListedLoopMounts& operator=(const ListedLoopMounts&) = delete;

    // A share at `point`; its mount id.
    QByteArray addShare(const QString& point) { return add(point, "fuse.sshfs", "nas:/photos"); }
    // A disk's file system at `point`; its mount id.
    QByteArray addDisk(const QString& point) { return add(point, "ext4", "/dev/sdq1"); }
    // An ext4 image at `point` whose blocks come from `file` through loop device `loop`; its id.
    QByteArray addImage(const QString& point, const QString& file, int loop)
    {
        const QByteArray id = add(point, "ext4", "/dev/loop" + QByteArray::number(loop));
        m_lines.last().replace(" " + deviceOf(id) + " ", " 7:" + QByteArray::number(loop) + " ");
        backBy(loop, file);
        return id;
    }
    // An ext4 file system at `point` on device `mapped` (an encrypted image opened) made of loop
    // device `loop`, whose blocks come from `file`; its id.
    QByteArray addMappedImage(const QString& point, const QString& file, const QByteArray& mapped, int loop)
    {
        const QByteArray id = add(point, "ext4", "/dev/mapper/vault");
        m_lines.last().replace(" " + deviceOf(id) + " ", " " + mapped + " ");
        const QString slave =
            QDir(m_folder).filePath(QStringLiteral("block/%1/slaves/loop%2").arg(QString::fromLatin1(mapped)).arg(loop));
        EXPECT_TRUE(QDir().mkpath(slave));
        QFile number(QDir(slave).filePath(QStringLiteral("dev")));
        EXPECT_TRUE(number.open(QIODevice::WriteOnly));
        number.write("7:" + QByteArray::number(loop) + '\n');
        backBy(loop, file);
        return id;
    }
    // The system's mount of that id made an ext4 image whose blocks come from `file`.
    void makeImage(const QByteArray& id, const QString& file, int loop)
    {
        for (QByteArray& line : m_lines) {
            QByteArrayList fields = line.split(' ');
            if (fields.at(0) != id)
                continue;
            const qsizetype dash = fields.indexOf("-", 5);
            ASSERT_GT(dash, 0);
            fields[2] = "7:" + QByteArray::number(loop);
            fields[dash + 1] = "ext4";
            fields[dash + 2] = "/dev/loop" + QByteArray::number(loop);
            line = fields.join(' ');
        }
        backBy(loop, file);
    }
    QByteArray deviceOf(const QByteArray& id) const
    {
        for (const QByteArray& line : m_lines) {
            const QByteArrayList fields = line.split(' ');
            if (fields.at(0) == id)
                return fields.at(2);
        }
        return QByteArray();
    }

    // FileMounts reads these from now on.
    void list()
    {
        const QString table = QDir(m_folder).filePath(QStringLiteral("mountinfo"));
        QFile out(table);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(m_lines.join('\n') + '\n');
        out.close();
        FileMounts::setTable(table);
        FileMounts::setBlockDevices(QDir(m_folder).filePath(QStringLiteral("block")));
    }

private:
    QByteArray add(const QString& point, const QByteArray& type, const QByteArray& source)
    {
        QSet<QByteArray> ids;
        for (const QByteArray& line : std::as_const(m_lines))
            ids.insert(line.split(' ').at(0));
        int number = 50000;
        while (ids.contains(QByteArray::number(number)))
            ++number;
        const QByteArray id = QByteArray::number(number);
        m_lines.append(id + " 1 0:" + id + " / " + MountInfoField::escaped(QFile::encodeName(point)) + " rw - " + type
                       + ' ' + source + " rw");
        return id;
    }
    // As the kernel says it: the file's name and a new line.
    void backBy(int loop, const QString& file)
    {
        const QString folder =
            QDir(m_folder).filePath(QStringLiteral("block/7:%1/loop").arg(loop));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile backing(QDir(folder).filePath(QStringLiteral("backing_file")));
        ASSERT_TRUE(backing.open(QIODevice::WriteOnly));
        backing.write(QFile::encodeName(file) + '\n');
    }

    QString m_folder;
    QByteArrayList m_lines;
};
