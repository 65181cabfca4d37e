#pragma once

#include "browser/FolderFileSystems.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class ThumbnailLoader;
class VyxBrowserFileSystemModel;

// The image browser's file models. A file model looks at files on one thread of its own, and a
// look at a share whose server went away waits in the kernel until it answers again: every
// folder asked of that model after it waits too. So each model lists only folders whose listing
// asks the same file systems that may not answer (the mounts it has asked, by their kernel ids),
// and a folder whose listing asks only file systems that answer (a disk, memory) is listed by a
// model that never asked any other. The models share one thumbnail loader.
class FileModelSet
{
public:
    // `prepare` is given each model as it is made.
    explicit FileModelSet(std::function<void(VyxBrowserFileSystemModel*)> prepare);
    // Deletes the models that asked only file systems that answer. The toolkit's model waits for
    // its thread when deleted, and a thread waiting on a share that stopped answering may never
    // return: the others are kept, unused, for the rest of the process.
    ~FileModelSet();
    FileModelSet(const FileModelSet&) = delete;
    FileModelSet& operator=(const FileModelSet&) = delete;

    // The model to list `folder` with. Each model's folder counts for it again first: a model
    // lists its folder again when it changes, and a share may have been mounted in it since.
    VyxBrowserFileSystemModel* modelFor(const QString& folder);
    // The same, the folder's listing found already in that table (see FolderFileSystems::listing).
    // A folder whose links were not all walked gets a model of its own: where they lead is not
    // known, and a model that waits holds only that folder. Such a model is not walked again at
    // later changes (it lists nothing else), and watches its folder where the folder's own path
    // answers: a watch looks at the folder, never at where its links lead. Once its folder is
    // left, all its links are walked off the window's thread; when they ask only file systems
    // that answer, nothing of the model may wait, and it goes at a later change.
    VyxBrowserFileSystemModel* modelFor(const QString& folder, const FolderFileSystems& mounts,
                                        const FolderFileSystems::Listing& listing);

    // The most links of one folder a folder change walks on the caller's thread.
    static constexpr int linksWalked = 64;

    ThumbnailLoader* loader() const { return m_loader.get(); }

private:
    struct LinksWalk;
    struct Lister {
        VyxBrowserFileSystemModel* model;
        // The mounts that may not answer which the model has asked, or may ask again.
        QSet<QByteArray> asked;
        // The one folder a model of a folder of too many links lists; empty for the others.
        QString linksOf;
        bool watched = false;
        // The walk of all its links since its folder was left, if any.
        std::shared_ptr<LinksWalk> walk;
    };
    void countFoldersAgain(const FolderFileSystems& mounts);
    // Lets go of the models of folders of too many links other than `kept`'s, where nothing of
    // them may wait.
    void releaseLeft(const FolderFileSystems& mounts, VyxBrowserFileSystemModel* kept);
    static void watchIfSafe(Lister& lister);

    std::function<void(VyxBrowserFileSystemModel*)> m_prepare;
    std::shared_ptr<ThumbnailLoader> m_loader;
    QList<Lister> m_listers;
};
