/*
 * Holds the mount a read waits on behind a mutex, so any thread may read or move it.
 */
#include "io/picture/ReadPlace.h"

ReadPlace::ReadPlace(const QString& path)
{
    if (!path.isEmpty())
        m_mount = FileMounts::current().mountOf(path);
}

FileMounts::Mount ReadPlace::mount() const
{
    std::lock_guard lock(m_mutex);
    return m_mount;
}

void ReadPlace::moveTo(const FileMounts::Mount& mount)
{
    std::lock_guard lock(m_mutex);
    m_mount = mount;
}
