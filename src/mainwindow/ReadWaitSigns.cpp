#include "mainwindow/ReadWaitSigns.h"

#include "app/PictureReadWait.h"
#include "browser/ImageBrowser.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QUrl>
#include <QWidget>

ReadWaitSigns::ReadWaitSigns(ImageBrowser* browser, QWidget* dropTarget, QStatusBar* bar, QObject* parent)
    : QObject(parent), m_browser(browser)
{
    PictureReadWait::sayIn(bar);
    if (dropTarget)
        dropTarget->installEventFilter(this);
    if (browser)
        connect(browser, &ImageBrowser::currentImageChanged, this, &ReadWaitSigns::showPicked);
}

void ReadWaitSigns::showPicked()
{
    if (!m_browser)
        return;
    // The thumbnail the user went to and the view has still to select; the file is not compared
    // by its path, which the model may look up on its share.
    for (QAbstractItemView* view : m_browser->views()) {
        QItemSelectionModel* selection = view->selectionModel();
        const QModelIndex current = selection ? selection->currentIndex() : QModelIndex();
        if (view->isVisible() && current.isValid() && !selection->isSelected(current))
            selection->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

bool ReadWaitSigns::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Drop || m_handingOn)
        return false;
    const QMimeData* data = static_cast<QDropEvent*>(event)->mimeData();
    const QList<QUrl> urls = data ? data->urls() : QList<QUrl>();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return false;
    // The target reads the file while it handles the drop: the wait names it meanwhile.
    const PictureReadWait::Reading reading(urls.first().toLocalFile());
    const QScopedValueRollback handingOn(m_handingOn, true);
    QCoreApplication::sendEvent(watched, event);
    return true;
}
