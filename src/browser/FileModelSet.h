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
    // known, and a model that waits holds only that folder.
    VyxBrowserFileSystemModel* modelFor(const QString& folder, const FolderFileSystems& mounts,
                                        const FolderFileSystems::Listing& listing);

    // The most links of one folder a folder change walks on the caller's thread.
    static constexpr int linksWalked = 64;

    ThumbnailLoader* loader() const { return m_loader.get(); }

private:
    struct Lister {
        VyxBrowserFileSystemModel* model;
        // The mounts that may not answer which the model has asked, or may ask again.
        QSet<QByteArray> asked;
    };
    void countFoldersAgain(const FolderFileSystems& mounts);
    static void watchIfSafe(const Lister& lister);

    std::function<void(VyxBrowserFileSystemModel*)> m_prepare;
    std::shared_ptr<ThumbnailLoader> m_loader;
    QList<Lister> m_listers;
};
