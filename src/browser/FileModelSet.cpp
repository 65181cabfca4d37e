#include "browser/FileModelSet.h"

#include "browser/FolderFileSystems.h"
#include "browser/ThumbnailLoader.h"
#include "browser/VyxBrowserFileSystemModel.h"

#include <QDir>
#include <QFile>

FileModelSet::FileModelSet(std::function<void(VyxBrowserFileSystemModel*)> prepare)
    : m_prepare(std::move(prepare)), m_loader(std::make_shared<ThumbnailLoader>())
{
}

FileModelSet::~FileModelSet()
{
    countFoldersAgain(FolderFileSystems::current());
    // Never freed, and reachable: models whose thread may wait for good.
    static auto* kept = new QList<VyxBrowserFileSystemModel*>;
    for (const Lister& lister : std::as_const(m_listers)) {
        if (lister.asked.isEmpty()) {
            delete lister.model;
            continue;
        }
        lister.model->releaseLoader();
        kept->append(lister.model);
    }
}

void FileModelSet::countFoldersAgain(const FolderFileSystems& mounts)
{
    for (Lister& lister : m_listers) {
        const QString folder = lister.model->rootPath();
        if (!folder.isEmpty() && folder != QLatin1String("."))
            lister.asked += mounts.listing(folder, linksWalked).asks;
        watchIfSafe(lister);
    }
}

void FileModelSet::watchIfSafe(const Lister& lister)
{
    // The toolkit's model starts watching each folder it lists on the window's thread, and
    // that looks at the folder. A share tells no changes to the watch anyway.
    if (!lister.asked.isEmpty())
        lister.model->setOption(QFileSystemModel::DontWatchForChanges);
}

VyxBrowserFileSystemModel* FileModelSet::modelFor(const QString& folder)
{
    const FolderFileSystems mounts = FolderFileSystems::current();
    return modelFor(folder, mounts, mounts.listing(folder, linksWalked));
}

VyxBrowserFileSystemModel* FileModelSet::modelFor(const QString& folder, const FolderFileSystems& mounts,
                                                  const FolderFileSystems::Listing& listing)
{
    countFoldersAgain(mounts);
    QSet<QByteArray> asks = listing.asks;
    if (!listing.whole)
        asks.insert("links of " + QFile::encodeName(QDir::cleanPath(folder)));
    for (const Lister& lister : std::as_const(m_listers)) {
        if (lister.asked == asks)
            return lister.model;
    }
    auto* model = new VyxBrowserFileSystemModel(nullptr, m_loader);
    m_listers.append({model, asks});
    watchIfSafe(m_listers.last());
    if (m_prepare)
        m_prepare(model);
    return model;
}
