#include "browser/DriveInfo.h"

#include "io/picture/FileMounts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Network shares have no block device as source, yet are volumes.
bool isNetworkType(QString const& type)
{
    static const QSet<QString> network{
        QStringLiteral("nfs"),  QStringLiteral("nfs4"),       QStringLiteral("cifs"),
        QStringLiteral("smb3"), QStringLiteral("smbfs"),      QStringLiteral("fuse.sshfs"),
        QStringLiteral("afs"),  QStringLiteral("fuse.rclone"), QStringLiteral("davfs"),
    };
    return network.contains(type);
}

// The device's name as the source text gives it. The text is never looked up as a path: a mount's
// source may name a file or folder on a share that stopped answering (a disk image, an encrypted
// folder, a bind of a share's folder).
QString deviceName(QString const& device)
{
    return device.section(QLatin1Char('/'), -1);
}

// The device's folder in sysfs, symbolic links resolved; empty when it is no block device.
QString sysfsDevicePath(QString const& name, QString const& sysRoot)
{
    if (name.isEmpty())
        return QString();
    for (QString const& folder : {QStringLiteral("/class/block/"), QStringLiteral("/block/")}) {
        const QString resolved = QFileInfo(sysRoot + folder + name).canonicalFilePath();
        if (!resolved.isEmpty())
            return resolved;
    }
    // A partition without its own entry follows its disk (sdb1 -> sdb, nvme0n1p2 -> nvme0n1).
    static const QRegularExpression partition(QStringLiteral("^(.*\\d)p\\d+$|^(.*\\D)\\d+$"));
    const QRegularExpressionMatch match = partition.match(name);
    if (match.hasMatch()) {
        const QString disk = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
        const QString resolved = QFileInfo(sysRoot + QStringLiteral("/block/") + disk).canonicalFilePath();
        if (!resolved.isEmpty())
            return resolved;
    }
    return QString();
}

// The device's folder in sysfs by the table's numbers ("8:17"), for a source named otherwise (a
// link such as /dev/disk/by-label/X).
QString sysfsDevicePathOf(QString const& numbers, QString const& sysRoot)
{
    if (numbers.isEmpty())
        return QString();
    return QFileInfo(sysRoot + QStringLiteral("/dev/block/") + numbers).canonicalFilePath();
}

bool classIs(QString const& name, QString const& sysfsPath, char const* className)
{
    const QString kind = QString::fromLatin1(className);
    if (kind == QLatin1String("IOCDMedia") || kind == QLatin1String("IODVDMedia"))
        return name.startsWith(QLatin1String("sr"));
    if (kind == QLatin1String("IOUSBDevice")) {
        static const QRegularExpression usb(QStringLiteral("^usb\\d*$"));
        for (QString const& element : sysfsPath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            if (usb.match(element).hasMatch())
                return true;
        }
    }
    return false;
}

} // namespace

bool driveTypeIs(QString const& device, char const* className, QString const& sysRoot)
{
    // Kernel device names are lower case; the comparison ignores case.
    const QString name = deviceName(device).toLower();
    return classIs(name, sysfsDevicePath(name, sysRoot), className);
}

namespace MountTable {

QString unescape(QByteArray const& field)
{
    return FileMounts::unescape(field);
}

QList<DriveInfo> listedVolumes(QString const& mountInfoPath, QString const& sysRoot, bool* ok)
{
    QList<DriveInfo> volumes;
    QFile file(mountInfoPath);
    if (!file.open(QIODevice::ReadOnly)) {
        const int error = errno;
        std::fprintf(stderr, "%s: %s\n", qPrintable(mountInfoPath), std::strerror(error ? error : ENOENT));
        if (ok)
            *ok = false;
        return volumes;
    }
    if (ok)
        *ok = true;
    // mountinfo is a proc file of unknown size: read to its end.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (QByteArray const& line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        const int dash = int(fields.indexOf("-"));
        if (dash < 6 || dash + 2 >= fields.size())
            continue;
        const QString mountPoint = unescape(fields.at(4));
        const QString type = unescape(fields.at(dash + 1));
        const QString source = unescape(fields.at(dash + 2));

        if (mountPoint == QLatin1String("/") || type == QLatin1String("autofs"))
            continue;
        QString name = source.startsWith(QLatin1Char('/')) ? deviceName(source).toLower() : QString();
        QString device = sysfsDevicePath(name, sysRoot);
        if (device.isEmpty() && source.startsWith(QLatin1Char('/'))) {
            device = sysfsDevicePathOf(QString::fromLatin1(fields.at(2)), sysRoot);
            name = device.section(QLatin1Char('/'), -1);
        }
        if (!isNetworkType(type) && device.isEmpty())
            continue;

        // Whether the folder is there (a file bound over another is no folder to browse) is for
        // the places list to find off the window's thread.
        DriveInfo drive;
        drive.path = QDir::cleanPath(mountPoint);
        if (classIs(name, device, "IOUSBDevice"))
            drive.kind = 4;
        else if (classIs(name, device, "IOCDMedia") || classIs(name, device, "IODVDMedia"))
            drive.kind = 2;
        volumes.append(drive);
    }
    return volumes;
}

} // namespace MountTable
