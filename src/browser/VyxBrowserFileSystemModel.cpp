/*
 * An item model of one folder: a single top row for the folder itself and, under it, one row per
 * entry, each in three columns (name, type, image dimensions). setRootPath asks FolderLister for
 * the folder, and its events come back through take: Found batches, then Listed, then Changed
 * updates, or Failed. Listings of up to 32 folders are remembered; a remembered folder's rows show
 * at once and are matched against the new listing only once it is whole, through follow. Rows are
 * kept sorted with folders first, and m_rowOfName maps each name to its row, rebuilt whenever rows
 * move. Thumbnails and dimensions come from the ThumbnailLoader, and its thumbnailReady repaints
 * the row.
 */
#include "browser/VyxBrowserFileSystemModel.h"

#include "app/GflAdapter.h"
#include "browser/FileTypeByName.h"
#include "browser/FolderLister.h"
#include "style/KelStyleConfig.h"

#include <QCollator>
#include <QIcon>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace {

// The top row's id; its children carry the other.
constexpr quintptr topRow = 0;
// These are the internal ids given to createIndex; isTop, entryOf and parent tell the two levels
// apart by them alone.
constexpr quintptr entryRow = 1;
// Folders whose last listing is kept for when the user comes back.
constexpr int foldersRemembered = 32;

QString childPath(QString const& folder, QString const& name)
{
    // "/" and "a.png" give "/a.png"; "/home/u" and "a.png" give "/home/u/a.png".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

VyxBrowserFileSystemModel::VyxBrowserFileSystemModel(QObject* parent, std::shared_ptr<ThumbnailLoader> sharedLoader)
    : QAbstractItemModel(parent), m_iconProvider(std::move(sharedLoader))
{
    // thumbnailReady is emitted on the loader's thread; the queued connection runs
    // onThumbnailReady on the model's thread, where the rows live.
    connect(loader(), &ThumbnailLoader::thumbnailReady, this, &VyxBrowserFileSystemModel::onThumbnailReady,
            Qt::QueuedConnection);
    // Every spelling a readable format's files carry ("x.jpeg" as well as "x.jpg", the name
    // Save Image proposes).
    GflAdapter adapter;
    const QList<GflAdapter::Format> formats = adapter.supportedFormats();
    for (GflAdapter::Format const& format : formats) {
        // Lowercased; this set goes to FolderLister with every listing request.
        m_suffixes.insert(format.defaultSuffix.toLower());
        for (QString const& suffix : format.suffixes)
            m_suffixes.insert(suffix.toLower());
    }
}

VyxBrowserFileSystemModel::~VyxBrowserFileSystemModel()
{
    // The listing callback captures this, so the request is cancelled before the model goes.
    FolderLister::instance().cancel(m_request);
}

QModelIndex VyxBrowserFileSystemModel::setRootPath(QString const& folder)
{
    // The old folder's request is cancelled first, so that none of its events lands in the new
    // folder's rows.
    FolderLister::instance().cancel(m_request);
    m_request.reset();
    beginResetModel();
    m_root = folder;
    m_rows.clear();
    m_rowOfName.clear();
    m_failure = 0;
    // An empty path leaves the model with no top row and asks for no listing.
    m_state = folder.isEmpty() ? State::Empty : State::Waiting;
    m_fresh.clear();
    const auto remembered = m_remembered.constFind(folder);
    m_remembering = remembered != m_remembered.cend();
    // Remembered rows are shown at once; while m_remembering is set, Found batches collect in
    // m_fresh instead of being shown.
    if (m_remembering) {
        m_rows = *remembered;
        indexNames();
    }
    endResetModel();
    if (!folder.isEmpty()) {
        m_request = FolderLister::instance().list(folder, m_suffixes,
                                                  [this](ListingRequest::Event event, FolderEntries const& entries,
                                                         int error) { take(event, entries, error); });
    }
    emit rootPathChanged(m_root);
    // This is the top row's index, or an invalid index when the path is empty.
    return index(m_root);
}

void VyxBrowserFileSystemModel::take(ListingRequest::Event event, FolderEntries const& entries, int error)
{
    // Read before the switch changes the state: answered fires for events that come while the
    // state is still Waiting, which Found, Listed and Failed each end.
    const bool first = m_state == State::Waiting;
    switch (event) {
    case ListingRequest::Event::Found:
        m_state = State::Listing;
        // Rows shown from memory change once the listing is whole.
        if (m_remembering)
            m_fresh += entries;
        else
            append(entries);
        break;
    case ListingRequest::Event::Listed:
        m_state = State::Listed;
        if (m_remembering) {
            m_remembering = false;
            follow(m_fresh);
            m_fresh.clear();
        } else {
            sortRows();
        }
        remember();
        break;
    case ListingRequest::Event::Changed:
        follow(entries);
        remember();
        break;
    case ListingRequest::Event::Failed:
        m_state = State::Failed;
        m_failure = error;
        // A failed folder is forgotten, so a later visit doesn't show its old rows.
        m_remembered.remove(m_root);
        m_rememberedOrder.removeAll(m_root);
        break;
    case ListingRequest::Event::Replaced:
        break;
    }
    // A copy, so the signals of this event name this folder even if a slot of answered changes the
    // root.
    const QString folder = m_root;
    if (first)
        emit answered(folder);
    if (event == ListingRequest::Event::Listed)
        emit directoryLoaded(folder);
    else if (event == ListingRequest::Event::Failed)
        emit listingFailed(folder, error);
    else if (event == ListingRequest::Event::Replaced)
        emit folderReplaced(folder);
}

void VyxBrowserFileSystemModel::append(FolderEntries const& entries)
{
    if (entries.isEmpty())
        return;
    const QModelIndex top = index(0, 0);
    // Rows are added after the existing ones: with 10 rows and 3 entries, rows 10..12 are inserted
    // under the top row.
    beginInsertRows(top, int(m_rows.size()), int(m_rows.size() + entries.size() - 1));
    for (FolderEntry const& entry : entries) {
        m_rowOfName.insert(entry.name, int(m_rows.size()));
        m_rows.append(entry);
    }
    endInsertRows();
}

void VyxBrowserFileSystemModel::follow(FolderEntries const& entries)
{
    // These point into `entries` and are used only during this call.
    QHash<QString, FolderEntry const*> now;
    for (FolderEntry const& entry : entries)
        now.insert(entry.name, &entry);
    const QModelIndex top = index(0, 0);
    // Gone rows first, from the last, each run of them at once.
    for (int row = int(m_rows.size()) - 1; row >= 0;) {
        if (now.contains(m_rows.at(row).name)) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !now.contains(m_rows.at(first - 1).name))
            --first;
        beginRemoveRows(top, first, row);
        m_rows.remove(first, row - first + 1);
        endRemoveRows();
        row = first - 1;
    }
    // Removals shifted rows, so names are indexed again before they are looked up.
    indexNames();
    FolderEntries added;
    for (FolderEntry const& entry : entries) {
        const auto at = m_rowOfName.constFind(entry.name);
        if (at == m_rowOfName.cend()) {
            added.append(entry);
            continue;
        }
        if (!(m_rows.at(*at) == entry)) {
            m_rows[*at] = entry;
            // A changed entry repaints all three columns: its thumbnail and dimensions depend on
            // its modification time and size.
            emit dataChanged(index(*at, 0, top), index(*at, 2, top));
        }
    }
    append(added);
    // New entries go at the end and are then sorted into place.
    sortRows();
}

void VyxBrowserFileSystemModel::remember()
{
    // The most recently stored folder is last. Once a 33rd folder is stored, the one stored
    // longest ago is dropped.
    m_rememberedOrder.removeAll(m_root);
    m_rememberedOrder.append(m_root);
    m_remembered.insert(m_root, m_rows);
    while (m_rememberedOrder.size() > foldersRemembered)
        m_remembered.remove(m_rememberedOrder.takeFirst());
}

void VyxBrowserFileSystemModel::indexNames()
{
    m_rowOfName.clear();
    // If a name appears twice, the later row wins.
    for (int row = 0; row < m_rows.size(); ++row)
        m_rowOfName.insert(m_rows.at(row).name, row);
}

void VyxBrowserFileSystemModel::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    sortRows();
}

void VyxBrowserFileSystemModel::sortRows()
{
    // Zero or one row is already sorted, and no layout signal is sent.
    if (m_rows.size() < 2)
        return;
    QCollator collator;
    // Numeric mode puts "img2" before "img10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const int column = m_sortColumn;
    // Folders first, then by name as the toolkit's file model orders them.
    const auto less = [&collator, column](FolderEntry const& a, FolderEntry const& b) {
        if (a.folder != b.folder)
            return a.folder;
        // Column 1 orders files by type, then by name; every other column orders by name.
        if (column == 1 && !a.folder) {
            const int byType = collator.compare(FileTypeByName::typeOfFileNamed(a.name), FileTypeByName::typeOfFileNamed(b.name));
            if (byType != 0)
                return byType < 0;
        }
        return collator.compare(a.name, b.name) < 0;
    };
    // A permutation is sorted instead of the rows: if nothing moves, no signal is sent, and
    // persistent indexes can be moved to their new rows.
    QList<int> order(m_rows.size());
    for (int row = 0; row < order.size(); ++row)
        order[row] = row;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(m_rows.at(a), m_rows.at(b)); });
    // The whole order is reversed, so folders come last in descending order.
    if (m_sortOrder == Qt::DescendingOrder)
        std::reverse(order.begin(), order.end());
    bool moved = false;
    for (int row = 0; row < order.size() && !moved; ++row)
        moved = order.at(row) != row;
    if (!moved)
        return;
    const QModelIndex top = index(0, 0);
    emit layoutAboutToBeChanged({QPersistentModelIndex(top)});
    QList<int> newRowOf(order.size());
    FolderEntries sorted;
    sorted.reserve(m_rows.size());
    for (int row = 0; row < order.size(); ++row) {
        // newRowOf maps each old row to its new one: order [2,0,1] gives newRowOf[2]=0, [0]=1,
        // [1]=2.
        newRowOf[order.at(row)] = row;
        sorted.append(m_rows.at(order.at(row)));
    }
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList from;
    QModelIndexList to;
    for (QModelIndex const& old : persistent) {
        // Only entry rows move; the top row stays where it is.
        if (old.internalId() != entryRow)
            continue;
        from << old;
        to << createIndex(newRowOf.at(old.row()), old.column(), entryRow);
    }
    m_rows = sorted;
    indexNames();
    changePersistentIndexList(from, to);
    emit layoutChanged({QPersistentModelIndex(top)});
}

bool VyxBrowserFileSystemModel::isTop(QModelIndex const& index) const
{
    return index.isValid() && index.model() == this && index.internalId() == topRow;
}

FolderEntry const* VyxBrowserFileSystemModel::entryOf(QModelIndex const& index) const
{
    // A stale index past the last row, left from before rows were removed, gives null.
    if (!index.isValid() || index.model() != this || index.internalId() != entryRow || index.row() >= m_rows.size())
        return nullptr;
    return &m_rows.at(index.row());
}

QModelIndex VyxBrowserFileSystemModel::index(int row, int column, QModelIndex const& parent) const
{
    if (row < 0 || column < 0 || column >= 3)
        return QModelIndex();
    if (!parent.isValid())
        return row == 0 && !m_root.isEmpty() ? createIndex(0, column, topRow) : QModelIndex();
    // Entries hang only under column 0 of the top row.
    if (isTop(parent) && parent.column() == 0 && row < m_rows.size())
        return createIndex(row, column, entryRow);
    return QModelIndex();
}

QModelIndex VyxBrowserFileSystemModel::index(QString const& path, int column) const
{
    if (m_root.isEmpty() || path.isEmpty())
        return QModelIndex();
    if (path == m_root)
        return index(0, column);
    // The path must lie directly in the root. Root "/home/u/" with "/home/u/a.png": slash 7,
    // folder "/home/u", root chopped to "/home/u", and "a.png" is looked up. Root "/" with
    // "/a.png": slash 0 gives folder "/".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QModelIndex();
    const QString folder = slash == 0 ? QStringLiteral("/") : path.left(slash);
    QString root = m_root;
    if (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    if (folder != root)
        return QModelIndex();
    const auto row = m_rowOfName.constFind(path.mid(slash + 1));
    return row == m_rowOfName.cend() ? QModelIndex() : index(*row, column, index(0, 0));
}

QModelIndex VyxBrowserFileSystemModel::parent(QModelIndex const& child) const
{
    if (child.isValid() && child.internalId() == entryRow)
        return createIndex(0, 0, topRow);
    return QModelIndex();
}

int VyxBrowserFileSystemModel::rowCount(QModelIndex const& parent) const
{
    if (!parent.isValid())
        return m_root.isEmpty() ? 0 : 1;
    return isTop(parent) && parent.column() == 0 ? int(m_rows.size()) : 0;
}

int VyxBrowserFileSystemModel::columnCount(QModelIndex const&) const
{
    return 3;
}

bool VyxBrowserFileSystemModel::hasChildren(QModelIndex const& parent) const
{
    // One flat level: only the folder shown has children.
    return !parent.isValid() || (isTop(parent) && parent.column() == 0);
}

QString VyxBrowserFileSystemModel::filePath(QModelIndex const& index) const
{
    if (isTop(index))
        return m_root;
    const FolderEntry* entry = entryOf(index);
    return entry ? childPath(m_root, entry->name) : QString();
}

QString VyxBrowserFileSystemModel::fileName(QModelIndex const& index) const
{
    if (isTop(index)) {
        const QString name = m_root.section(QLatin1Char('/'), -1);
        return name.isEmpty() ? m_root : name;
    }
    const FolderEntry* entry = entryOf(index);
    return entry ? entry->name : QString();
}

bool VyxBrowserFileSystemModel::isDir(QModelIndex const& index) const
{
    if (isTop(index))
        return true;
    const FolderEntry* entry = entryOf(index);
    // An invalid index counts as a folder.
    return !entry || entry->folder;
}

QString VyxBrowserFileSystemModel::type(QModelIndex const& index) const
{
    if (isDir(index))
        return tr("Folder");
    return FileTypeByName::typeOfFileNamed(fileName(index));
}

QVariant VyxBrowserFileSystemModel::data(QModelIndex const& index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return QVariant();
    const FolderEntry* entry = entryOf(index);
    if (!entry && !isTop(index))
        return QVariant();
    const bool folder = isDir(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() == 0)
            return fileName(index);
        if (index.column() == 1)
            return type(index);
        if (folder || !loader())
            return QString();
        {
            // Read off the GUI thread with the thumbnail; empty until then.
            const QSize size = loader()->imageSize(filePath(index), entry->modified, entry->size);
            return size.isValid() ? QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()) : QString();
        }
    case Qt::DecorationRole:
        if (index.column() != 0)
            return QVariant();
        if (folder)
            return QIcon(KelStyleConfig::instance()->value<QPixmap>(QStringLiteral("folder_vyx")));
        if (!loader())
            return QIcon();
        // getThumbnail may queue a read and isn't const, hence the cast in this const method.
        return QIcon(const_cast<ThumbnailLoader*>(loader())->getThumbnail(filePath(index), entry->modified, entry->size,
                                                                           entry->device));
    case FilePathRole:
        return filePath(index);
    case FileNameRole:
        return fileName(index);
    case Qt::TextAlignmentRole:
        return index.column() == 0 ? QVariant() : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return QVariant();
    }
}

QVariant VyxBrowserFileSystemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case 0:
            return tr("Name");
        case 1:
            return tr("Type");
        case 2:
            return tr("Dimensions");
        default:
            break;
        }
    }
    return QAbstractItemModel::headerData(section, orientation, role);
}

Qt::ItemFlags VyxBrowserFileSystemModel::flags(QModelIndex const& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The top row, too, can be selected and dragged.
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    if (entryOf(index))
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}

QStringList VyxBrowserFileSystemModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

QMimeData* VyxBrowserFileSystemModel::mimeData(QModelIndexList const& indexes) const
{
    QList<QUrl> urls;
    for (QModelIndex const& index : indexes) {
        // A selected row brings an index for each column; only column 0 is taken, so each file
        // gives one URL.
        if (index.column() == 0)
            urls << QUrl::fromLocalFile(filePath(index));
    }
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

void VyxBrowserFileSystemModel::releaseLoader()
{
    if (loader())
        disconnect(loader(), nullptr, this, nullptr);
    m_iconProvider.releaseLoader();
}

void VyxBrowserFileSystemModel::onThumbnailReady(QString path)
{
    // A path outside the folder shown (a read queued for a folder left) gives an invalid index and
    // is ignored; otherwise the icon and dimensions columns are repainted.
    const QModelIndex first = index(path, 0);
    if (first.isValid() && first.internalId() == entryRow)
        emit dataChanged(first, first.siblingAtColumn(2));
}
