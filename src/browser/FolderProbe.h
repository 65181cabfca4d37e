#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

// Looks at a folder as the browser's file model would, with the same calls, on a thread of its own
// that nobody waits for: on a share whose server went away the look waits in the kernel, maybe for
// good. The thread is left to itself; it holds only what it shares with its probe, so that a look
// that never ends holds neither the window, nor a later probe, nor the end of the process.
//
// The calls are those of the toolkit's model (Qt 6): its look-up of a path it does not know asks,
// on the window's thread, whether each folder of the path exists (access()), its attributes
// (stat) and whether it is a link (lstat), and compares its permissions (access() for reading,
// writing, running) when its listing reports it again; its listing opens the folder and looks at
// each entry as a link, as what the link leads to, and for the same permissions. A share may answer
// some of these and not others: attributes while its permission checks wait, say (a FUSE share
// asks its server for each, an NFS mount when its cache is cold).
class FolderProbe
{
public:
    // A probe of `folder` under way for the same mounts (say `mounts`, the kernel's ids of those
    // that may not answer) is joined rather than started again: a look at a share that stopped
    // answering costs one waiting thread however often the user goes back to it.
    static std::shared_ptr<FolderProbe> start(const QString& folder, const QByteArray& mounts);

    const QString& folder() const { return m_folder; }
    // The look came back: the folder answers, or is gone (see there()).
    bool answered() const { return m_state->answered.load(); }
    // It came back a moment ago, so that a look of the window's thread now follows it closely: a
    // share may stop answering at any time, and one that answered long ago vouches for nothing.
    bool answeredLately() const;
    // The same look again, for a probe that answered too long ago.
    std::shared_ptr<FolderProbe> again() const { return start(m_folder, m_mounts); }

    // Once answered: whether the folder was there, each folder of its path too; if it was not,
    // the deepest folder of its path that was, and the error of the look that failed (ENOENT
    // where a folder was removed or renamed, ENOTCONN where a share's connection died).
    bool there() const { return m_state->failure == 0; }
    QString reached() const;
    int failure() const { return m_state->failure; }
    // A look at `path` alone (a share's root, as a listing's look at that entry reaches it),
    // joined as start() joins.
    static std::shared_ptr<FolderProbe> lookAt(const QString& path, const QByteArray& mount);

    struct State {
        std::atomic<bool> answered{false};
        // When, on the steady clock (its count of nanoseconds).
        std::atomic<long long> answeredAt{0};
        // Written before `answered`.
        QByteArray reached;
        int failure = 0;
    };

private:
    FolderProbe(QString folder, QByteArray mounts, std::shared_ptr<State> state);

    QString m_folder;
    QByteArray m_mounts;
    std::shared_ptr<State> m_state;
};
