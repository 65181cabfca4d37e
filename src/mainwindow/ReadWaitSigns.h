#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class ImageBrowser;
class QStatusBar;
class QWidget;

// What the window shows while a pick or a drop waits for its reader (see PictureReadWait): the
// waits' words in the status bar, naming the file dropped (the window names the file picked), and
// the thumbnail picked highlighted as it was clicked. The browser announces a pick as the mouse
// goes down, before the view selects the thumbnail: the wait would show the last one picked.
// Made before anything else hears the browser's announcements, so that it hears them first.
//
// A file dropped while a read (or any wait) runs waits its turn: its name is taken from the drag
// as it is dropped (the drag's data is gone once the drop returns), and it is dropped on the target
// once no wait runs, in the order dropped.
class ReadWaitSigns : public QObject
{
public:
    ReadWaitSigns(ImageBrowser* browser, QWidget* dropTarget, QStatusBar* bar, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPicked();
    // The drag over the target while a wait runs: taken when it holds a file to read.
    bool takeDuringWait(QEvent* event);
    void dropNextKept();

    QPointer<ImageBrowser> m_browser;
    QPointer<QWidget> m_dropTarget;
    // Files dropped while a wait ran, the first first.
    QStringList m_keptDrops;
    // A drop handed on to its target by the filter, which lets it pass then.
    bool m_handingOn = false;
};
