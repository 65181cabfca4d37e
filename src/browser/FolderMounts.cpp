#include "browser/FolderMounts.h"

#include "io/picture/FileMounts.h"

#include <QFile>
#include <QSet>

namespace {

// Whether `point` is `folder` or one of the folders above it, by whole names.
bool holds(const QString& point, const QString& folder)
{
    if (point == QLatin1String("/"))
        return true;
    return folder == point || folder.startsWith(point + QLatin1Char('/'));
}

} // namespace

FolderMounts FolderMounts::current()
{
    QFile file(FileMounts::tablePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A proc file of no stated size: read to its end.
    return fromText(file.readAll());
}

FolderMounts FolderMounts::fromText(const QByteArray& table)
{
    FolderMounts mounts;
    for (const QByteArray& line : table.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (dash < 6 || dash + 1 >= fields.size())
            continue;
        mounts.m_mounts.append(Mount{fields.at(0), fields.at(1), fields.at(2),
                                     FileMounts::unescape(fields.at(4)), FileMounts::unescapedField(fields.at(dash + 1))});
    }
    return mounts;
}

QList<FolderMounts::Mount> FolderMounts::chainOf(const QString& folder) const
{
    QList<Mount> chain;
    QSet<QByteArray> ids;
    for (const Mount& mount : m_mounts)
        ids.insert(mount.id);
    // The root: "/" mounted on nothing of this table (a container's parent lies outside it).
    for (const Mount& mount : m_mounts) {
        if (mount.point == QLatin1String("/") && (!ids.contains(mount.parent) || mount.parent == mount.id)) {
            chain.append(mount);
            break;
        }
    }
    if (chain.isEmpty())
        return chain;
    // Down the path: a mount counts where it stands on the mount reached so far, at a folder of the
    // path; one mounted over it stands on it in turn.
    for (bool deeper = true; deeper;) {
        deeper = false;
        const QByteArray at = chain.last().id;
        for (qsizetype i = m_mounts.size() - 1; i >= 0; --i) {
            const Mount& mount = m_mounts.at(i);
            if (mount.parent == at && mount.id != at && holds(mount.point, folder)) {
                chain.append(mount);
                deeper = true;
                break;
            }
        }
    }
    return chain;
}

FolderMounts::Mount FolderMounts::holderOf(const QString& folder) const
{
    const QList<Mount> chain = chainOf(folder);
    return chain.isEmpty() ? Mount{} : chain.last();
}

bool FolderMounts::isMountPoint(const QString& path) const
{
    for (const Mount& mount : m_mounts) {
        if (mount.point == path)
            return true;
    }
    return false;
}

bool FolderMounts::contains(const QByteArray& id) const
{
    for (const Mount& mount : m_mounts) {
        if (mount.id == id)
            return true;
    }
    return false;
}

QSet<QString> FolderMounts::points() const
{
    QSet<QString> points;
    for (const Mount& mount : m_mounts)
        points.insert(mount.point);
    return points;
}
