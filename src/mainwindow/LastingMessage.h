#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

// A line in the status bar that stays until the user dismisses it, the next one replaces it or
// its project goes: what a step could not do must not vanish under the next render's or menu's
// message. It takes at most half the bar, cut with an ellipsis (its tool tip holds it whole), so
// that those messages stay readable beside it.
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

private:
    void boundToParent();
    void showCut();

    QLabel* m_label;
    QToolButton* m_dismiss;
    QString m_text;
    QWidget* m_watchedParent = nullptr;
};
