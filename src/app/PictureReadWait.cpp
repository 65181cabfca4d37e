#include "app/PictureReadWait.h"

#include "app/ModalWait.h"
#include "app/ShownText.h"

#include "io/picture/PictureReader.h"

#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>

#include <memory>
#include <mutex>
#include <thread>

namespace {

// What the read's thread shares with the window's wait, which may end first (Esc): the thread
// then finds no wait to end.
struct WaitEnd {
    std::mutex mutex;
    ModalWait* wait = nullptr;
};

// The window's thread only.
QPointer<QStatusBar> s_bar;
QString s_reading;

// The words stand in the bar while the wait runs. Whatever else would be said there meanwhile (a
// status tip as the pointer moves, a render's message) would take them away: the last of it is
// said once the wait ends instead.
class Said
{
public:
    explicit Said(const QString& words) : m_bar(s_bar), m_words(ShownText::name(words))
    {
        if (!m_bar)
            return;
        m_bar->showMessage(ShownText::name(m_words));
        m_kept = QObject::connect(m_bar, &QStatusBar::messageChanged, m_bar, [this](const QString& text) {
            if (text == m_words)
                return;
            m_later = text;
            m_bar->showMessage(ShownText::name(m_words));
        });
    }
    ~Said()
    {
        QObject::disconnect(m_kept);
        if (!m_bar || m_bar->currentMessage() != m_words)
            return;
        if (m_later.isEmpty())
            m_bar->clearMessage();
        else
            m_bar->showMessage(ShownText::name(m_later));
    }
    Said(const Said&) = delete;
    Said& operator=(const Said&) = delete;

private:
    QPointer<QStatusBar> m_bar;
    QString m_words;
    QString m_later;
    QMetaObject::Connection m_kept;
};

// The control beside the wait's words that ends it with the mouse: the keyboard may be with
// another program (the one a file was dragged from), where Esc never reaches the window.
class WaitStopButton
{
public:
    explicit WaitStopButton(ModalWait* wait) : m_bar(s_bar)
    {
        if (!m_bar)
            return;
        m_button = new QPushButton(QCoreApplication::translate("PictureReadWait", "Stop"), m_bar);
        m_button->setObjectName(PictureReadWait::stopControlName());
        m_button->setToolTip(QCoreApplication::translate("PictureReadWait", "Stop reading the picture"));
        // Taking no focus: a click leaves the keyboard where it was.
        m_button->setFocusPolicy(Qt::NoFocus);
        QObject::connect(m_button, &QPushButton::clicked, wait, &ModalWait::stop);
        m_bar->addPermanentWidget(m_button);
        m_button->show();
        wait->letThrough(m_button);
    }
    ~WaitStopButton()
    {
        if (m_bar && m_button) {
            m_bar->removeWidget(m_button);
            delete m_button;
        }
    }
    WaitStopButton(const WaitStopButton&) = delete;
    WaitStopButton& operator=(const WaitStopButton&) = delete;

private:
    QPointer<QStatusBar> m_bar;
    QPointer<QPushButton> m_button;
};

} // namespace

void PictureReadWait::install()
{
    PictureReader::setWait(&PictureReadWait::wait);
}

void PictureReadWait::sayIn(QStatusBar* bar)
{
    s_bar = bar;
}

QString PictureReadWait::stopControlName()
{
    return QStringLiteral("readWaitStop");
}

QString PictureReadWait::words(const QString& path)
{
    // The name alone, as the thumbnail shows it: taken from the path, never from the file, whose
    // share may be the one that waits.
    const QString name = ShownText::name(path.section(QLatin1Char('/'), -1), 80);
    if (name.isEmpty())
        return QCoreApplication::translate("PictureReadWait", "Reading the picture… Press Esc or click Stop to stop.");
    return QCoreApplication::translate("PictureReadWait", "Reading \"%1\"… Press Esc or click Stop to stop.").arg(name);
}

PictureReadWait::Reading::Reading(const QString& path) : m_outer(s_reading)
{
    s_reading = path;
}

PictureReadWait::Reading::~Reading()
{
    s_reading = m_outer;
}

void PictureReadWait::wait(const std::function<void()>& work, const std::function<void()>& cancel)
{
    // Widgets wait only where there is a widget application; elsewhere the read blocks.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        work();
        return;
    }
    ModalWait wait;
    auto end = std::make_shared<WaitEnd>();
    end->wait = &wait;
    // Never joined: a read the user gave up on goes on alone until it returns.
    std::thread([end, work] {
        work();
        std::lock_guard lock(end->mutex);
        if (end->wait)
            QMetaObject::invokeMethod(end->wait, &ModalWait::end, Qt::QueuedConnection);
    }).detach();
    ModalWait::Outcome outcome;
    {
        const Said said(words(s_reading));
        const WaitStopButton stop(&wait);
        outcome = wait.exec();
    }
    {
        // An end posted before this is dropped with the wait.
        std::lock_guard lock(end->mutex);
        end->wait = nullptr;
    }
    if (outcome == ModalWait::Outcome::Escaped)
        cancel();
}
