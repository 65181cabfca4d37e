#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

// A line in the status bar that stays until the user dismisses it, the next one replaces it or
// its project goes: what a step could not do must not vanish under the next render's or menu's
// message. It takes at most half the bar, cut with an ellipsis (its tool tip holds it whole), and
// less while the bar shows a message that needs more, so that the message is read whole; where
// too little would be left of it, it gives way until the message ends.
class LastingMessage : public QWidget
{
    Q_OBJECT

public:
    explicit LastingMessage(QWidget* parent = nullptr);

    void show(QString const& text);
    QString text() const;
    // Hides the line, as the user's click on its button does.
    void dismiss();

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void boundToParent();
    void barMessageChanged(QString const& message);
    void fitBesideMessage();
    void measureRightGap();
    void showCut();

    QLabel* m_label;
    QToolButton* m_dismiss;
    QString m_text;
    QWidget* m_watchedParent = nullptr;
    QMetaObject::Connection m_barMessages;
    QString m_barMessage;
    // What the bar keeps right of the line (its grip, its margin), as last laid out.
    int m_rightGap = 0;
    bool m_givenWay = false;
};
