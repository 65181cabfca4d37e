#pragma once

#include <QString>

#include <functional>

class QStatusBar;

// How the window's thread waits for the picture reader process: the read runs on a thread of its
// own while the window repaints, and Esc or a Stop button beside the wait's words ends the wait
// and the read (as a render's wait does), at once: the read, which owns what it touches, ends on
// its own thread.
//
// From its first moment the wait shows that it waits and that Esc ends it: the busy pointer, and
// words in the window's status bar naming the file read. A read from a share whose server went
// away may wait its whole time limit; the user must not take that for a window that hangs.
class PictureReadWait
{
public:
    // Makes every picture read on the window's thread wait this way.
    static void install();
    static void wait(const std::function<void()>& work, const std::function<void()>& cancel);

    // Where the waits say so (the main window's status bar); a bar deleted says nothing more.
    static void sayIn(QStatusBar* bar);
    // The words a wait for `path` shows (empty: a picture the window did not name).
    static QString words(const QString& path);
    // The object name of the control that ends a wait with the mouse.
    static QString stopControlName();

    // While one lives, a wait on the window's thread names `path`: the window knows which file its
    // pick or drop reads, the reader's wait does not.
    class Reading
    {
    public:
        explicit Reading(const QString& path);
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

    private:
        QString m_outer;
    };
};
