#pragma once

#include <QByteArray>
#include <QString>

// Where a file's name leads (links followed, mounts crossed, as the kernel walks it), found from
// what the kernel already holds in its caches alone: a step the caches cannot answer would ask
// the file system of the folder it is taken in, which, on a share whose server went away, never
// answers. So the walk goes as deep as the caches take it and stops there; the file system that
// step would have asked is the one the stopped part lies on, and any reader of the file would
// ask it first too. Any thread; never waits on a file system.
class CachedPathWalk
{
public:
    // The absolute path, as the kernel names it, of the deepest part of `path` (made absolute)
    // that the caches lead to: the whole file when they hold every step, else a folder on its
    // way. Where the kernel cannot walk from its caches alone (before Linux 5.12), the path's own
    // text, made absolute and clean.
    static QByteArray resolve(const QString& path);
};
