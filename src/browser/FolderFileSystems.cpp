#include "browser/FolderFileSystems.h"

#include "io/picture/FileMounts.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QThread>
#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The most links one name may lead through, as the kernel's own walk allows.
constexpr int maxLinks = 40;
// What the walks of a folder's links may take in all, a link, when the folder's links are walked
// within a bound: most links take one step from their folder.
constexpr int stepsPerLink = 16;

std::atomic<quint64> s_linksWalkedOnMainThread{0};
std::atomic<quint64> s_stepsWalkedOnMainThread{0};

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd& operator=(Fd&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

// O_PATH opens nothing on the file system itself; RESOLVE_CACHED refuses (EAGAIN) any step the
// kernel's caches cannot answer, instead of asking the file system.
Fd openCached(int folder, const QByteArray& name, bool followLink)
{
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    how.resolve = RESOLVE_CACHED;
    return Fd(int(::syscall(SYS_openat2, folder, name.constData(), &how, sizeof how)));
}

bool unsupported(int error)
{
    return error == ENOSYS || error == EINVAL || error == E2BIG;
}

// What the kernel keeps about an open file, in its own words: asks no file system.
QByteArray procText(const QByteArray& path)
{
    QByteArray text;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char chunk[1024];
    ssize_t got = 0;
    while ((got = ::read(fd, chunk, sizeof chunk)) > 0)
        text.append(chunk, got);
    ::close(fd);
    return text;
}

QByteArray mountIdOf(const Fd& file)
{
    const QByteArray info = procText("/proc/self/fdinfo/" + QByteArray::number(file.get()));
    for (const QByteArray& line : info.split('\n')) {
        if (line.startsWith("mnt_id:"))
            return line.mid(7).trimmed();
    }
    return QByteArray();
}

QByteArray kernelName(const Fd& file)
{
    char name[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(file.get());
    const ssize_t length = ::readlink(link.constData(), name, sizeof name);
    if (length <= 0 || length >= ssize_t(sizeof name) || name[0] != '/')
        return QByteArray();
    return QByteArray(name, length);
}

// The target of the link `file` (opened with O_PATH | O_NOFOLLOW); false when it is no link.
bool linkTarget(const Fd& file, QByteArray* target)
{
    char text[4096];
    const ssize_t length = ::readlinkat(file.get(), "", text, sizeof text);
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

Fd openRoot()
{
    return Fd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

QByteArray parentOf(const QByteArray& point)
{
    const qsizetype slash = point.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : point.left(slash);
}

bool liesUnder(const QByteArray& path, const QByteArray& point)
{
    if (point == "/")
        return path.startsWith('/');
    return path.startsWith(point) && (path.size() == point.size() || path.at(point.size()) == '/');
}

} // namespace

struct FolderFileSystems::Walk {
    // The whole path was walked: `end` is what it names.
    bool whole = false;
    // The walk ran out of steps: where the rest leads is not known.
    bool cut = false;
    int steps = 0;
    // The mounts of every folder the walk stood in, of where it ended, and of the file system
    // the step it did not take would have asked.
    QSet<QByteArray> passed;
    Fd end;
    QByteArray endMount;
};

FolderFileSystems FolderFileSystems::current()
{
    FolderFileSystems mounts;
    mounts.m_files = FileMounts::current();
    // "id parent major:minor root point ... - type source options"
    for (const QByteArray& text : procText("/proc/self/mountinfo").split('\n')) {
        const QList<QByteArray> fields = text.split(' ');
        const qsizetype dash = fields.indexOf("-", 5);
        if (fields.size() < 5 || dash < 0 || dash + 1 >= fields.size())
            continue;
        mounts.m_mounts.insert(fields.at(0), Mount{FileMounts::unescapedField(fields.at(4)), FileMounts::unescapedField(fields.at(dash + 1))});
    }
    return mounts;
}

bool FolderFileSystems::answers(const QByteArray& mountId) const
{
    const auto mount = m_mounts.constFind(mountId);
    // Both tables must say so: a mount the program's table does not know (made since) may not answer.
    return mount != m_mounts.cend() && FileMounts::answersForSure(mount->type)
           && m_files.answersForSure(m_files.mountWithId(mountId));
}

QSet<QByteArray> FolderFileSystems::doubtful(const QSet<QByteArray>& mounts) const
{
    QSet<QByteArray> out;
    for (const QByteArray& mount : mounts) {
        if (!answers(mount))
            out.insert(mount);
    }
    return out;
}

FolderFileSystems::Walk FolderFileSystems::walk(const QString& path, int steps) const
{
    Walk walk;
    QByteArray absolute = QFile::encodeName(path);
    if (!absolute.startsWith('/'))
        absolute = QFile::encodeName(QDir::currentPath()) + '/' + absolute;
    walk.end = openRoot();
    if (!walk.end.valid())
        return walk;
    walk.passed.insert(mountIdOf(walk.end));
    walkOn(walk, partsOf(absolute), absolute, steps);
    return walk;
}

FolderFileSystems::Walk FolderFileSystems::walkIn(const Walk& folder, const QByteArray& folderName,
                                                  const QByteArray& name, int steps) const
{
    Walk walk;
    walk.end = Fd(::fcntl(folder.end.get(), F_DUPFD_CLOEXEC, 0));
    if (!walk.end.valid())
        return walk;
    walkOn(walk, {name}, folderName + (folderName == "/" ? "" : "/") + name, steps);
    return walk;
}

void FolderFileSystems::walkOn(Walk& walk, QByteArrayList rest, const QByteArray& absolute, int steps) const
{
    Fd at = std::move(walk.end);
    int links = 0;
    enum class Link { None, Taken, TooMany };
    // Takes the link `link` (on an answering file system) from the folder `at` stands in.
    const auto follow = [&](const Fd& link) {
        QByteArray target;
        if (!linkTarget(link, &target))
            return Link::None;
        if (++links > maxLinks)
            return Link::TooMany;
        rest = partsOf(target) + rest;
        if (target.startsWith('/'))
            at = openRoot();
        return at.valid() ? Link::Taken : Link::TooMany;
    };
    const bool counted = onMainThread();
    while (!rest.isEmpty()) {
        if (--steps < 0) {
            walk.cut = true;
            return;
        }
        const QByteArray part = rest.takeFirst();
        ++walk.steps;
        if (counted)
            ++s_stepsWalkedOnMainThread;
        Fd next = openCached(at.get(), part, true);
        if (next.valid()) {
            at = std::move(next);
            walk.passed.insert(mountIdOf(at));
            continue;
        }
        if (unsupported(errno)) {
            // No walk from the caches (before Linux 5.12): the mount the name's text lies under.
            const QByteArray clean = QFile::encodeName(QDir::cleanPath(QFile::decodeName(absolute)));
            QByteArray best;
            for (auto mount = m_mounts.cbegin(); mount != m_mounts.cend(); ++mount) {
                if (liesUnder(clean, mount->point)
                    && (best.isEmpty() || mount->point.size() >= m_mounts.value(best).point.size()))
                    best = mount.key();
            }
            walk.passed.insert(best);
            return;
        }
        // Too many links: the kernel's own look gives up there too, from the same caches.
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)
            return;
        // Reached from the caches, not followed: a link whose target the kernel would read from
        // its file system, or a mount's root that its file system would look at first.
        Fd reached = openCached(at.get(), part, false);
        if (reached.valid()) {
            const QByteArray mount = mountIdOf(reached);
            walk.passed.insert(mount);
            if (!answers(mount))
                return;
            const Link link = follow(reached);
            if (link == Link::TooMany)
                return;
            if (link == Link::Taken)
                continue;
            next = Fd(::openat(at.get(), part.constData(), O_PATH | O_CLOEXEC));
            if (!next.valid())
                return;
            at = std::move(next);
            walk.passed.insert(mountIdOf(at));
            continue;
        }
        // Not in the caches: the folder's file system looks the name up. A mount point is always
        // in them, but its root may not be.
        const QByteArray folderMount = mountIdOf(at);
        if (!answers(folderMount))
            return;
        const QByteArray folder = kernelName(at);
        const QByteArray name = folder + (folder == "/" ? "" : "/") + part;
        for (auto mount = m_mounts.cbegin(); mount != m_mounts.cend(); ++mount) {
            if (mount->point == name && !answers(mount.key())) {
                walk.passed.insert(mount.key());
                return;
            }
        }
        next = Fd(::openat(at.get(), part.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid())
            return;
        const Link link = follow(next);
        if (link == Link::TooMany)
            return;
        if (link == Link::Taken)
            continue;
        at = std::move(next);
        walk.passed.insert(mountIdOf(at));
    }
    walk.whole = true;
    walk.endMount = mountIdOf(at);
    walk.end = std::move(at);
}

bool FolderFileSystems::mayLook(const QString& path) const
{
    const Walk walked = walk(path);
    return !walked.cut && doubtful(walked.passed).isEmpty();
}

QSet<QByteArray> FolderFileSystems::listingAsks(const QString& folder) const
{
    return listing(folder, -1).asks;
}

QString FolderFileSystems::pointOf(const QByteArray& mountId) const
{
    const auto mount = m_mounts.constFind(mountId);
    return mount == m_mounts.cend() ? QString() : QFile::decodeName(mount->point);
}

quint64 FolderFileSystems::linksWalkedOnMainThread()
{
    return s_linksWalkedOnMainThread.load();
}

quint64 FolderFileSystems::stepsWalkedOnMainThread()
{
    return s_stepsWalkedOnMainThread.load();
}

FolderFileSystems::Listing FolderFileSystems::listing(const QString& folder, int links) const
{
    Listing out;
    Walk walked = walk(folder);
    QSet<QByteArray> asked = walked.passed;
    out.pathAnswers = walked.whole && doubtful(asked).isEmpty();
    if (!walked.whole || !answers(walked.endMount)) {
        out.asks = doubtful(asked);
        out.whole = !walked.cut;
        return out;
    }
    // The folder's own file system answers: what lies in it is looked at here without waiting.
    const QByteArray name = kernelName(walked.end);
    for (auto mount = m_mounts.cbegin(); mount != m_mounts.cend(); ++mount) {
        if (mount->point != name && parentOf(mount->point) == name)
            asked.insert(mount.key());
    }
    const int listed = ::openat(walked.end.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        out.asks = doubtful(asked);
        return out;
    }
    const bool counted = onMainThread();
    int walkedLinks = 0;
    // Within a bound of links, their walks share one of steps too.
    int steps = links >= 0 ? links * stepsPerLink : -1;
    while (const dirent* entry = ::readdir(entries)) {
        bool link = entry->d_type == DT_LNK;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status {};
            link = ::fstatat(::dirfd(entries), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
                   && S_ISLNK(status.st_mode);
        }
        if (!link)
            continue;
        if ((links >= 0 && walkedLinks >= links) || steps == 0) {
            out.whole = false;
            break;
        }
        ++walkedLinks;
        if (counted)
            ++s_linksWalkedOnMainThread;
        const int allowed = steps < 0 ? maxSteps : std::min(steps, maxSteps);
        // A link's target is read from the folder it lies in.
        Walk target = walkIn(walked, name, QByteArray(entry->d_name), allowed);
        if (steps > 0)
            steps -= std::min(steps, target.steps);
        asked += target.passed;
        if (target.cut) {
            out.whole = false;
            break;
        }
    }
    ::closedir(entries);
    out.asks = doubtful(asked);
    return out;
}
