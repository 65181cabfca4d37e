#pragma once

#include "browser/FolderEntry.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// A folder to list and keep watching, shared between the window's thread, which asked, and the
// listing thread of the file system that holds it. The listing thread hands what it finds to
// `deliver` on the window's thread; once `cancelled`, nothing more is delivered and the thread lets
// go of the folder.
struct ListingRequest : std::enable_shared_from_this<ListingRequest> {
    enum class Event {
        // Entries found by the first listing, more to come.
        Found,
        // The first listing is whole.
        Listed,
        // The folder listed again after a change: `entries` is all it holds now.
        Changed,
        // The folder cannot be listed, or is gone since (`error`: ENOENT where removed or renamed).
        Failed,
        // Another folder stands at the path now (the one listed was renamed away or covered).
        Replaced,
    };

    QString folder;
    // Lower-case suffixes of the files listed ("jpg"); folders are always listed.
    QSet<QString> suffixes;
    // Paths at which the table showed a mount when asked: never looked at from this file system.
    QSet<QString> mountPoints;
    // Where the holding mount stands, and the device it shows; empty for a listing that walks the
    // whole path itself (a path through links).
    QString mountPoint;
    QByteArray mountDevice;

    std::atomic<bool> cancelled{false};
    // Window's thread only.
    std::function<void(Event, const FolderEntries& entries, int error)> deliver;
};
