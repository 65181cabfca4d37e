#include "mainwindow/LastingMessage.h"

#include "app/PlainTextWidgets.h"
#include "app/ShownText.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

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
    setVisible(true);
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
        setMaximumWidth(std::max(m_dismiss->sizeHint().width(), m_watchedParent->width() / 2));
    return QWidget::eventFilter(watched, event);
}

void LastingMessage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    showCut();
}

void LastingMessage::boundToParent()
{
    if (m_watchedParent)
        m_watchedParent->removeEventFilter(this);
    m_watchedParent = parentWidget();
    if (!m_watchedParent)
        return;
    m_watchedParent->installEventFilter(this);
    setMaximumWidth(std::max(m_dismiss->sizeHint().width(), m_watchedParent->width() / 2));
}

void LastingMessage::showCut()
{
    PlainTextWidgets::setLine(m_label, m_text, m_label->width());
}
