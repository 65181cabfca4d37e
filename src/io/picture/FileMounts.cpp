#include "io/picture/FileMounts.h"

#include "io/picture/CachedPathWalk.h"

#include <QFile>
#include <QMutex>
#include <QSet>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Octal escapes ("\040") decoded; anything else kept as it is.
QByteArray unescaped(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool octal = true;
            for (const char d : digits)
                octal = octal && d >= '0' && d <= '7';
            if (octal) {
                out.append(char(digits.toInt(nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

QList<FileMounts::Line> readTable(const QString& path)
{
    QList<FileMounts::Line> lines;
    QFile table(path);
    // A proc file of unknown size: read to its end.
    if (!table.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray& text : table.readAll().split('\n')) {
        // "id parent major:minor root point ...": blanks inside a field are escaped.
        const QList<QByteArray> fields = text.split(' ');
        if (fields.size() < 5)
            continue;
        FileMounts::Line line;
        line.point = unescaped(fields.at(4));
        line.mount = {fields.at(0), fields.at(2), QFile::decodeName(line.point)};
        // "... - type source options": optional fields come before the dash.
        const qsizetype dash = fields.indexOf("-", 5);
        if (dash > 0 && dash + 1 < fields.size())
            line.type = unescaped(fields.at(dash + 1));
        lines.append(line);
    }
    return lines;
}

// Whether `path` is `point` or lies under it.
bool liesUnder(const QByteArray& path, const QByteArray& point)
{
    if (point == "/")
        return path.startsWith('/');
    return path.startsWith(point) && (path.size() == point.size() || path.at(point.size()) == '/');
}


// Never freed: a reader let go of may be looked up while the program's statics are destroyed.
struct Table {
    QMutex mutex;
    QString path;
    // The kernel's table held open: a poll on it says when a mount came or went.
    int watch = -1;
    std::shared_ptr<const QList<FileMounts::Line>> lines;
};

Table& table()
{
    static Table* state = new Table;
    return *state;
}

constexpr char kernelTable[] = "/proc/self/mountinfo";

} // namespace

FileMounts FileMounts::current()
{
    Table& state = table();
    QMutexLocker lock(&state.mutex);
    bool stale = !state.lines || !state.path.isEmpty();
    if (state.path.isEmpty()) {
        if (state.watch < 0) {
            state.watch = ::open(kernelTable, O_RDONLY | O_CLOEXEC);
            stale = true;
        }
        pollfd changed{state.watch, POLLPRI, 0};
        if (state.watch < 0 || (::poll(&changed, 1, 0) > 0 && (changed.revents & (POLLPRI | POLLERR))))
            stale = true;
    }
    if (stale)
        state.lines = std::make_shared<const QList<Line>>(
            readTable(state.path.isEmpty() ? QString::fromLatin1(kernelTable) : state.path));
    FileMounts mounts;
    mounts.m_lines = state.lines;
    mounts.m_named = !state.path.isEmpty();
    return mounts;
}

FileMounts::Mount FileMounts::mountOf(const QString& path) const
{
    if (!m_lines)
        return {};
    const QByteArray resolved = CachedPathWalk::resolve(path, [this](const QByteArray& link) {
        const Line* line = lineOf(link);
        return line && FileMounts::answersForSure(line->type);
    });
    const Line* line = lineOf(resolved);
    return line ? line->mount : Mount{};
}

FileMounts::Mount FileMounts::mountWithId(const QByteArray& id) const
{
    if (!m_lines || id.isEmpty())
        return {};
    for (const Line& line : *m_lines) {
        if (line.mount.id == id)
            return line.mount;
    }
    return {};
}

FileMounts::Mount FileMounts::mountOfLead(const QByteArray& id, const QByteArray& name) const
{
    if (!m_named)
        return mountWithId(id);
    const Line* line = m_lines && name.startsWith('/') ? lineOf(name) : nullptr;
    return line ? line->mount : Mount{};
}

QList<QByteArray> FileMounts::idsShowing(const QList<QByteArray>& devices) const
{
    QList<QByteArray> ids;
    if (!m_lines)
        return ids;
    for (const Line& line : *m_lines) {
        if (devices.contains(line.mount.device))
            ids.append(line.mount.id);
    }
    return ids;
}

const FileMounts::Line* FileMounts::lineOf(const QByteArray& resolved) const
{
    // The deepest mount point over it; of mounts stacked on one point the last listed, on top.
    const Line* best = nullptr;
    for (const Line& line : *m_lines) {
        if (liesUnder(resolved, line.point) && (!best || line.point.size() >= best->point.size()))
            best = &line;
    }
    return best;
}

void FileMounts::setTable(const QString& mountInfoPath)
{
    Table& state = table();
    QMutexLocker lock(&state.mutex);
    state.path = mountInfoPath;
    state.lines.reset();
}

QString FileMounts::unescape(const QByteArray& field)
{
    return QString::fromUtf8(unescaped(field));
}

QByteArray FileMounts::unescapedField(const QByteArray& field)
{
    return unescaped(field);
}

bool FileMounts::answersForSure(const QByteArray& type)
{
    // A link on one of these is read without waiting; the kernel's own are listed for the
    // folders that hold them.
    static const QSet<QByteArray> local{
        "ext2",   "ext3",    "ext4",  "xfs",      "btrfs", "f2fs",    "bcachefs", "jfs",      "reiserfs",
        "nilfs2", "zfs",     "vfat",  "msdos",    "exfat", "ntfs",    "ntfs3",    "hfs",      "hfsplus",
        "udf",    "iso9660", "erofs", "squashfs", "tmpfs", "ramfs",   "overlay",  "devtmpfs", "proc",
        "sysfs",  "devpts",  "cgroup", "cgroup2",
    };
    return local.contains(type);
}
