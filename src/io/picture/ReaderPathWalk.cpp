#include "io/picture/ReaderPathWalk.h"

#include <QByteArrayList>
#include <QFile>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// As many links as the kernel's own walk follows for one name.
constexpr int linksAtMost = 40;

// One step from the kernel's caches alone (links followed as they are cached); -1 where the
// step would ask the file system, or where the kernel cannot walk so.
int cachedStep(int folder, const QByteArray& name)
{
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_CACHED;
    return int(::syscall(SYS_openat2, folder, name.constData(), &how, sizeof how));
}

// The id of the mount `file` lies in, from the kernel's table of this process's files: no file
// system is asked. Empty when it cannot be had.
QByteArray mountIdOf(int file)
{
    QFile info(QStringLiteral("/proc/self/fdinfo/%1").arg(file));
    if (!info.open(QIODevice::ReadOnly))
        return QByteArray();
    for (const QByteArray& line : info.readAll().split('\n')) {
        if (line.startsWith("mnt_id:"))
            return line.mid(7).trimmed();
    }
    return QByteArray();
}

// The kernel's name of what `file` opened, from its caches.
QByteArray nameOf(int file)
{
    char name[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(file);
    const ssize_t length = ::readlink(link.constData(), name, sizeof name);
    return length > 0 && length < ssize_t(sizeof name) ? QByteArray(name, length) : QByteArray();
}

QByteArrayList stepsOf(const QByteArray& path)
{
    QByteArrayList steps;
    for (const QByteArray& step : path.split('/')) {
        if (!step.isEmpty() && step != ".")
            steps.append(step);
    }
    return steps;
}

int openFolder(const char* path)
{
    return ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

bool ReaderPathWalk::walk(const QString& path, const QList<QByteArray>& held, const Lead& lead)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return true;
    int at = openFolder(name.startsWith('/') ? "/" : ".");
    if (at < 0)
        return true;
    QByteArray told;
    // Before a step that asks the file system `file` lies on.
    const auto mayAsk = [&](int file) {
        const QByteArray id = mountIdOf(file);
        if (id.isEmpty())
            return true;
        if (id != told) {
            told = id;
            if (lead)
                lead(id, nameOf(file));
        }
        return !held.contains(id);
    };
    QByteArrayList rest = stepsOf(name);
    int links = 0;
    bool free = true;
    while (!rest.isEmpty()) {
        const QByteArray step = rest.takeFirst();
        int next = cachedStep(at, step);
        if (next >= 0) {
            ::close(at);
            at = next;
            continue;
        }
        // A look-up in `at`'s file system; a link found there lies on it too.
        free = mayAsk(at);
        if (!free)
            break;
        next = ::openat(at, step.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            break;
        QByteArray target(4096, '\0');
        const ssize_t length = ::readlinkat(next, "", target.data(), size_t(target.size()));
        if (length < 0) {
            ::close(at);
            at = next;
            continue;
        }
        ::close(next);
        if (length >= target.size() || ++links > linksAtMost)
            break;
        target.truncate(length);
        rest = stepsOf(target) + rest;
        if (target.startsWith('/')) {
            ::close(at);
            at = openFolder("/");
            if (at < 0)
                return true;
        }
    }
    // The file itself (or the folder the walk could not pass), opened next.
    if (free)
        free = mayAsk(at);
    ::close(at);
    return free;
}
