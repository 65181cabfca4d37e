/*
 * Lets a project object be dragged onto another object's row and reports that as moveObject,
 * leaving the tree itself unchanged. dragEnterEvent looks up the dragged object through core by
 * the uuid in the drag's data and keeps it in m_dragged. dropEvent then looks up the object of the
 * row under the cursor and emits the signal.
 */
#include "mainwindow/KelTreeWidget.h"

#include "mainwindow/TwObjectRows.h"

#include "app/ItemModelDragData.h"
#include "app/KelNGObject.h"
#include "app/TwCore.h"

#include <QDropEvent>
#include <QMimeData>

KelTreeWidget::KelTreeWidget(QWidget* parent) : QTreeWidget(parent)
{
    setDragDropMode(QAbstractItemView::DragDrop);
}

bool KelTreeWidget::edit(QModelIndex const& index, QAbstractItemView::EditTrigger trigger,
                         QEvent* event)
{
    // Rows are editable in column 0 only, whatever the trigger.
    if (index.column() != 0)
        return false;
    return QTreeWidget::edit(index, trigger, event);
}

void KelTreeWidget::dragEnterEvent(QDragEnterEvent* event)
{
    QMimeData const* mime = event->mimeData();
    if (!core || !mime || !mime->hasFormat(ItemModelDragData::mimeType())) {
        event->ignore();
        return;
    }
    QString const uuid = ItemModelDragData::lastValue(mime, Qt::UserRole);
    if (uuid.isEmpty()) {
        event->ignore();
        return;
    }
    m_dragged = core->findObjectOfUuid(uuid);
    if (!m_dragged) {
        event->ignore();
        return;
    }
    // An object that cannot be deleted cannot be moved either; clearing m_dragged keeps a later
    // drop from moving it.
    if (!m_dragged->isDeletable()) {
        m_dragged = nullptr;
        event->ignore();
        return;
    }
    event->setDropAction(event->proposedAction());
    event->accept();
}

void KelTreeWidget::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem* row = itemAt(event->position().toPoint());
    if (!row || !core)
        return;
    // The row's uuid is stored in column 0 under Qt::UserRole. The base dropEvent is never called,
    // so the rows stay where they are.
    m_target = core->findObjectOfUuid(row->data(0, Qt::UserRole).toString());
    if (m_target && m_dragged && m_target != m_dragged && m_target->graph())
        emit moveObject(m_dragged, m_target);
}

bool KelTreeWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Past the item view's filter, which makes a box's row current as the box takes the focus.
    if (TwObjectRows::isFocusHandedOn(event))
        return QAbstractScrollArea::eventFilter(watched, event);
    return QTreeWidget::eventFilter(watched, event);
}
