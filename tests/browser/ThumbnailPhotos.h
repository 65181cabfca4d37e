#pragma once

// Folders of camera photos for the thumbnail loader's tests, and the thumbnails it announces.

#include "browser/ThumbnailLoader.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QStringList>

#include <gtest/gtest.h>

#include <mutex>

namespace ThumbnailPhotos {

// A photo as a camera or an editor saves it: six megapixels with detail in it, read in a good
// fraction of a second, so that a share may stop while its folder's reads are under way.
inline QImage cameraSizedPhoto()
{
    QImage photo(3000, 2000, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient sky(0, 0, 3000, 2000);
    sky.setColorAt(0, QColor(40, 90, 200));
    sky.setColorAt(1, QColor(230, 180, 60));
    painter.fillRect(photo.rect(), sky);
    for (int i = 0; i < 200; ++i)
        painter.fillRect((i * 137) % 2900, (i * 89) % 1900, 60 + i % 40, 50 + i % 30,
                         QColor::fromHsv((i * 37) % 360, 200, 200));
    return photo;
}

// `count` copies of the photo in `folder`, named as seen in `shownAs`.
inline QStringList copyPhotos(const QString& photo, const QString& folder, const QString& shownAs, int count)
{
    QStringList files;
    EXPECT_TRUE(QDir().mkpath(folder));
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        EXPECT_TRUE(QFile::copy(photo, QDir(folder).filePath(name))) << qPrintable(name);
        files << QDir(shownAs).filePath(name);
    }
    return files;
}

// The thumbnails announced, in the order the loader made them.
class Announced
{
public:
    explicit Announced(ThumbnailLoader& loader)
    {
        QObject::connect(&loader, &ThumbnailLoader::thumbnailReady, &loader, [this](const QString& path) {
            std::lock_guard lock(m_mutex);
            m_paths << path;
        }, Qt::DirectConnection);
    }
    QStringList paths() const
    {
        std::lock_guard lock(m_mutex);
        return m_paths;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_paths;
};

} // namespace ThumbnailPhotos
