#pragma once

#include "browser/ImageThumbsIconProvider.h"

#include <QFileSystemModel>

#include <memory>

// The image browser's file model: folders and readable image files only (name filters
// regardless of case), three columns (Name, Type, Dimensions) and thumbnails as icons. Type texts
// come from the files' names: no row is typed by reading its file. Models may share one thumbnail
// loader: each shows what it reads of the files of the folder it lists.
class VyxBrowserFileSystemModel : public QFileSystemModel
{
    Q_OBJECT

public:
    explicit VyxBrowserFileSystemModel(QObject* parent = nullptr, std::shared_ptr<ThumbnailLoader> loader = {});

    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool hasChildren(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;

    // The row's path, made of the names the model holds. filePath() first asks whether the file is
    // a link, and of a file the model found by a look-up of its path rather than by listing its
    // folder it does not know that yet: it looks, on the window's thread, and on a share that
    // stopped answering that look waits in the kernel until the share answers.
    QString pathOf(QModelIndex const& index) const;

    // Null once released.
    ThumbnailLoader* loader() const { return m_iconProvider.loader(); }
    // For a model kept past its browser: no thumbnail is asked for or shown from here on.
    void releaseLoader();

public slots:
    void onThumbnailReady(QString path);

private:
    ImageThumbsIconProvider m_iconProvider;
};
