#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

// The mounts a folder's path passes through, read from the kernel's mount table alone: which mount
// holds a folder, and which mounts stand at or above it. Nothing here looks at a file system: a
// table read is the kernel's answer, whatever its shares do.
class FolderMounts
{
public:
    struct Mount {
        QByteArray id;
        QByteArray parent;
        // The device it shows, "major:minor" as the table gives it.
        QByteArray device;
        QString point;
        QByteArray type;
    };

    // The kernel's table as it stands now (or the one tests name, see FileMounts::setTable).
    static FolderMounts current();
    static FolderMounts fromText(const QByteArray& table);

    // The mounts the kernel's walk of `folder` (a clean absolute path, no links) passes, from the
    // root mount to the one that holds the folder, stacked mounts each in turn.
    QList<Mount> chainOf(const QString& folder) const;
    // The mount that holds it: the last of its chain; empty where the table was not read.
    Mount holderOf(const QString& folder) const;
    // Whether a mount stands at `path` itself, the one holding its folder aside.
    bool isMountPoint(const QString& path) const;
    bool contains(const QByteArray& id) const;
    // Every folder a mount stands at.
    QSet<QString> points() const;
    bool isEmpty() const { return m_mounts.isEmpty(); }

private:
    QList<Mount> m_mounts;
};
