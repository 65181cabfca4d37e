#pragma once

#include "io/picture/FileMounts.h"

#include <QString>

#include <mutex>

// The file system a read of a file may wait on, as the read goes: the mount the file's path led
// to when the read began, then each one the reader says its own walk of the path steps onto
// (the folder a look-up asks, a link it reads, at last the file it opens). A reader let go of is
// held against the last of them, never against what the path leads to later: a share unmounted
// lazily meanwhile leaves its path leading to the disk under it. Any thread.
class ReadPlace
{
public:
    // Where `path` leads now, found without waiting (see FileMounts); none for no path.
    explicit ReadPlace(const QString& path = QString());

    FileMounts::Mount mount() const;
    void moveTo(const FileMounts::Mount& mount);

private:
    mutable std::mutex m_mutex;
    FileMounts::Mount m_mount;
};
