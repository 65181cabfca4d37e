#pragma once

#include "browser/FolderEntry.h"
#include "browser/ImageThumbsIconProvider.h"
#include "browser/ListingRequest.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QSet>
#include <QString>

#include <memory>

// The image browser's file model: one folder at a time, its folders and readable image files only
// (names matched regardless of case, no links, no hidden entries), three columns (Name, Type,
// Dimensions) and thumbnails as icons. Its rows are what the folder's listing thread found (see
// FolderLister): the model itself never looks at a file system, so a share that stops answering
// holds nothing of the window. The folder shown is watched: rows follow what is added, removed
// or changed in it, and the model says when the folder itself is gone or replaced.
//
// The folder is the one row of the top level; its entries are that row's children, folders first
// and by name. Models may share one thumbnail loader.
class VyxBrowserFileSystemModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // The roles of the toolkit's file model, by the same numbers.
    enum Roles {
        FileIconRole = Qt::DecorationRole,
        FilePathRole = Qt::UserRole + 1,
        FileNameRole = Qt::UserRole + 2,
    };
    enum class State { Empty, Waiting, Listing, Listed, Failed };

    explicit VyxBrowserFileSystemModel(QObject* parent = nullptr, std::shared_ptr<ThumbnailLoader> loader = {});
    ~VyxBrowserFileSystemModel() override;

    // Shows `folder` (an absolute path; empty shows nothing) and has it listed anew; its index.
    QModelIndex setRootPath(QString const& folder);
    QString rootPath() const { return m_root; }
    // The listing's state, and its error once Failed.
    State state() const { return m_state; }
    // The rows shown are those of the folder's last listing in this session, its listing under
    // way not answered yet.
    bool showsRemembered() const { return m_remembering; }
    int failure() const { return m_failure; }

    QModelIndex index(int row, int column, QModelIndex const& parent = QModelIndex()) const override;
    // The folder shown or one of its rows; invalid for any other path.
    QModelIndex index(QString const& path, int column = 0) const;
    QModelIndex parent(QModelIndex const& child) const override;
    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    bool hasChildren(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(QModelIndexList const& indexes) const override;

    QString filePath(QModelIndex const& index) const;
    QString fileName(QModelIndex const& index) const;
    bool isDir(QModelIndex const& index) const;
    // The type text, from the name.
    QString type(QModelIndex const& index) const;
    // As filePath: kept for the callers that named the path by the row's names.
    QString pathOf(QModelIndex const& index) const { return filePath(index); }

    // Null once released.
    ThumbnailLoader* loader() const { return m_iconProvider.loader(); }
    // No thumbnail is asked for or shown from here on.
    void releaseLoader();

signals:
    void rootPathChanged(QString const& newPath);
    // The folder's first listing is whole.
    void directoryLoaded(QString const& path);
    // Its listing thread answered first (rows, or none, or a failure).
    void answered(QString const& path);
    // The folder cannot be listed, or is gone since it was (`error`: ENOENT where removed).
    void listingFailed(QString const& path, int error);
    // Another folder stands at its path now.
    void folderReplaced(QString const& path);

public slots:
    void onThumbnailReady(QString path);

private:
    void take(ListingRequest::Event event, FolderEntries const& entries, int error);
    void append(FolderEntries const& entries);
    void follow(FolderEntries const& entries);
    void sortRows();
    void remember();
    void indexNames();
    FolderEntry const* entryOf(QModelIndex const& index) const;
    bool isTop(QModelIndex const& index) const;

    ImageThumbsIconProvider m_iconProvider;
    QSet<QString> m_suffixes;
    QString m_root;
    State m_state = State::Empty;
    int m_failure = 0;
    std::shared_ptr<ListingRequest> m_request;
    FolderEntries m_rows;
    // The last listing of folders shown this session, shown again while a folder is listed anew.
    QHash<QString, FolderEntries> m_remembered;
    QStringList m_rememberedOrder;
    bool m_remembering = false;
    FolderEntries m_fresh;
    QHash<QString, int> m_rowOfName;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
