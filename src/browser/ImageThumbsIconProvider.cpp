/*
 * Gives a file system model its icons and type names: folders get the style's folder pixmap, files
 * a thumbnail from the loader, and type names are judged from file names.
 */
#include "browser/ImageThumbsIconProvider.h"

#include "browser/FileTypeByName.h"
#include "style/KelStyleConfig.h"

#include <QFileInfo>

// A null loader is replaced by one of its own, so m_loader is null only after releaseLoader.
ImageThumbsIconProvider::ImageThumbsIconProvider(std::shared_ptr<ThumbnailLoader> loader)
    : m_loader(loader ? std::move(loader) : std::make_shared<ThumbnailLoader>())
{
}

QIcon ImageThumbsIconProvider::icon(QFileInfo const& info) const
{
    if (info.isDir())
        return QIcon(KelStyleConfig::instance()->value<QPixmap>(QStringLiteral("folder_vyx")));
    // Once the loader is released, files get an empty icon.
    if (!m_loader)
        return QIcon();
    return QIcon(m_loader->getThumbnail(info));
}

QIcon ImageThumbsIconProvider::icon(QFileIconProvider::IconType type) const
{
    return QFileIconProvider::icon(type);
}

QString ImageThumbsIconProvider::type(QFileInfo const& info) const
{
    return FileTypeByName::typeOf(info);
}
