#include "io/picture/CachedPathWalk.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The most links one name may lead through, as the kernel's own walk allows.
constexpr int maxLinks = 40;

// O_PATH opens nothing on the file system itself; RESOLVE_CACHED refuses (EAGAIN) any step the
// kernel's caches cannot answer, instead of asking the file system. -1 with errno when refused.
int openCached(int folder, const QByteArray& name, bool followLink)
{
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    how.resolve = RESOLVE_CACHED;
    return int(::syscall(SYS_openat2, folder, name.constData(), &how, sizeof how));
}

bool unsupported(int error)
{
    return error == ENOSYS || error == EINVAL || error == E2BIG;
}

// The kernel's own name of what `file` opened, from its caches as well; empty when it has none
// this process can reach.
QByteArray kernelName(int file)
{
    char name[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(file);
    const ssize_t length = ::readlink(link.constData(), name, sizeof name);
    if (length <= 0 || length >= ssize_t(sizeof name) || name[0] != '/')
        return QByteArray();
    return QByteArray(name, length);
}

bool readLink(int link, QByteArray* target)
{
    char text[4096];
    const ssize_t length = ::readlinkat(link, "", text, sizeof text);
    if (length <= 0 || length >= ssize_t(sizeof text))
        return false;
    *target = QByteArray(text, length);
    return true;
}

QByteArrayList partsOf(const QByteArray& path)
{
    QByteArrayList parts;
    for (const QByteArray& part : path.split('/')) {
        if (!part.isEmpty() && part != ".")
            parts.append(part);
    }
    return parts;
}

int openRoot()
{
    return ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

QByteArray CachedPathWalk::resolve(const QString& path, const LinkCheck& mayReadLink)
{
    // The text as given, not cleaned: ".." after a link goes where the kernel takes it.
    QByteArray absolute = QFile::encodeName(path);
    if (!absolute.startsWith('/'))
        absolute = QFile::encodeName(QDir::currentPath()) + '/' + absolute;
    const QByteArray asText = QFile::encodeName(QDir::cleanPath(QFile::decodeName(absolute)));

    // Mostly the kernel walks the whole name from its caches.
    const int whole = openCached(AT_FDCWD, absolute, true);
    if (whole >= 0) {
        const QByteArray name = kernelName(whole);
        ::close(whole);
        if (!name.isEmpty())
            return name;
    } else if (unsupported(errno)) {
        return asText;
    }

    // Else a step at a time, as far as the caches lead, reading the links it may itself.
    QByteArrayList rest = partsOf(absolute);
    int at = openRoot();
    int links = 0;
    while (at >= 0 && !rest.isEmpty()) {
        const QByteArray part = rest.takeFirst();
        const int next = openCached(at, part, true);
        if (next >= 0) {
            ::close(at);
            at = next;
            continue;
        }
        // Reached, but not followed: a link the kernel would read from its file system.
        const int link = openCached(at, part, false);
        if (link < 0)
            break;
        QByteArray target;
        const bool read = ++links <= maxLinks && mayReadLink(kernelName(link)) && readLink(link, &target);
        ::close(link);
        if (!read)
            break;
        rest = partsOf(target) + rest;
        if (target.startsWith('/')) {
            ::close(at);
            at = openRoot();
        }
    }
    if (at < 0)
        return asText;
    const QByteArray reached = kernelName(at);
    ::close(at);
    return reached.isEmpty() ? asText : reached;
}
