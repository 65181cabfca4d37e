#pragma once

#include <QEventLoop>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// A wait on the GUI thread for one thing that ends by itself (a render, a keyring's answer),
// which the user may end early with Esc.
//
// Meanwhile the event loop goes on: windows repaint, timers fire, replies arrive. But no user
// input reaches the windows that were open when the wait began (keys, clicks, wheel, drops,
// shortcuts, the window manager's close), so no other command runs inside the wait; that input
// is dropped, not replayed afterwards. A dialog that opens during the wait (a reply's message
// box) takes its own input as usual. The wait shows a busy cursor.
//
// The user ends a wait with Esc, or with the mouse on a control the wait lets through (the
// keyboard may be another program's: the one a drag came from). Drags reach the widgets that
// take drops during waits (they keep them for later), and no other.
class ModalWait : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Ended, Escaped };

    explicit ModalWait(QObject* parent = nullptr);
    ~ModalWait() override;

    // Ends the wait; before exec() it makes exec() return at once.
    void end();
    bool hasEnded() const { return m_ended; }
    // Waits until end() or Esc.
    Outcome exec();
    // Ends the wait as Esc does: the user gave up on it.
    void stop();
    // The mouse reaches `control` (and what it holds) while the wait runs.
    void letThrough(QWidget* control);
    // Whether a wait runs, anywhere in the program.
    static bool isWaiting();
    // Drags and drops reach `target` during every wait, as at any other time; the target keeps
    // a drop made meanwhile for when no wait runs. For the life of `target`.
    static void takeDropsDuringWaits(QWidget* target);
    // Calls `call` once no wait runs, from the event loop (soon, when none runs now); dropped with
    // `context`.
    static void whenNoneWaits(QObject* context, std::function<void()> call);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool reachesControl(QObject* watched, QEvent* event);

    QEventLoop m_loop;
    bool m_ended = false;
    bool m_escaped = false;
    bool m_running = false;
    QPointer<QWidget> m_modalAtStart;
    QPointer<QWidget> m_control;
    // A press the control took: its release goes to it wherever the mouse is then.
    bool m_controlPressed = false;
};
