#include "mainwindow/ReadWaitSigns.h"

#include "app/ModalWait.h"
#include "app/PictureReadWait.h"
#include "browser/ImageBrowser.h"
#include "browser/ImageView.h"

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
    : QObject(parent), m_browser(browser), m_dropTarget(dropTarget)
{
    PictureReadWait::sayIn(bar);
    if (dropTarget) {
        dropTarget->installEventFilter(this);
        ModalWait::takeDropsDuringWaits(dropTarget);
    }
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

bool ReadWaitSigns::takeDuringWait(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::DragLeave)
        return true;
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* drag = static_cast<QDropEvent*>(event);
    const QMimeData* data = drag->mimeData();
    const QList<QUrl> urls = data ? data->urls() : QList<QUrl>();
    // As the target takes a file at any other time; a template waits for no read.
    if (urls.isEmpty() || !ImageView::isDroppablePicture(urls.first())) {
        drag->ignore();
        return true;
    }
    drag->acceptProposedAction();
    if (type == QEvent::Drop) {
        m_keptDrops.append(urls.first().toLocalFile());
        if (m_keptDrops.size() == 1)
            ModalWait::whenNoneWaits(this, [this] { dropNextKept(); });
    }
    return true;
}

void ReadWaitSigns::dropNextKept()
{
    if (m_keptDrops.isEmpty() || !m_dropTarget)
        return;
    const QString path = m_keptDrops.takeFirst();
    // As the platform drops it: the target learns the drag on entering.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPointF at = QRectF(m_dropTarget->rect()).center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_dropTarget, &enter);
    if (enter.isAccepted()) {
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_dropTarget, &drop);
    }
    if (!m_keptDrops.isEmpty())
        ModalWait::whenNoneWaits(this, [this] { dropNextKept(); });
}

bool ReadWaitSigns::eventFilter(QObject* watched, QEvent* event)
{
    if (ModalWait::isWaiting())
        return takeDuringWait(event);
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
