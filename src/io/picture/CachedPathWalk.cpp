#include "io/picture/CachedPathWalk.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

enum class Walk { Led, Stopped, Unsupported };

// O_PATH opens nothing on the file system itself; RESOLVE_CACHED refuses (EAGAIN) any step the
// dentry cache cannot answer, instead of asking the file system.
Walk walkCached(const QByteArray& path, QByteArray* resolved)
{
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_CACHED;
    const long file = ::syscall(SYS_openat2, AT_FDCWD, path.constData(), &how, sizeof how);
    if (file < 0)
        return errno == ENOSYS || errno == EINVAL || errno == E2BIG ? Walk::Unsupported : Walk::Stopped;
    // The kernel's own name of what it opened, from its cache as well.
    char name[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(qint64(file));
    const ssize_t length = ::readlink(link.constData(), name, sizeof name);
    ::close(int(file));
    if (length <= 0 || length >= ssize_t(sizeof name) || name[0] != '/')
        return Walk::Stopped;
    *resolved = QByteArray(name, length);
    return Walk::Led;
}

// `path` without its last component ("/" stays).
QByteArray parentOf(const QByteArray& path)
{
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == '/')
        --end;
    const qsizetype slash = path.lastIndexOf('/', end - 1);
    return slash <= 0 ? QByteArrayLiteral("/") : path.left(slash);
}

} // namespace

QByteArray CachedPathWalk::resolve(const QString& path)
{
    // The text as given, not cleaned: ".." after a link goes where the kernel takes it.
    QByteArray absolute = QFile::encodeName(path);
    if (!absolute.startsWith('/'))
        absolute = QFile::encodeName(QDir::currentPath()) + '/' + absolute;
    for (QByteArray part = absolute;; part = parentOf(part)) {
        QByteArray resolved;
        const Walk walk = walkCached(part, &resolved);
        if (walk == Walk::Led)
            return resolved;
        if (walk == Walk::Unsupported || part == "/")
            break;
    }
    return QFile::encodeName(QDir::cleanPath(QFile::decodeName(absolute)));
}
