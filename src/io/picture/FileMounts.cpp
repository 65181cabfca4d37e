#include "io/picture/FileMounts.h"

#include "io/picture/CachedPathWalk.h"

#include <QFile>
#include <QMutex>
#include <QSet>

#include <utility>

#include <dirent.h>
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
        if (dash > 0 && dash + 2 < fields.size())
            line.source = unescaped(fields.at(dash + 2));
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

// The line of the deepest mount point over `path`; of mounts stacked on one point the last
// listed, on top.
qsizetype deepestOver(const QList<FileMounts::Line>& lines, const QByteArray& path)
{
    qsizetype best = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (liesUnder(path, lines.at(i).point) && (best < 0 || lines.at(i).point.size() >= lines.at(best).point.size()))
            best = i;
    }
    return best;
}

// What the kernel says in a file of its own (sysfs answers from memory, never from a share).
QByteArray kernelText(const QByteArray& path)
{
    QByteArray text;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, chunk, sizeof chunk)) > 0)
        text.append(chunk, got);
    ::close(fd);
    return text;
}

// The file a loop device's blocks come from, as the kernel names it; empty for a device whose
// blocks are no file's. A partition of a loop device is a device of its own, whose parent holds
// the file; a device made of others (an encrypted image opened, a volume group on one) has its
// blocks from theirs.
QByteArray backingFile(const QByteArray& devices, const QByteArray& device, int depth = 0)
{
    for (const QByteArray& folder : {devices + '/' + device, devices + '/' + device + "/.."}) {
        QByteArray file = kernelText(folder + "/loop/backing_file");
        if (file.endsWith('\n'))
            file.chop(1);
        if (file.startsWith('/'))
            return file;
        if (depth >= 8)
            continue;
        DIR* slaves = ::opendir((folder + "/slaves").constData());
        if (!slaves)
            continue;
        QByteArray found;
        while (const dirent* entry = ::readdir(slaves)) {
            if (entry->d_name[0] == '.')
                continue;
            const QByteArray slave = kernelText(folder + "/slaves/" + entry->d_name + "/dev").trimmed();
            if (!slave.isEmpty())
                found = backingFile(devices, slave, depth + 1);
            if (!found.isEmpty())
                break;
        }
        ::closedir(slaves);
        if (!found.isEmpty())
            return found;
    }
    return QByteArray();
}

// Marks each file system whose blocks come from a file. Where the file lies is not looked for:
// the kernel gives only its name, which a share unmounted lazily leaves as if on the root file
// system, and a look at the file, or the loop device's own status, would ask the file's file
// system, which may not answer.
void markFileBacked(QList<FileMounts::Line>& lines, const QByteArray& devices)
{
    for (FileMounts::Line& line : lines) {
        // Only a block device's file system may have its blocks from a file.
        if (line.source.startsWith("/dev/") || line.mount.device.startsWith("7:"))
            line.fromFile = !backingFile(devices, line.mount.device).isEmpty();
    }
}

// Never freed: a reader let go of may be looked up while the program's statics are destroyed.
struct Table {
    QMutex mutex;
    QString path;
    QString devices;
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
constexpr char kernelDevices[] = "/sys/dev/block";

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
    if (stale) {
        QList<Line> lines = readTable(state.path.isEmpty() ? QString::fromLatin1(kernelTable) : state.path);
        markFileBacked(lines, state.devices.isEmpty() ? QByteArray(kernelDevices) : QFile::encodeName(state.devices));
        state.lines = std::make_shared<const QList<Line>>(std::move(lines));
    }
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
        return line && answers(*line);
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

bool FileMounts::answersForSure(const Mount& mount) const
{
    const Line* line = lineWithId(mount.id);
    return line && answers(*line);
}

bool FileMounts::answers(const Line& line) const
{
    return answersForSure(line.type) && !line.fromFile;
}

const FileMounts::Line* FileMounts::lineOf(const QByteArray& resolved) const
{
    const qsizetype best = deepestOver(*m_lines, resolved);
    return best < 0 ? nullptr : &m_lines->at(best);
}

const FileMounts::Line* FileMounts::lineWithId(const QByteArray& id) const
{
    if (!m_lines || id.isEmpty())
        return nullptr;
    for (const Line& line : *m_lines) {
        if (line.mount.id == id)
            return &line;
    }
    return nullptr;
}

QString FileMounts::tablePath()
{
    Table& state = table();
    QMutexLocker lock(&state.mutex);
    return state.path.isEmpty() ? QString::fromLatin1(kernelTable) : state.path;
}

void FileMounts::setTable(const QString& mountInfoPath)
{
    Table& state = table();
    QMutexLocker lock(&state.mutex);
    state.path = mountInfoPath;
    state.lines.reset();
}

void FileMounts::setBlockDevices(const QString& folder)
{
    Table& state = table();
    QMutexLocker lock(&state.mutex);
    state.devices = folder;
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
    // folders that hold them. An overlay is not: its layers are named only as text, and may lie
    // on a share.
    static const QSet<QByteArray> local{
        "ext2",   "ext3",    "ext4",  "xfs",      "btrfs", "f2fs",    "bcachefs", "jfs",      "reiserfs",
        "nilfs2", "zfs",     "vfat",  "msdos",    "exfat", "ntfs",    "ntfs3",    "hfs",      "hfsplus",
        "udf",    "iso9660", "erofs", "squashfs", "tmpfs", "ramfs",   "devtmpfs", "proc",
        "sysfs",  "devpts",  "cgroup", "cgroup2",
    };
    return local.contains(type);
}
