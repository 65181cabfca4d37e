#include "browser/FolderProbe.h"

#include <QFile>
#include <QHash>

#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The probes under way, by folder and mounts. Reached only from the main thread; never freed,
// as the threads it names may outlive everything else.
QHash<QByteArray, std::weak_ptr<FolderProbe::State>>& probesUnderWay()
{
    static auto* probes = new QHash<QByteArray, std::weak_ptr<FolderProbe::State>>;
    return *probes;
}

void lookAsTheModelWould(const QByteArray& folder, const std::shared_ptr<FolderProbe::State>& state)
{
    struct stat status {};
    // The model's look-up of the folder makes a node for each folder of its path.
    for (qsizetype slash = folder.indexOf('/', 1); slash > 0; slash = folder.indexOf('/', slash + 1))
        ::stat(folder.left(slash).constData(), &status);
    ::stat(folder.constData(), &status);
    // Its listing looks at every entry, links followed, before it shows the first.
    if (DIR* entries = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(entries))
            ::fstatat(::dirfd(entries), entry->d_name, &status, 0);
        ::closedir(entries);
    }
    state->answered.store(true);
}

} // namespace

FolderProbe::FolderProbe(QString folder, std::shared_ptr<State> state)
    : m_folder(std::move(folder)), m_state(std::move(state))
{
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
    return std::shared_ptr<FolderProbe>(new FolderProbe(folder, state));
}
