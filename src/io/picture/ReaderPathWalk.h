#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// The reader's own walk of a file's path, before the file is opened: step by step, as the
// kernel's walk goes. A step the kernel's caches answer asks no file system; before any other (a
// look-up in a folder, a link read, the file itself, which its reader opens next) the walk tells
// which mount it is about to ask, so that the program knows where the reader may wait from then
// on: a share whose server went away holds it there, the link it came by lying elsewhere or not.
// A step that would ask one of the mounts a reader let go of may still wait on is not taken.
class ReaderPathWalk
{
public:
    // Tells `lead` the id of each mount the walk is about to ask, each time it is another than
    // the last told, with the kernel's name of the folder or file the step is taken from. False
    // when it stopped before asking one of `held` (told first).
    using Lead = std::function<void(const QByteArray& mountId, const QByteArray& name)>;
    static bool walk(const QString& path, const QList<QByteArray>& held, const Lead& lead);
};
