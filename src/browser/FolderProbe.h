#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

// Looks at a folder as the browser's file model would (each folder of its path, then its
// listing with every entry, links followed), on a thread of its own that nobody waits for: on a
// share whose server went away the look waits in the kernel, maybe for good. The thread is left
// to itself; it holds only what it shares with its probe, so that a look that never ends holds
// neither the window, nor a later probe, nor the end of the process.
class FolderProbe
{
public:
    // A probe of `folder` under way for the same mounts (say `mounts`, the kernel's ids of those
    // that may not answer) is joined rather than started again: a look at a share that stopped
    // answering costs one waiting thread however often the user goes back to it.
    static std::shared_ptr<FolderProbe> start(const QString& folder, const QByteArray& mounts);

    const QString& folder() const { return m_folder; }
    // The look came back: the folder answers (or is gone, which the model tells).
    bool answered() const { return m_state->answered.load(); }

    struct State {
        std::atomic<bool> answered{false};
    };

private:
    FolderProbe(QString folder, std::shared_ptr<State> state);

    QString m_folder;
    std::shared_ptr<State> m_state;
};
