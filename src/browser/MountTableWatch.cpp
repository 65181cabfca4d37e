/*
 * Keeps /proc/self/mountinfo open for the watch's lifetime, closing it only if opened.
 */
#include "browser/MountTableWatch.h"

#include <fcntl.h>
#include <unistd.h>

MountTableWatch::MountTableWatch()
    : m_table(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC))
{
}

MountTableWatch::~MountTableWatch()
{
    if (m_table >= 0)
        ::close(m_table);
}
