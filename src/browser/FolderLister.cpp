/*
 * Hands each listing to a lane (a shared ListingLane) keyed by the mount id of the mount holding
 * the folder in the current table, or by "path:" and the folder where the table names no holder.
 * list() first retires lanes whose mount id has left the table, then builds the request and wraps
 * its delivery so that an ELOOP, EXDEV or ESTALE failure moves the request to a path lane of its
 * own instead of reaching the caller. m_asked keeps each request's lane key so that cancel() finds
 * the lane: path lanes end with their request, while mount lanes are only nudged.
 */
#include "browser/FolderLister.h"

#include "browser/FolderMounts.h"
#include "browser/ListingLane.h"

#include <cerrno>

namespace {

QByteArray laneOfItsOwn(const QString& folder)
{
    // The "path:" prefix is what list() and cancel() test to tell a lane of one folder from a
    // mount's lane: "/mnt/a" gives the key "path:/mnt/a".
    return QByteArray("path:") + folder.toUtf8();
}

} // namespace

FolderLister& FolderLister::instance()
{
    // Never freed: its lanes' threads may outlive everything else.
    static auto* lister = new FolderLister;
    return *lister;
}

ListingLane& FolderLister::laneFor(const QByteArray& key, const QString& point, const QByteArray& device)
{
    // operator[] inserts an empty pointer for an unknown key, so a lane is made once, with the
    // point and device of its first caller; later calls with that key keep them.
    std::shared_ptr<ListingLane>& lane = m_lanes[key];
    if (!lane)
        lane = std::make_shared<ListingLane>(point, device);
    return *lane;
}

std::shared_ptr<ListingRequest> FolderLister::list(const QString& folder, const QSet<QString>& suffixes, Delivery deliver)
{
    const FolderMounts mounts = FolderMounts::current();
    // Lanes of mounts gone end once they let go of what they list.
    for (auto lane = m_lanes.begin(); lane != m_lanes.end();) {
        // Path lanes are never swept here; they end only through cancel().
        if (!lane.key().startsWith("path:") && !mounts.contains(lane.key())) {
            (*lane)->retire();
            lane = m_lanes.erase(lane);
        } else {
            ++lane;
        }
    }
    auto request = std::make_shared<ListingRequest>();
    request->folder = folder;
    request->suffixes = suffixes;
    const FolderMounts::Mount holder = mounts.holderOf(folder);
    request->mountPoint = holder.point;
    request->mountDevice = holder.device;
    request->mountPoints = mounts.points();
    // A raw pointer, not the shared_ptr: capturing the shared_ptr in the request's own deliver
    // would make the request hold itself.
    ListingRequest* asked = request.get();
    request->deliver = [this, asked, deliver = std::move(deliver)](ListingRequest::Event event, const FolderEntries& entries,
                                                                   int error) {
        // Already moved to a path lane, so a second such failure goes to the caller instead of
        // moving again.
        const bool strayed = m_asked.value(asked).startsWith("path:");
        if (event == ListingRequest::Event::Failed && !strayed && (error == ELOOP || error == EXDEV || error == ESTALE)) {
            // Through a link, or another mount than the table showed: walked whole on a lane of its own.
            const QByteArray key = laneOfItsOwn(asked->folder);
            m_asked.insert(asked, key);
            laneFor(key, QString(), QByteArray()).ask(asked->shared_from_this());
            return;
        }
        deliver(event, entries, error);
    };
    // An empty holder id (the table could not be read) also gets a path lane, with no mount point.
    const QByteArray key = holder.id.isEmpty() ? laneOfItsOwn(folder) : holder.id;
    m_asked.insert(asked, key);
    laneFor(key, holder.id.isEmpty() ? QString() : holder.point, holder.device).ask(request);
    return request;
}

void FolderLister::cancel(const std::shared_ptr<ListingRequest>& request)
{
    if (!request)
        return;
    // Set before the lane is told, so the lane's thread can see it; take() also makes a second
    // cancel find no key and return.
    request->cancelled.store(true);
    const QByteArray key = m_asked.take(request.get());
    const auto lane = m_lanes.find(key);
    if (lane == m_lanes.end())
        return;
    // A path lane serves one folder, so it ends with that request.
    if (key.startsWith("path:")) {
        (*lane)->retire();
        m_lanes.erase(lane);
    } else {
        (*lane)->nudge();
    }
}
