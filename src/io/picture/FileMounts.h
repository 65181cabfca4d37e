#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// The system's mounts, from the kernel's mount table, and the one a file lies on: the mount
// under which the kernel's walk of its name leads (links followed, bind mounts as they stand),
// taken only as far as the kernel's caches lead it (see CachedPathWalk), so that finding it never
// waits on a mount that stopped answering.
class FileMounts
{
public:
    struct Mount {
        // The kernel's numbers for the mount and for the device (file system) it shows:
        // a mount made again has new ones, a bind mount of the same file system the same device.
        // A file system whose blocks come from a file (a disk image through a loop device) keeps
        // its own: the kernel names the file only as text, which proves nothing of where it lies
        // (a share unmounted lazily leaves "/disk.img"), so a reader held in the image holds the
        // image alone.
        QByteArray id;
        QByteArray device;
        QString point;
    };

    // The table as it stands: read again once the kernel says it changed (tests may name
    // another; see setTable).
    static FileMounts current();
    // The mount `path` lies on; with no table, one with nothing known.
    Mount mountOf(const QString& path) const;
    // The mount of that id; one with nothing known once it has left the table.
    Mount mountWithId(const QByteArray& id) const;
    // The mount a process's walk found itself on: the kernel's id of it, and the kernel's name of
    // the folder or file reached. By the id in the kernel's table; in a table named instead (see
    // setTable), which stands for the kernel's, where the name leads.
    Mount mountOfLead(const QByteArray& id, const QByteArray& name) const;
    // The ids of the mounts that show one of `devices` (a bind mount is a mount of its own).
    QList<QByteArray> idsShowing(const QList<QByteArray>& devices) const;
    // Whether a look at that mount never waits on a server or a program gone away: its type
    // answers, and its blocks come from no file (whose file system may be a share's).
    bool answersForSure(const Mount& mount) const;

    // The mountinfo file read (tests: a stand-in share), read again at each call; empty puts the
    // kernel's back.
    static void setTable(const QString& mountInfoPath);
    // The mountinfo file read: the kernel's, or the one named.
    static QString tablePath();
    // The folder read for the kernel's block devices by number ("7:0/loop/backing_file"), as
    // /sys/dev/block is, read again at each call while a table is named (tests: a loop device
    // and its file); empty puts the kernel's back.
    static void setBlockDevices(const QString& folder);
    // A mountinfo field with its octal escapes ("\040" for a blank) decoded.
    static QString unescape(const QByteArray& field);
    static QByteArray unescapedField(const QByteArray& field);
    // Whether a file system of this type (a mountinfo type) may answer from this machine alone (a
    // disk, memory, the kernel's own): never one made of other file systems named only as text
    // (an overlay). A disk's type still answers only where its blocks come from no file (see
    // answersForSure(Mount)).
    static bool answersForSure(const QByteArray& type);

    struct Line {
        Mount mount;
        QByteArray point;
        QByteArray type;
        QByteArray source;
        // Its blocks come from a file (a loop device, or a device made of one).
        bool fromFile = false;
    };

private:
    const Line* lineOf(const QByteArray& resolved) const;
    const Line* lineWithId(const QByteArray& id) const;
    bool answers(const Line& line) const;

    std::shared_ptr<const QList<Line>> m_lines;
    bool m_named = false;
};
