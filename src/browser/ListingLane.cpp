/*
 * Runs one detached thread per lane that lists folders from a queue and then keeps each listed
 * folder watched. ask() pushes a request under the mutex and writes the eventfd `wake`. run()
 * polls `wake` and an inotify descriptor, takes the next uncancelled request, and lists it through
 * list(), which posts Found batches and then Listed or Failed; a listed folder becomes a Watch.
 * Watched folders are listed again by listAgain() once inotify changes settle, and lookAgain()
 * checks them on a timer for a replaced or vanished folder. The lane and the thread each hold the
 * Shared state by shared_ptr, and the thread ends once retired with an empty queue and no watches,
 * setting `exited` so that later ask() and nudge() write nothing.
 */
#include "browser/ListingLane.h"

#include "browser/WindowPostbox.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Counted on every list() and listAgain() call, across all lanes.
std::atomic<quint64> s_listingsBegun{0};

// A folder shown is looked at again this often where its file system tells no changes (a share
// changed on its server), and a gone folder is noticed within about as long.
constexpr std::chrono::milliseconds lookAgainEvery(1000);
// Changes told come in bursts (a photo written, a folder copied): listed again once they pause,
// and at least this often while they go on.
constexpr std::chrono::milliseconds changesSettle(100);
// Caps the settle wait: changes arriving 30 ms apart without pause still get the folder listed
// again 500 ms after the first of them.
constexpr std::chrono::milliseconds changesAtMost(500);
// Rows found are handed on in batches: by count, or once this long passed since the last.
constexpr int batchEntries = 256;
constexpr std::chrono::milliseconds batchEvery(50);

// The device as "major:minor" text, e.g. "8:1"; compared with the lane's device and stamped into
// each row.
QByteArray deviceText(dev_t device)
{
    return QByteArray::number(major(device)) + ':' + QByteArray::number(minor(device));
}

// Returns the new descriptor, or -1 with errno set; a link on the way fails with ELOOP and a mount
// crossed with EXDEV, which lookAgain() reads as a replaced folder.
int openBeneath(int root, const QByteArray& relative, int flags)
{
    open_how how{};
    how.flags = quint64(flags | O_CLOEXEC);
    // Neither into another mount nor through a link: only this lane's file system is asked.
    how.resolve = RESOLVE_NO_XDEV | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, root, relative.isEmpty() ? "." : relative.constData(), &how, sizeof how);
    return int(fd);
}

// One listed folder kept open: `root` and `folder` are owned here and released by stopWatching().
// `status` is the folder's stat at listing, whose device and inode identify it. A null `request`
// marks the watch as done, and forgetCancelled() then drops it.
struct Watch {
    std::shared_ptr<ListingRequest> request;
    int root = -1;
    int folder = -1;
    int watch = -1;
    QByteArray relative;
    struct stat status {};
    // Set by inotify events; `firstChange` and `lastChange` bound how long a relist waits.
    bool dirty = false;
    Clock::time_point firstChange;
    Clock::time_point lastChange;
    Clock::time_point nextLook;
};

// Cancellation is checked here and again on the window's thread, since a request may be cancelled
// while the call waits in the postbox.
void post(const std::shared_ptr<ListingRequest>& request, ListingRequest::Event event, FolderEntries entries = {},
          int error = 0)
{
    if (request->cancelled.load())
        return;
    WindowPostbox::post([request, event, entries = std::move(entries), error] {
        if (!request->cancelled.load() && request->deliver)
            request->deliver(event, entries, error);
    });
}

// Tries the text after every dot but a leading one, in lower case: "a.Tar.GZ" tests "tar.gz", then
// "gz"; ".jpg" alone matches nothing.
bool listedSuffix(const QString& name, const QSet<QString>& suffixes)
{
    for (qsizetype dot = name.indexOf(QLatin1Char('.'), 1); dot > 0; dot = name.indexOf(QLatin1Char('.'), dot + 1)) {
        if (suffixes.contains(name.mid(dot + 1).toLower()))
            return true;
    }
    return false;
}

// The folder's entries, read through `folder` (an open folder). `found` gets them in batches as
// they come, where given.
bool readEntries(int folder, const ListingRequest& request, const QByteArray& device, FolderEntries* all,
                 const std::function<void(FolderEntries&&)>& found)
{
    // A duplicate goes to fdopendir because closedir() closes the descriptor it holds, and
    // `folder` must stay open for later relists. The duplicate shares the file offset, so it is
    // rewound before reading.
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* entries = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!entries) {
        if (copy >= 0)
            ::close(copy);
        return false;
    }
    ::rewinddir(entries);
    FolderEntries batch;
    Clock::time_point lastBatch = Clock::now();
    // Builds the full path compared with `mountPoints`: "/" with "x" gives "/x", "/a" with "x"
    // gives "/a/x".
    const QString prefix = request.folder == QLatin1String("/") ? request.folder : request.folder + QLatin1Char('/');
    while (const dirent* entry = ::readdir(entries)) {
        if (request.cancelled.load())
            break;
        // Hidden entries, "." and ".." among them, are not listed.
        if (entry->d_name[0] == '.')
            continue;
        FolderEntry row;
        row.name = QFile::decodeName(entry->d_name);
        row.device = device;
        unsigned char type = entry->d_type;
        // A mount point is never stat'ed, so the file system mounted there is never asked.
        const bool mountedOn = request.mountPoints.contains(prefix + row.name);
        if (type == DT_LNK)
            continue;
        // fstatat only where the type is unknown, or for a listed file, whose size and time are
        // needed. An entry it cannot stat is skipped.
        if (!mountedOn && (type == DT_UNKNOWN || (type == DT_REG && listedSuffix(row.name, request.suffixes)))) {
            struct stat status {};
            if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
            if (type == DT_REG) {
                row.size = status.st_size;
                // Milliseconds: tv_sec 10 and tv_nsec 250000000 give 10250.
                row.modified = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
            }
        }
        // A mount point with no type known still shows as a folder.
        if (type == DT_DIR || (mountedOn && type == DT_UNKNOWN)) {
            row.folder = true;
            // A mount's root shows another file system.
            if (mountedOn)
                row.device.clear();
        } else if (type != DT_REG || !listedSuffix(row.name, request.suffixes)) {
            // Anything that is neither a folder nor a regular file with a listed suffix is
            // dropped.
            continue;
        }
        all->append(row);
        if (found) {
            batch.append(row);
            // Flushed at 256 rows, or when 50 ms have passed since the last batch; this is checked
            // only when a row is added.
            if (batch.size() >= batchEntries || Clock::now() - lastBatch >= batchEvery) {
                found(std::move(batch));
                batch.clear();
                lastBatch = Clock::now();
            }
        }
    }
    ::closedir(entries);
    // The remainder, which may be fewer than a full batch.
    if (found && !batch.isEmpty())
        found(std::move(batch));
    return true;
}

} // namespace

// Shared between the lane and its thread. `mutex` guards `queue`, `retired` and `exited`; `point`,
// `device` and `wake` are set before the thread starts.
struct ListingLane::Shared {
    QString point;
    QByteArray device;
    std::mutex mutex;
    std::deque<std::shared_ptr<ListingRequest>> queue;
    bool retired = false;
    bool exited = false;
    int wake = -1;

    void run();
    void list(const std::shared_ptr<ListingRequest>& request, Watch& watch);
    void lookAgain(Watch& watch);
    void listAgain(Watch& watch);
    void stopWatching(Watch& watch, int notices);
    int openFolder(const ListingRequest& request, int* root, QByteArray* relative, int* error) const;
};

// With a mount point, opens the mount's root and then the folder beneath it. On success the caller
// owns both the returned folder and `*root`; on failure it gets -1 with `*error` set.
int ListingLane::Shared::openFolder(const ListingRequest& request, int* root, QByteArray* relative, int* error) const
{
    *root = -1;
    if (point.isEmpty()) {
        // A lane of its own for a path through links: the kernel walks it whole.
        const int folder = ::open(QFile::encodeName(request.folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        *error = folder < 0 ? errno : 0;
        return folder;
    }
    *root = ::open(QFile::encodeName(point).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat status {};
    // The root no longer shows the lane's device, so ESTALE is returned and nothing is opened
    // beneath it.
    if (*root < 0 || ::fstat(*root, &status) != 0 || deviceText(status.st_dev) != device) {
        // Another mount stands there now: the window asks again by the table as it is.
        *error = ESTALE;
        if (*root >= 0)
            ::close(*root);
        *root = -1;
        return -1;
    }
    *relative = QFile::encodeName(request.folder.mid(point.size()));
    while (relative->startsWith('/'))
        relative->remove(0, 1);
    const int folder = openBeneath(*root, *relative, O_RDONLY | O_DIRECTORY);
    *error = folder < 0 ? errno : 0;
    return folder;
}

// Resets the watch to its defaults as well, which nulls `request`.
void ListingLane::Shared::stopWatching(Watch& watch, int notices)
{
    if (watch.watch >= 0)
        ::inotify_rm_watch(notices, watch.watch);
    if (watch.folder >= 0)
        ::close(watch.folder);
    if (watch.root >= 0)
        ::close(watch.root);
    watch = Watch{};
}

// On success the descriptors pass into `watch`. On failure both are closed, Failed is posted with
// the error (EIO where none was given), and `watch` stays empty, so run() keeps nothing.
void ListingLane::Shared::list(const std::shared_ptr<ListingRequest>& request, Watch& watch)
{
    ++s_listingsBegun;
    int root = -1;
    QByteArray relative;
    int error = 0;
    const int folder = openFolder(*request, &root, &relative, &error);
    struct stat status {};
    if (folder < 0 || ::fstat(folder, &status) != 0) {
        if (folder >= 0)
            ::close(folder);
        if (root >= 0)
            ::close(root);
        post(request, ListingRequest::Event::Failed, {}, error ? error : EIO);
        return;
    }
    FolderEntries all;
    // Rows carry the device of the folder itself, as fstat reports it.
    const bool read = readEntries(folder, *request, deviceText(status.st_dev), &all, [&request](FolderEntries&& batch) {
        post(request, ListingRequest::Event::Found, std::move(batch));
    });
    if (!read) {
        ::close(folder);
        if (root >= 0)
            ::close(root);
        post(request, ListingRequest::Event::Failed, {}, errno ? errno : EIO);
        return;
    }
    post(request, ListingRequest::Event::Listed);
    watch.request = request;
    watch.root = root;
    watch.folder = folder;
    watch.relative = relative;
    watch.status = status;
    // The first check for a replaced folder comes one interval after listing.
    watch.nextLook = Clock::now() + lookAgainEvery;
}

// Posts the whole listing as Changed; a failed read posts nothing. `dirty` is cleared before
// reading, so events arriving during the read mark the folder again.
void ListingLane::Shared::listAgain(Watch& watch)
{
    ++s_listingsBegun;
    watch.dirty = false;
    FolderEntries all;
    struct stat status {};
    if (::fstat(watch.folder, &status) == 0)
        watch.status.st_mtim = status.st_mtim;
    if (readEntries(watch.folder, *watch.request, deviceText(watch.status.st_dev), &all, {}))
        post(watch.request, ListingRequest::Event::Changed, std::move(all));
}

// Reopens the path and compares device and inode with the folder listed. A changed modification
// time relists, which also covers file systems that report no changes. Resetting `request` ends
// the watch.
void ListingLane::Shared::lookAgain(Watch& watch)
{
    watch.nextLook = Clock::now() + lookAgainEvery;
    const ListingRequest& request = *watch.request;
    const int there = watch.root >= 0 ? openBeneath(watch.root, watch.relative, O_PATH | O_DIRECTORY)
                                      : ::open(QFile::encodeName(request.folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (there < 0) {
        const int error = errno;
        // A link or a mount where the folder was: another folder stands at the path.
        post(watch.request, error == ELOOP || error == EXDEV ? ListingRequest::Event::Replaced : ListingRequest::Event::Failed,
             {}, error);
        watch.request.reset();
        return;
    }
    struct stat status {};
    const bool same = ::fstat(there, &status) == 0 && status.st_dev == watch.status.st_dev && status.st_ino == watch.status.st_ino;
    ::close(there);
    if (!same) {
        post(watch.request, ListingRequest::Event::Replaced);
        watch.request.reset();
        return;
    }
    if (status.st_mtim.tv_sec != watch.status.st_mtim.tv_sec || status.st_mtim.tv_nsec != watch.status.st_mtim.tv_nsec)
        listAgain(watch);
}

void ListingLane::Shared::run()
{
    // May be -1; then only `wake` is polled, and changes are found by lookAgain() alone.
    const int notices = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The folders listed here and shown still, each watched.
    std::vector<Watch> watches;
    const auto forgetCancelled = [&] {
        for (auto watch = watches.begin(); watch != watches.end();) {
            if (watch->request && !watch->request->cancelled.load()) {
                ++watch;
                continue;
            }
            stopWatching(*watch, notices);
            watch = watches.erase(watch);
        }
    };
    for (;;) {
        int timeout = -1;
        // Wait until the earliest due time of any watch, clamped to 0..60000 ms; with no watches,
        // -1 waits for `wake`. Example: dirty, first change at t, last at t+450, next look at
        // t+1000 gives min(t+1000, t+550, t+500) = t+500.
        for (const Watch& watch : watches) {
            Clock::time_point next = watch.nextLook;
            if (watch.dirty)
                next = std::min({next, watch.lastChange + changesSettle, watch.firstChange + changesAtMost});
            const int wait = int(std::clamp<long long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count(), 0, 60000));
            timeout = timeout < 0 ? wait : std::min(timeout, wait);
        }
        {
            // More asked than listed so far: no waiting.
            std::lock_guard lock(mutex);
            if (!queue.empty())
                timeout = 0;
        }
        pollfd waits[2] = {{wake, POLLIN, 0}, {notices, POLLIN, 0}};
        ::poll(waits, notices >= 0 ? 2 : 1, timeout);
        // Reading the eventfd resets its count, so the next poll does not wake at once.
        if (waits[0].revents & POLLIN) {
            eventfd_t count = 0;
            ::eventfd_read(wake, &count);
        }
        forgetCancelled();
        std::shared_ptr<ListingRequest> next;
        {
            std::lock_guard lock(mutex);
            // Cancelled requests at the front are dropped; those further back are dropped when
            // they reach the front.
            while (!queue.empty() && queue.front()->cancelled.load())
                queue.pop_front();
            if (!queue.empty()) {
                next = queue.front();
                queue.pop_front();
            }
            // Decided under the mutex, so an ask() after this sees `exited` and pushes nothing.
            if (retired && !next && watches.empty()) {
                exited = true;
                break;
            }
        }
        if (next) {
            Watch watch;
            list(next, watch);
            if (watch.request && notices >= 0) {
                // Watched through the descriptor's /proc link, so inotify follows the directory
                // already opened rather than whatever the path names now.
                const QByteArray self = "/proc/self/fd/" + QByteArray::number(watch.folder);
                watch.watch = ::inotify_add_watch(notices, self.constData(),
                                                  IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE
                                                      | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
            }
            if (watch.request)
                watches.push_back(watch);
            // What else was asked meanwhile comes first.
            std::lock_guard lock(mutex);
            // Events wait in the inotify descriptor until the queue is empty.
            if (!queue.empty())
                continue;
        }
        if (notices >= 0 && (waits[1].revents & POLLIN)) {
            // Aligned for inotify_event; reading repeats until the nonblocking descriptor is
            // empty.
            alignas(inotify_event) char buffer[8192];
            for (ssize_t got; (got = ::read(notices, buffer, sizeof buffer)) > 0;) {
                for (ssize_t at = 0; at < got;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    for (Watch& watch : watches) {
                        if (event->wd != watch.watch)
                            continue;
                        // The folder itself went away or moved, so the next look is made at once
                        // instead of a relist.
                        if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                            watch.nextLook = Clock::now();
                        } else {
                            if (!watch.dirty)
                                watch.firstChange = Clock::now();
                            watch.dirty = true;
                            watch.lastChange = Clock::now();
                        }
                    }
                    // The fixed header plus the name padding that follows it.
                    at += ssize_t(sizeof(inotify_event)) + event->len;
                }
            }
        }
        for (Watch& watch : watches) {
            const Clock::time_point now = Clock::now();
            if (watch.request && now >= watch.nextLook)
                lookAgain(watch);
            if (watch.request && watch.dirty
                && (now >= watch.lastChange + changesSettle || now >= watch.firstChange + changesAtMost))
                listAgain(watch);
        }
        // Removes watches whose request lookAgain() reset during this pass.
        forgetCancelled();
    }
    for (Watch& watch : watches)
        stopWatching(watch, notices);
    if (notices >= 0)
        ::close(notices);
    ::close(wake);
}

// `point`, `device` and `wake` are filled before the thread starts; the thread keeps its own
// reference to the Shared state.
ListingLane::ListingLane(QString mountPoint, QByteArray device)
    : m_mountPoint(std::move(mountPoint)), m_device(std::move(device)), m_shared(std::make_shared<Shared>())
{
    WindowPostbox::prepare();
    m_shared->point = m_mountPoint;
    m_shared->device = m_device;
    m_shared->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::thread([shared = m_shared] { shared->run(); }).detach();
}

// Only retires: the thread ends by itself once its remaining watches are cancelled.
ListingLane::~ListingLane()
{
    retire();
}

void ListingLane::ask(std::shared_ptr<ListingRequest> request)
{
    std::lock_guard lock(m_shared->mutex);
    // After the thread has exited, a request is dropped and never answered.
    if (m_shared->exited)
        return;
    m_shared->queue.push_back(std::move(request));
    ::eventfd_write(m_shared->wake, 1);
}

void ListingLane::retire()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->retired = true;
    if (!m_shared->exited)
        ::eventfd_write(m_shared->wake, 1);
}

void ListingLane::nudge()
{
    std::lock_guard lock(m_shared->mutex);
    if (!m_shared->exited)
        ::eventfd_write(m_shared->wake, 1);
}

quint64 ListingLane::listingsBegun()
{
    return s_listingsBegun.load();
}
