#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One row of a folder as its listing found it: all the browser shows of it, so that nothing is
// looked up again on the window's thread.
struct FolderEntry {
    QString name;
    bool folder = false;
    // Unknown (-1, 0) for a folder, or for an entry a mount stands on (looking would ask that mount).
    qint64 size = -1;
    // Milliseconds since the epoch.
    qint64 modified = 0;
    // The file system it lies on, "major:minor"; empty where unknown.
    QByteArray device;

    bool operator==(const FolderEntry&) const = default;
};

using FolderEntries = QList<FolderEntry>;
