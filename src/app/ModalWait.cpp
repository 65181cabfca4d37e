/*
 * Runs a nested event loop that keeps the program alive while blocking user input to the windows
 * that were open when it began; the loop ends on end(), stop() or Esc. While the loop runs, exec()
 * installs the wait as an application-wide event filter. eventFilter swallows input unless a newer
 * modal dialog is active, the event is a drag to a registered drop target, or it is a mouse event
 * for the let-through control. A file-wide count of running waits lets waits nest, and calls
 * handed to whenNoneWaits are held until that count falls back to zero, then posted to the event
 * loop.
 */
#include "app/ModalWait.h"

#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Number of exec() calls currently inside their loop; a wait started within another raises it to
// 2.
int g_runningWaits = 0;

// The window's thread only, as the waits.
QList<QPointer<QWidget>>& dropTargetsDuringWaits()
{
    // Held as QPointer so that a deleted target reads as null; takeDropsDuringWaits prunes those
    // entries.
    static QList<QPointer<QWidget>> targets;
    return targets;
}

struct CallWhenNoneWaits {
    QPointer<QObject> context;
    std::function<void()> call;
};

std::vector<CallWhenNoneWaits>& callsWhenNoneWaits()
{
    static std::vector<CallWhenNoneWaits> calls;
    return calls;
}

// From the event loop: a wait begun meanwhile (the call comes inside it) puts it off again.
void postWhenNoneWaits(const QPointer<QObject>& context, const std::function<void()>& call)
{
    if (!context)
        return;
    // Queued, so the call runs from the event loop on context's thread; Qt discards it if context
    // is destroyed first.
    QMetaObject::invokeMethod(
        context.data(),
        [context, call] {
            if (ModalWait::isWaiting())
                ModalWait::whenNoneWaits(context.data(), call);
            else
                call();
        },
        Qt::QueuedConnection);
}

bool isDrag(QEvent::Type type)
{
    return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::DragLeave || type == QEvent::Drop;
}

bool isMouseButtonOrMove(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
           || type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

// A window hands a drag on to the widget under it, which is asked again.
bool takesDropsDuringWaits(QObject* watched)
{
    if (qobject_cast<QWindow*>(watched))
        return true;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    const QList<QPointer<QWidget>>& targets = dropTargetsDuringWaits();
    return std::any_of(targets.cbegin(), targets.cend(), [widget](const QPointer<QWidget>& target) {
        // A target also covers every widget inside it.
        return target && (target == widget || target->isAncestorOf(widget));
    });
}

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

bool isEscape(QEvent* event)
{
    // Reached only for KeyPress events, so the cast to QKeyEvent holds.
    return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

} // namespace

ModalWait::ModalWait(QObject* parent) : QObject(parent) {}

void ModalWait::stop()
{
    // Gives the same outcome as Esc, unless end() also runs before exec() returns.
    m_escaped = true;
    m_loop.quit();
}

void ModalWait::letThrough(QWidget* control)
{
    m_control = control;
    // Resets the flag so that a press recorded on an earlier control lets no release through.
    m_controlPressed = false;
}

void ModalWait::takeDropsDuringWaits(QWidget* target)
{
    QList<QPointer<QWidget>>& targets = dropTargetsDuringWaits();
    // Destroyed targets are pruned and duplicates skipped, so repeated calls do not grow the list.
    targets.removeAll(nullptr);
    if (target && !targets.contains(target))
        targets.append(target);
}

void ModalWait::whenNoneWaits(QObject* context, std::function<void()> call)
{
    // Even with no wait running the call is posted, not made here, so it always runs from the
    // event loop.
    if (g_runningWaits == 0)
        postWhenNoneWaits(context, call);
    else
        callsWhenNoneWaits().push_back({context, std::move(call)});
}

bool ModalWait::reachesControl(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Only presses, releases, double clicks and moves can reach the control, and only while it is
    // shown.
    if (!m_control || !m_control->isVisible() || !isMouseButtonOrMove(type))
        return false;
    bool onControl = false;
    if (auto* widget = qobject_cast<QWidget*>(watched)) {
        onControl = widget == m_control || m_control->isAncestorOf(widget);
        if (onControl && type == QEvent::MouseButtonPress)
            m_controlPressed = true;
        else if (onControl && type == QEvent::MouseButtonRelease)
            m_controlPressed = false;
    } else if (auto* window = qobject_cast<QWindow*>(watched); window && window == m_control->window()->windowHandle()) {
        // The window hands the event on to the widget under the mouse (or to the one pressed).
        const QPoint at = m_control->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        // An event seen on the window is tested by position; a release also passes off the
        // control's rectangle when the press was taken by the control.
        onControl = m_control->rect().contains(at) || (type == QEvent::MouseButtonRelease && m_controlPressed);
    }
    return onControl;
}

ModalWait::~ModalWait() = default;

void ModalWait::end()
{
    m_ended = true;
    m_loop.quit();
}

ModalWait::Outcome ModalWait::exec()
{
    // If end() came first, exec() returns at once, without counting as a running wait or filtering
    // anything.
    if (m_ended)
        return Outcome::Ended;
    // A modal dialog already active at start stays blocked; only one that becomes active later
    // gets its input.
    m_modalAtStart = QApplication::activeModalWidget();
    m_running = true;
    ++g_runningWaits;
    QCoreApplication::instance()->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_loop.exec();
    QApplication::restoreOverrideCursor();
    QCoreApplication::instance()->removeEventFilter(this);
    --g_runningWaits;
    m_running = false;
    // Only the outermost wait releases the held calls, and each one is held again if another wait
    // has begun by the time it runs.
    if (g_runningWaits == 0) {
        for (const CallWhenNoneWaits& later : std::exchange(callsWhenNoneWaits(), {}))
            postWhenNoneWaits(later.context, later.call);
    }
    // end() outranks stop and Esc: a wait escaped whose work also ended before the loop returned
    // reports Ended.
    return m_escaped && !m_ended ? Outcome::Escaped : Outcome::Ended;
}

bool ModalWait::isWaiting()
{
    return g_runningWaits > 0;
}

bool ModalWait::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_running)
        return QObject::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    // Only a close the window system sends counts as input; a close the program makes itself
    // passes.
    const bool closing = type == QEvent::Close && event->spontaneous();
    if (!closing && !isUserInput(type))
        return false;
    // A dialog opened during the wait is answered as usual; the windows under it stay blocked.
    if (QApplication::activeModalWidget() != m_modalAtStart)
        return false;
    if ((isDrag(type) && takesDropsDuringWaits(watched)) || reachesControl(watched, event))
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Accepted: the key is taken as typed, so that no shortcut fires; the key press that
        // follows is held back as well.
        event->accept();
    } else if (type == QEvent::KeyPress && isEscape(event)) {
        m_escaped = true;
        m_loop.quit();
    } else if (closing) {
        // Ignoring the close keeps the window open, since the event is consumed either way.
        event->ignore();
    }
    return true;
}
