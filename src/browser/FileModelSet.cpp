#include "browser/FileModelSet.h"

#include "browser/FolderFileSystems.h"
#include "browser/ThumbnailLoader.h"
#include "browser/VyxBrowserFileSystemModel.h"

#include <QDir>
#include <QThreadPool>

#include <atomic>

struct FileModelSet::LinksWalk {
    std::atomic<bool> done{false};
    // Every link walked, each asking only file systems that answer.
    std::atomic<bool> answers{false};
};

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
        if (lister.asked.isEmpty() && (lister.linksOf.isEmpty() || (lister.walk && lister.walk->answers))) {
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
        if (!lister.linksOf.isEmpty())
            continue;
        const QString folder = lister.model->rootPath();
        if (!folder.isEmpty() && folder != QLatin1String("."))
            lister.asked += mounts.listing(folder, linksWalked).asks;
        watchIfSafe(lister);
    }
}

void FileModelSet::watchIfSafe(Lister& lister)
{
    // The toolkit's model starts watching each folder it lists on the window's thread, and
    // that looks at the folder. A share tells no changes to the watch anyway.
    if (lister.linksOf.isEmpty())
        lister.watched = lister.asked.isEmpty();
    lister.model->setOption(QFileSystemModel::DontWatchForChanges, !lister.watched);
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
    const QString linksOf = listing.whole ? QString() : QDir::cleanPath(folder);
    for (Lister& lister : m_listers) {
        if (linksOf.isEmpty() ? lister.linksOf.isEmpty() && lister.asked == listing.asks : lister.linksOf == linksOf) {
            // Its folder shown again may have changed: walked anew once left again.
            lister.walk.reset();
            VyxBrowserFileSystemModel* model = lister.model;
            releaseLeft(mounts, model);
            return model;
        }
    }
    auto* model = new VyxBrowserFileSystemModel(nullptr, m_loader);
    m_listers.append({model, listing.asks, linksOf, !linksOf.isEmpty() && listing.pathAnswers, {}});
    watchIfSafe(m_listers.last());
    if (m_prepare)
        m_prepare(model);
    releaseLeft(mounts, model);
    return model;
}

void FileModelSet::releaseLeft(const FolderFileSystems& mounts, VyxBrowserFileSystemModel* kept)
{
    for (qsizetype i = 0; i < m_listers.size();) {
        Lister& lister = m_listers[i];
        if (lister.linksOf.isEmpty() || lister.model == kept) {
            ++i;
            continue;
        }
        if (!lister.walk) {
            // Each step from the kernel's caches or a file system that answers: it ends, soon.
            lister.walk = std::make_shared<LinksWalk>();
            QThreadPool::globalInstance()->start([walk = lister.walk, mounts, folder = lister.linksOf] {
                const FolderFileSystems::Listing all = mounts.listing(folder, -1);
                walk->answers = all.whole && all.pathAnswers && all.asks.isEmpty();
                walk->done = true;
            });
        }
        if (!lister.walk->done || !lister.walk->answers) {
            ++i;
            continue;
        }
        // The views let go of it first: the folder shown now is another model's.
        lister.model->deleteLater();
        m_listers.removeAt(i);
    }
}
