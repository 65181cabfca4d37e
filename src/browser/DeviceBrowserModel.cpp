/*
 * Lists the image browser's places. Home comes first, then the pictures, desktop and documents
 * folders the platform names, then each volume from the mount table, each with an icon from the
 * style config. Every place after home is checked by stat on a detached thread. The answer is
 * posted back through WindowPostbox, and a place that is not a folder leaves the model.
 * m_unchecked counts the answers still to come, and placesChecked is emitted when it drops to
 * zero. With no place besides home, nothing is checked and the signal never comes, though
 * checked() is true.
 */
#include "browser/DeviceBrowserModel.h"

#include "browser/DriveInfo.h"
#include "browser/WindowPostbox.h"
#include "style/KelStyleConfig.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>

#include <thread>

#include <sys/stat.h>

DeviceBrowserModel::DeviceBrowserModel(QObject* parent)
    : DeviceBrowserModel(parent, QStringLiteral("/proc/self/mountinfo"), QStringLiteral("/sys"))
{
}

DeviceBrowserModel::DeviceBrowserModel(QObject* parent, QString const& mountInfoPath, QString const& sysRoot)
    : QAbstractListModel(parent)
{
    build(mountInfoPath, sysRoot);
}

void DeviceBrowserModel::build(QString const& mountInfoPath, QString const& sysRoot)
{
    auto pixmap = [](char const* key) {
        return KelStyleConfig::instance()->value<QPixmap>(QString::fromLatin1(key));
    };
    m_places.append({tr("Home"), QDir::homePath(), pixmap("home_folder_icon")});
    struct Standard {
        QString name;
        QStandardPaths::StandardLocation location;
        char const* icon;
    };
    const Standard standards[] = {
        {tr("Images"), QStandardPaths::PicturesLocation, "folder_icon"},
        {tr("Desktop"), QStandardPaths::DesktopLocation, "desktop_icon"},
        {tr("Documents"), QStandardPaths::DocumentsLocation, "documents_icon"},
    };
    for (Standard const& standard : standards) {
        const QString path = QStandardPaths::writableLocation(standard.location);
        if (!path.isEmpty())
            m_places.append({standard.name, path, pixmap(standard.icon)});
    }

    // Kind 4 takes the USB icon and kind 2 the disc icon; any other kind gets an empty pixmap. The
    // name is the mount point's last part, so "/media/stick" shows as "stick".
    for (DriveInfo const& drive : MountTable::listedVolumes(mountInfoPath, sysRoot)) {
        QPixmap icon;
        if (drive.kind == 4)
            icon = pixmap("usb_stick_icon");
        else if (drive.kind == 2)
            icon = pixmap("dvd_disk_icon");
        m_places.append({drive.path.section(QLatin1Char('/'), -1), drive.path, icon});
    }
    // Home stays whatever its look says: the browser needs a first place.
    for (qsizetype row = 1; row < m_places.size(); ++row)
        check(m_places.at(row).path);
}

// The count goes up before the thread starts, so it already covers this answer. The thread keeps
// its own copy of the path. The QPointer drops the answer if the model is gone by the time it is
// delivered.
void DeviceBrowserModel::check(QString const& path)
{
    ++m_unchecked;
    WindowPostbox::prepare();
    QPointer<DeviceBrowserModel> model(this);
    std::thread([model, path] {
        struct stat status {};
        const bool folder = ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
        WindowPostbox::post([model, path, folder] {
            if (model)
                model->heedCheck(path, folder);
        });
    }).detach();
}

// The search starts at row 1 so home is never removed. Each failed check removes only the first
// row with that path, so two places of one path that both fail both go.
void DeviceBrowserModel::heedCheck(QString const& path, bool folder)
{
    --m_unchecked;
    if (!folder) {
        for (int row = 1; row < m_places.size(); ++row) {
            if (m_places.at(row).path != path)
                continue;
            beginRemoveRows(QModelIndex(), row, row);
            m_places.removeAt(row);
            endRemoveRows();
            break;
        }
    }
    if (m_unchecked == 0)
        emit placesChecked();
}

int DeviceBrowserModel::rowCount(QModelIndex const&) const
{
    return int(m_places.size());
}

// UserRole gives the place's path. Rows outside the list give an empty value.
QVariant DeviceBrowserModel::data(QModelIndex const& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_places.size())
        return QVariant();
    PlaceDescriptor const& place = m_places.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return place.name;
    case Qt::DecorationRole:
        return place.icon;
    case Qt::UserRole:
        return place.path;
    default:
        return QVariant();
    }
}

// Only wheel events are swallowed; every other event passes on to the watched object.
bool DeviceBrowserModel::eventFilter(QObject*, QEvent* event)
{
    return event->type() == QEvent::Wheel;
}
