#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Where a file's name leads (links followed, mounts crossed, as the kernel walks it), found from
// what the kernel already holds in its caches: a step the caches cannot answer would ask the file
// system of the folder it is taken in, which, on a share whose server went away, never answers.
// So the walk goes as deep as the caches take it and stops there; the file system that step would
// have asked is the one the stopped part lies on, and any reader of the file would ask it first
// too. The one step taken outside the caches is the reading of a link the kernel will not follow
// from them alone (a link whose access time is due, one of an overlay), and only where the caller
// says the link's own file system answers for sure. Any thread.
class CachedPathWalk
{
public:
    // Whether the link whose absolute path (as the kernel names it) is given may be read.
    using LinkCheck = std::function<bool(const QByteArray& link)>;

    // The absolute path, as the kernel names it, of the deepest part of `path` (made absolute)
    // the walk reaches: the whole file when it reaches it, else a folder on its way. Where the
    // kernel cannot walk from its caches alone (before Linux 5.12), the path's own text, made
    // absolute and clean.
    static QByteArray resolve(const QString& path, const LinkCheck& mayReadLink);
};
