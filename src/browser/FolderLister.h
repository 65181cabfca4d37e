#pragma once

#include "browser/ListingRequest.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class ListingLane;

// The browser's listing threads, one a mount (see ListingLane), chosen by the kernel's mount table
// as it stands when a listing is asked: a folder is listed by the lane of the mount that holds it.
// A path the kernel walks through links or a mount the table did not show yet is listed by a lane
// of its own. Lanes of mounts that left the table end once idle. Window's thread only.
class FolderLister
{
public:
    static FolderLister& instance();

    using Delivery = std::function<void(ListingRequest::Event, const FolderEntries&, int error)>;
    // Lists `folder` (absolute, clean) and watches it until cancelled; what is found goes to
    // `deliver` on the window's thread.
    std::shared_ptr<ListingRequest> list(const QString& folder, const QSet<QString>& suffixes, Delivery deliver);
    void cancel(const std::shared_ptr<ListingRequest>& request);

    // The lanes now (tests count them).
    int lanes() const { return int(m_lanes.size()); }

private:
    FolderLister() = default;
    ListingLane& laneFor(const QByteArray& key, const QString& point, const QByteArray& device);

    QHash<QByteArray, std::shared_ptr<ListingLane>> m_lanes;
    // The lane each request not cancelled was given.
    QHash<const ListingRequest*, QByteArray> m_asked;
};
