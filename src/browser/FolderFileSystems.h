#pragma once

#include "io/picture/FileMounts.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QSet>
#include <QString>

// Which file systems a look at a path, or a listing of a folder, asks, found without asking any
// file system that may not answer (a share whose server went away). Mounts are told apart by the
// kernel's mount ids: a share mounted again at the same folder is another one.
//
// A path is walked a step at a time, as far as the kernel's caches lead and, beyond them, only
// through folders whose file system answers from this machine (a disk, memory); a step that
// would ask another stops the walk there. A listing (the toolkit's file model lists so) opens the
// folder and then looks at every entry, following links: it asks the folder's file system, the
// roots of the mounts directly in it, and wherever the links in it lead. A file system whose
// blocks come from a file (a disk image) asks wherever the file lies, which the kernel names only
// as text: it may not answer, and is named by itself.
class FolderFileSystems
{
public:
    // The system's mount table as it stands now.
    static FolderFileSystems current();

    // The mounts that may not answer which a listing of `folder` asks.
    QSet<QByteArray> listingAsks(const QString& folder) const;
    struct Listing {
        // The mounts that may not answer which the listing asks, as far as they were found.
        QSet<QByteArray> asks;
        // A look at the folder itself (each folder of its path) asks only file systems that answer.
        bool pathAnswers = false;
        // Every link in the folder was walked: `asks` is all of them.
        bool whole = true;
    };
    // As listingAsks, walking at most `links` of the folder's links (a folder of thousands of
    // links, each walked a step at a time, would hold the caller for seconds), and a few steps
    // each in all (a link may name a path of thousands). A walk that ran out leaves it not whole.
    Listing listing(const QString& folder, int links) const;
    // Where the mount of that id is mounted; empty once it left the table.
    QString pointOf(const QByteArray& mountId) const;
    // How many links listings walked on the application's main thread, all told (tests count).
    static quint64 linksWalkedOnMainThread();
    // How many steps (names taken, each a look at the kernel's caches) walks took there.
    static quint64 stepsWalkedOnMainThread();
    // Whether a look at `path` (its links followed) asks only file systems that answer.
    bool mayLook(const QString& path) const;

private:
    struct Mount {
        QByteArray point;
        QByteArray type;
    };

    // The most names one walk takes: a path and its links are a few dozen, where a link's text may
    // name thousands (a link to its own folder, named over and over).
    static constexpr int maxSteps = 256;

    struct Walk;
    // A walk that runs out of `steps` stops there (cut short).
    Walk walk(const QString& path, int steps = maxSteps) const;
    // A name in the folder a walk ended in, from there.
    Walk walkIn(const Walk& folder, const QByteArray& folderName, const QByteArray& name, int steps) const;
    void walkOn(Walk& walk, QByteArrayList rest, const QByteArray& absolute, int steps) const;
    bool answers(const QByteArray& mountId) const;
    // The doubtful mounts among `mounts`.
    QSet<QByteArray> doubtful(const QSet<QByteArray>& mounts) const;

    QHash<QByteArray, Mount> m_mounts;
    // Which file systems have their blocks from files (disk images mounted through loop devices).
    FileMounts m_files;
};
