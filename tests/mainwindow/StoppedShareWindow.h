#pragma once

// A main window that reads pictures from network shares of the test's own which stop answering
// (StallingShare), through the real picture reader. The test acts from inside the window's waits
// as a user acts on what a wait shows. Before the window is taken apart every share answers again
// and no reader the test left held holds a file system: nothing of the teardown waits on a share.

#include "MainWindowFixture.h"
#include "StallingShare.h"

#include <QColor>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace MainWindowTest {

class StoppedShareWindow : public MainWindowFixture
{
protected:
    void TearDown() override;

    // A share mounted at the test's folder/`name`; the caller asserts that it is ready.
    StallingShare& mountShare(const QString& name);
    // Every share answers (for a watchdog's thread too: no other thread tells them anything then).
    void answerAll();
    // A 4 x 3 picture of one colour at `path`: a share's file is written in its backing folder.
    static bool writePicture(const QString& path, QRgb colour);
    // Esc, as the user presses it in the window.
    void pressEsc();
    // Whether the window shows the busy pointer.
    static bool busyPointer();
    // What the window's status bar says now.
    QString statusWords() const;
    // Readers of this process that wait in the kernel on a share's answer (held ones too).
    static int readersWaitingOnAShare();

    std::vector<std::unique_ptr<StallingShare>> shares;
};

// Looks at the window every few milliseconds from inside each of its waits (a pick's, a drop's),
// and runs `act` once, the first time `ready` holds there.
class InTheWait
{
public:
    InTheWait(std::function<bool()> ready, std::function<void()> act);
    ~InTheWait();
    InTheWait(const InTheWait&) = delete;
    InTheWait& operator=(const InTheWait&) = delete;

    bool acted() const { return m_acted; }

private:
    QTimer m_timer;
    bool m_acted = false;
};

} // namespace MainWindowTest
