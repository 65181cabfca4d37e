#include "browser/MountTableWatch.h"

#include <fcntl.h>
#include <poll.h>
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

bool MountTableWatch::changed()
{
    if (m_table < 0)
        return false;
    pollfd table{m_table, POLLPRI, 0};
    return ::poll(&table, 1, 0) > 0 && (table.revents & (POLLPRI | POLLERR)) != 0;
}
