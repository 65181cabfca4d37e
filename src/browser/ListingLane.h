#pragma once

#include "browser/ListingRequest.h"

#include <QByteArray>
#include <QString>

#include <memory>

// One listing thread: the folders of one file system (one mount), listed and then watched one at
// a time, in the order asked. A share that stops answering holds its own lane only. The thread is
// never joined: it shares only this lane's state, so the window, other lanes and the end of the
// process never wait for it.
//
// A folder is opened from its mount's root without crossing into another mount or following a
// link, so that a lane asks no file system but its own; a path the kernel can only walk through
// links or other mounts is handed to a lane of its own (see FolderLister). An entry a mount stands
// on is never looked at: the mount's own lane would be the one to ask.
class ListingLane
{
public:
    // `mountPoint` empty: the lane walks whole paths (links followed), for one folder alone.
    ListingLane(QString mountPoint, QByteArray device);
    ~ListingLane();
    ListingLane(const ListingLane&) = delete;
    ListingLane& operator=(const ListingLane&) = delete;

    // Lists the request's folder after those asked before, then watches it until cancelled or
    // until a later request comes.
    void ask(std::shared_ptr<ListingRequest> request);
    // The thread ends once it lists and watches nothing: its mount left the table.
    void retire();
    // Wakes the thread: a request was cancelled, it lets go of its folder.
    void nudge();

    const QString& mountPoint() const { return m_mountPoint; }
    const QByteArray& device() const { return m_device; }

    // How many listings were begun on listing threads, all told (tests count).
    static quint64 listingsBegun();

    struct Shared;

private:
    QString m_mountPoint;
    QByteArray m_device;
    std::shared_ptr<Shared> m_shared;
};
