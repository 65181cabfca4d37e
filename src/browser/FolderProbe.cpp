#include "browser/FolderProbe.h"

#include <QFile>
#include <QHash>

#include <chrono>
#include <thread>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long after its answer a probe still vouches for a look of the window's thread: far longer
// than the window takes to heed it, short beside the seconds a share takes to go away.
constexpr std::chrono::milliseconds lately(500);

long long now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The probes under way, by folder and mounts. Reached only from the main thread; never freed,
// as the threads it names may outlive everything else.
QHash<QByteArray, std::weak_ptr<FolderProbe::State>>& probesUnderWay()
{
    static auto* probes = new QHash<QByteArray, std::weak_ptr<FolderProbe::State>>;
    return *probes;
}

void askPermissions(int folder, const char* name)
{
    for (const int mode : {R_OK, W_OK, X_OK})
        ::faccessat(folder, name, mode, 0);
}

// The deepest folder of the path that is there, and why the next one is not: after a look as the
// model's, these looks are answered from the kernel's caches or come back as soon as it did.
void noteWhatIsThere(const QByteArray& folder, FolderProbe::State& state)
{
    struct stat status {};
    state.reached = "/";
    for (qsizetype slash = folder.indexOf('/', 1);; slash = folder.indexOf('/', slash + 1)) {
        const QByteArray step = slash > 0 ? folder.left(slash) : folder;
        if (::stat(step.constData(), &status) != 0) {
            state.failure = errno ? errno : ENOENT;
            return;
        }
        if (!S_ISDIR(status.st_mode)) {
            state.failure = ENOTDIR;
            return;
        }
        state.reached = step;
        if (slash < 0)
            return;
    }
}

void lookAsTheModelWould(const QByteArray& folder, const std::shared_ptr<FolderProbe::State>& state)
{
    struct stat status {};
    // The model's look-up of the folder makes a node for each folder of its path, "/" first.
    const auto lookUp = [&status](const char* path) {
        ::access(path, F_OK);
        ::stat(path, &status);
        ::lstat(path, &status);
        askPermissions(AT_FDCWD, path);
    };
    lookUp("/");
    for (qsizetype slash = folder.indexOf('/', 1); slash > 0; slash = folder.indexOf('/', slash + 1))
        lookUp(folder.left(slash).constData());
    lookUp(folder.constData());
    // Its listing looks at every entry ("." and ".." too) before it shows the first.
    if (DIR* entries = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(entries)) {
            ::fstatat(::dirfd(entries), entry->d_name, &status, AT_SYMLINK_NOFOLLOW);
            ::fstatat(::dirfd(entries), entry->d_name, &status, 0);
            askPermissions(::dirfd(entries), entry->d_name);
        }
        ::closedir(entries);
    }
    noteWhatIsThere(folder, *state);
    state->answeredAt.store(now());
    state->answered.store(true);
}

} // namespace

FolderProbe::FolderProbe(QString folder, QByteArray mounts, std::shared_ptr<State> state)
    : m_folder(std::move(folder)), m_mounts(std::move(mounts)), m_state(std::move(state))
{
}

bool FolderProbe::answeredLately() const
{
    constexpr long long bound = std::chrono::duration_cast<std::chrono::nanoseconds>(lately).count();
    return answered() && now() - m_state->answeredAt.load() <= bound;
}

std::shared_ptr<FolderProbe> FolderProbe::start(const QString& folder, const QByteArray& mounts)
{
    const QByteArray path = QFile::encodeName(folder);
    const QByteArray key = path + '\0' + mounts;
    QHash<QByteArray, std::weak_ptr<State>>& probes = probesUnderWay();
    for (auto probe = probes.begin(); probe != probes.end();) {
        const std::shared_ptr<State> state = probe->lock();
        if (!state || state->answered.load())
            probe = probes.erase(probe);
        else
            ++probe;
    }
    std::shared_ptr<State> state = probes.value(key).lock();
    if (!state) {
        state = std::make_shared<State>();
        probes.insert(key, state);
        std::thread([path, state] { lookAsTheModelWould(path, state); }).detach();
    }
    return std::shared_ptr<FolderProbe>(new FolderProbe(folder, mounts, state));
}

QString FolderProbe::reached() const
{
    return QFile::decodeName(m_state->reached);
}

std::shared_ptr<FolderProbe> FolderProbe::lookAt(const QString& path, const QByteArray& mount)
{
    const QByteArray name = QFile::encodeName(path);
    // Never one with a folder's probe: that lists what the path holds.
    const QByteArray key = QByteArray("look") + '\0' + name + '\0' + mount;
    QHash<QByteArray, std::weak_ptr<State>>& probes = probesUnderWay();
    std::shared_ptr<State> state = probes.value(key).lock();
    if (!state || state->answered.load()) {
        state = std::make_shared<State>();
        probes.insert(key, state);
        std::thread([name, state] {
            struct stat status {};
            if (::stat(name.constData(), &status) != 0)
                state->failure = errno ? errno : ENOENT;
            state->answeredAt.store(now());
            state->answered.store(true);
        }).detach();
    }
    return std::shared_ptr<FolderProbe>(new FolderProbe(path, mount, state));
}
