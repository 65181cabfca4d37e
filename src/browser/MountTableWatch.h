#pragma once

// Tells whether a mount came or went since it last told: the kernel's mount table held open and
// polled, which asks no file system. Each watch has its own view of the table's changes.
class MountTableWatch
{
public:
    MountTableWatch();
    ~MountTableWatch();
    MountTableWatch(const MountTableWatch&) = delete;
    MountTableWatch& operator=(const MountTableWatch&) = delete;

    // Whether the table changed since the last call (or since the watch was made).
    bool changed();
    // The table held open: readable as "exceptional" whenever a mount came or went.
    int descriptor() const { return m_table; }

private:
    int m_table = -1;
};
