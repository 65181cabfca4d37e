#pragma once

// Folders and small photos made in a test's temporary folder, named as the kernel names them.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

namespace MadeFolders {

// The folder `name` made in `parent`, by its canonical path: mount tables name no links.
inline QString madeFolder(const QString& parent, const QString& name)
{
    const QString folder = QDir(parent).filePath(name);
    EXPECT_TRUE(QDir().mkpath(folder));
    return QFileInfo(folder).canonicalFilePath();
}

inline QString smallPhoto(const QString& path, QRgb colour)
{
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(colour);
    EXPECT_TRUE(picture.save(path, "PNG")) << qPrintable(path);
    return path;
}

} // namespace MadeFolders
