#include "mainwindow/LastingMessage.h"

#include "app/PlainTextWidgets.h"
#include "app/ShownText.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QSizeGrip>
#include <QStatusBar>
#include <QToolButton>

#include <algorithm>

namespace {

// The bar's margin left of its message and its gap before the line, as QStatusBar paints it.
constexpr int kMessageMargins = 6 + 2;
// With room for fewer of its characters than this, the line gives way to the message.
constexpr int kLeastShownChars = 12;

// The bar paints its message on one line, every line break and tab a space.
QString onOneLine(QString text)
{
    for (QChar& c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return text;
}

// The bar's layout that holds `widget`, at whatever depth.
QLayout* rowHolding(QLayout* layout, QWidget* widget)
{
    if (!layout)
        return nullptr;
    if (layout->indexOf(widget) >= 0)
        return layout;
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayout* inner = rowHolding(layout->itemAt(i)->layout(), widget))
            return inner;
    }
    return nullptr;
}

} // namespace

LastingMessage::LastingMessage(QWidget* parent)
    : QWidget(parent), m_label(new QLabel(this)), m_dismiss(new QToolButton(this))
{
    setObjectName(QStringLiteral("lastingMessage"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label->setObjectName(QStringLiteral("lastingMessageText"));
    // One line, cut to the width given.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_dismiss->setObjectName(QStringLiteral("lastingMessageDismiss"));
    m_dismiss->setText(tr("Dismiss"));
    m_dismiss->setToolTip(tr("Hide this message"));
    m_dismiss->setAutoRaise(true);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_dismiss);
    connect(m_dismiss, &QToolButton::clicked, this, &LastingMessage::dismiss);
    setVisible(false);
    boundToParent();
}

void LastingMessage::show(QString const& text)
{
    m_text = text;
    m_label->setToolTip(ShownText::toolTip(text));
    showCut();
    updateGeometry();
    setVisible(!m_givenWay);
}

QString LastingMessage::text() const
{
    return m_text;
}

void LastingMessage::dismiss()
{
    m_text.clear();
    m_label->clear();
    m_label->setToolTip(QString());
    setVisible(false);
}

QSize LastingMessage::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    const int spacing = layout() ? layout()->spacing() : 0;
    hint.setWidth(m_label->fontMetrics().horizontalAdvance(ShownText::name(m_text)) + spacing
                  + m_dismiss->sizeHint().width());
    return hint;
}

bool LastingMessage::event(QEvent* event)
{
    // The status bar takes the line over from the window that made it.
    if (event->type() == QEvent::ParentChange)
        boundToParent();
    return QWidget::event(event);
}

bool LastingMessage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedParent && event->type() == QEvent::Resize)
        fitBesideMessage();
    return QWidget::eventFilter(watched, event);
}

void LastingMessage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    showCut();
    measureRightGap();
}

void LastingMessage::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    measureRightGap();
}

void LastingMessage::boundToParent()
{
    if (m_watchedParent)
        m_watchedParent->removeEventFilter(this);
    disconnect(m_barMessages);
    m_watchedParent = parentWidget();
    auto* bar = qobject_cast<QStatusBar*>(m_watchedParent);
    m_barMessage = bar ? bar->currentMessage() : QString();
    m_rightGap = 0;
    if (!m_watchedParent)
        return;
    m_watchedParent->installEventFilter(this);
    if (bar) {
        // Until the line is laid out beside it, the bar's grip is what it keeps at its right.
        if (auto* grip = bar->findChild<QSizeGrip*>(); grip && grip->isVisible())
            m_rightGap = std::max(0, bar->width() - grip->x());
        m_barMessages = connect(bar, &QStatusBar::messageChanged, this, &LastingMessage::barMessageChanged);
    }
    fitBesideMessage();
}

void LastingMessage::barMessageChanged(QString const& message)
{
    m_barMessage = message;
    fitBesideMessage();
}

void LastingMessage::fitBesideMessage()
{
    if (!m_watchedParent)
        return;
    const int least = m_dismiss->sizeHint().width();
    int widest = std::max(least, m_watchedParent->width() / 2);
    bool giveWay = false;
    if (!m_barMessage.isEmpty()) {
        // The message is read first: the line takes what it leaves.
        const int needed = m_watchedParent->fontMetrics().horizontalAdvance(onOneLine(m_barMessage)) + kMessageMargins + 1;
        const int left = m_watchedParent->width() - m_rightGap - needed;
        const int spacing = layout() ? layout()->spacing() : 0;
        const int leastShown = least + spacing + m_label->fontMetrics().averageCharWidth() * kLeastShownChars;
        if (left < leastShown)
            giveWay = true;
        else
            widest = std::min(widest, left);
    }
    setMaximumWidth(widest);
    if (giveWay != m_givenWay) {
        m_givenWay = giveWay;
        setVisible(!m_text.isEmpty() && !m_givenWay);
    }
}

void LastingMessage::measureRightGap()
{
    // The end of the row the line ends, as the bar laid it out: the line's own place may not be
    // laid out yet.
    QLayout* row = m_watchedParent ? rowHolding(m_watchedParent->layout(), this) : nullptr;
    if (!row || row->geometry().width() <= 0)
        return;
    const int gap = m_watchedParent->width() - (row->geometry().x() + row->geometry().width());
    if (gap < 0 || gap == m_rightGap)
        return;
    m_rightGap = gap;
    fitBesideMessage();
}

void LastingMessage::showCut()
{
    PlainTextWidgets::setLine(m_label, m_text, m_label->width());
}
