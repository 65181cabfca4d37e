#pragma once

// The kernel's mount table held open: its descriptor reads as "exceptional" (POLLPRI) whenever a
// mount came or went, which asks no file system. Each watch has its own view of the table's
// changes.
class MountTableWatch
{
public:
    MountTableWatch();
    ~MountTableWatch();
    MountTableWatch(const MountTableWatch&) = delete;
    MountTableWatch& operator=(const MountTableWatch&) = delete;

    // -1 where the table cannot be read.
    int descriptor() const { return m_table; }

private:
    int m_table = -1;
};
