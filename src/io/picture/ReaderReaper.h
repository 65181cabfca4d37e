#pragma once

#include "io/picture/FileMounts.h"

#include <QList>
#include <QString>

#include <functional>

#include <sys/types.h>

// Reaps the reader processes the program has let go of. A reader killed while the kernel holds it
// (a read from a mount whose server stopped answering) ends only when the kernel lets it; nothing
// that holds a read or the window waits for that: a thread of its own looks now and then.
//
// A reader stopped while it read a file (at its time limit, or by Esc) is given the time a reader
// of its size may take to end on a busy machine; one that outlives it is held by the system, and
// so would be any new reader of a file on the same file system, which therefore starts none until
// it has ended. The file system is the one the read was on when it was stopped (see ReadPlace),
// whatever its path leads to by then; a new read's is the one its path leads to (see FileMounts),
// by whatever link or bind mount it is reached. Any thread.
class ReaderReaper
{
public:
    enum class Hold {
        None,   // no reader let go of from the file system is left
        Ending, // one is, within the time it may take to end
        Held,   // one has outlived that time
    };

    // Takes `pid`, already killed; it is reaped once it has ended. `stalledOn` names the file it
    // was reading when it was stopped, if it was, and `mount` the file system that read was on;
    // `endingMs` is the time it may take to end; `silentMs`, how long it had said nothing when
    // it was stopped (its file system has not answered it for at least that long).
    static void letGo(pid_t pid, const QString& stalledOn = QString(), const FileMounts::Mount& mount = {},
                      int endingMs = 0, qint64 silentMs = 0);
    // A read of `path` on `mount` the window gave up on (Esc) whose reader its own thread is still
    // to stop: counted as a reader let go of until settle(); a reader it lets go of then counts
    // itself.
    static quint64 expect(const QString& path, const FileMounts::Mount& mount, int endingMs);
    static void settle(quint64 expected);

    // Readers let go of that have not ended yet.
    static int waiting();
    // How the file system of `path` (or `mount`) stands, at once.
    static Hold holdOn(const QString& path);
    static Hold holdOn(const FileMounts::Mount& mount);
    // Waits while a reader let go of from the file system of `path` (or `mount`, where a read of
    // `path` would wait) is within the time it may take to end, polling `giveUp` meanwhile. None
    // once none is left; Held (with *words, when given, to say so) once one has outlived its time;
    // Ending when `giveUp` said so first.
    static Hold await(const QString& path, const std::function<bool()>& giveUp, QString* words = nullptr);
    static Hold await(const FileMounts::Mount& mount, const QString& path, const std::function<bool()>& giveUp,
                      QString* words = nullptr);
    // The devices (file systems) that hold or may hold a reader let go of: a reader of another
    // file, whose walk of its path would step onto one, stops before it.
    static QList<QByteArray> devicesLetGo();

    // Calls `ended` (on the reaper's thread, with nothing locked) each time a held reader has
    // ended; the number given takes it back.
    static int onHeldEnded(std::function<void()> ended);
    static void removeHeldEnded(int listener);
};
