#pragma once

#include "browser/ThumbnailLoader.h"

#include <QFileIconProvider>

#include <memory>

// Folders get the style's folder icon, files their thumbnail from the loader (one of their own,
// or one the browser's models share).
class ImageThumbsIconProvider : public QFileIconProvider
{
public:
    explicit ImageThumbsIconProvider(std::shared_ptr<ThumbnailLoader> loader = {});

    QIcon icon(QFileInfo const& info) const override;
    QIcon icon(QFileIconProvider::IconType type) const override;
    QString type(QFileInfo const& info) const override;

    // Null once released.
    ThumbnailLoader* loader() const { return m_loader.get(); }
    // Files get no thumbnail from here on; the loader ends with its last user.
    void releaseLoader() { m_loader.reset(); }

private:
    std::shared_ptr<ThumbnailLoader> m_loader;
};
