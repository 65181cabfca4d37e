/*
 * Keeps a tree's top-level object rows in step with the project's objects and decides which rows
 * carry the costly opacity and blend combo boxes. ensureRow makes a row and stores it in the
 * object through the member pointer, and update writes the object's values into it with signals
 * blocked. A ShowWatcher, the scroll bar and the model's signals call addBoxesNearView, either at
 * once or posted through m_fillPosted, to give boxes to rows near the view. The panels' slots pass
 * box edits to opacityChange and blendModeChange, which return a Change to push or nothing.
 * holdLayout hides the tree around batches; while it holds, showsBoxes still answers true.
 */
#include "mainwindow/TwObjectRows.h"

#include "app/KelNGObject.h"
#include "app/ShownText.h"
#include "app/TwCore.h"
#include "app/TwMainWindowInterface.h"
#include "app/TwUndoKeysPassThrough.h"
#include "mainwindow/TwObjectSettings.h"
#include "nodes/NodeGraph.h"
#include "style/KelStyleConfig.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHash>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>

namespace {

// A disabled graph gets the style's "invisible" pixmap, any other graph gets "visible".
QIcon visibilityIcon(bool disabled)
{
    return QIcon(KelStyleConfig::instance()->value<QPixmap>(
        disabled ? QStringLiteral("invisible") : QStringLiteral("visible")));
}

} // namespace

void TwObjectRows::showName(QTreeWidgetItem* row, int column, QString const& name)
{
    {
        // The slots that read the cell see the new text only together with its whole name.
        QSignalBlocker blocker(row->treeWidget());
        row->setData(column, FullNameRole, name);
        row->setToolTip(column, ShownText::toolTip(name));
    }
    // This call is outside the blocker because it is the one change meant to signal, and by then
    // FullNameRole already holds the whole name that a slot reads back through nameIn.
    row->setText(column, ShownText::name(name));
}

QString TwObjectRows::nameIn(QTreeWidgetItem const* row, int column)
{
    const QString shown = row->text(column);
    const QString full = row->data(column, FullNameRole).toString();
    // A cell still showing ShownText::name of its stored name stands for that whole name; once the
    // user types other text, for example a rename, that text differs and is returned as it is.
    return shown == ShownText::name(full) ? full : shown;
}

namespace {

// Calls back each time the watched tree is shown or its viewport changes size.
class ShowWatcher : public QObject
{
public:
    // Parented to the watched tree, so it goes away with it; the tree itself reports Show, and its
    // viewport reports Resize.
    ShowWatcher(QAbstractScrollArea* watched, std::function<void()> shown)
        : QObject(watched), m_viewport(watched->viewport()), m_shown(std::move(shown))
    {
        watched->installEventFilter(this);
        m_viewport->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || (watched == m_viewport && event->type() == QEvent::Resize))
            m_shown();
        // The event is never consumed: the tree and viewport still handle it.
        return false;
    }

private:
    QObject* m_viewport;
    std::function<void()> m_shown;
};

} // namespace

TwObjectRows::TwObjectRows(TwCore* core, QTreeWidget* tree, QTreeWidgetItem* KelNGObject::*rowOf)
    : m_core(core), m_tree(tree), m_rowOf(rowOf)
{
    // Every connection uses the watcher as its context, so deleting it in the destructor drops
    // them all with their captured this. A scroll fills at once, while range, row and expansion
    // changes wait until the layout settles.
    m_showWatcher = new ShowWatcher(tree, [this] { addBoxesNearView(); });
    QObject::connect(tree->verticalScrollBar(), &QScrollBar::valueChanged, m_showWatcher,
                     [this] { addBoxesNearView(); });
    QObject::connect(tree->verticalScrollBar(), &QScrollBar::rangeChanged, m_showWatcher,
                     [this] { addBoxesNearViewLater(); });
    QAbstractItemModel* model = tree->model();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, m_showWatcher, [this] { addBoxesNearViewLater(); });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, m_showWatcher, [this] { addBoxesNearViewLater(); });
    QObject::connect(tree, &QTreeWidget::itemExpanded, m_showWatcher, [this] { addBoxesNearViewLater(); });
    QObject::connect(tree, &QTreeWidget::itemCollapsed, m_showWatcher, [this] { addBoxesNearViewLater(); });
}

TwObjectRows::~TwObjectRows()
{
    // The QPointer is null if the tree already deleted the watcher, and deleting null does
    // nothing.
    delete m_showWatcher;
}

// A hidden tree in a shown window waits for its Show event; before the window is up, or with no
// window, every row gets boxes.
bool TwObjectRows::showsBoxes() const
{
    // Once the window is up, the panel of the other view mode gets its boxes when it is shown:
    // a row's two boxes cost more than all the rest of an object's set-up.
    if (m_held || m_tree->isVisible())
        return true;
    TwMainWindowInterface* window = m_core->mainWindow();
    return !window || !window->widget() || !window->widget()->isVisible();
}

// itemAt maps the top and bottom pixels to rows, climbing from child rows to their top-level row.
// With 500 rows and rows 100 to 120 visible, the result is [52, 168]. An empty tree gives {0, -1},
// an empty range.
std::pair<int, int> TwObjectRows::rowsNearView() const
{
    const int count = m_tree->topLevelItemCount();
    auto topLevelRowAt = [this](int y, int fallback) {
        QTreeWidgetItem* item = m_tree->itemAt(QPoint(0, y));
        while (item && item->parent())
            item = item->parent();
        return item ? m_tree->indexFromItem(item).row() : fallback;
    };
    // At least 1, so the bottom pixel probed is never above the viewport's top.
    const int viewHeight = std::max(1, m_tree->viewport()->height());
    const int first = topLevelRowAt(0, 0);
    // Below the last row the view is empty: every row down to it is shown.
    const int last = topLevelRowAt(viewHeight - 1, count - 1);
    return {std::max(0, first - RowsAroundView), std::min(count - 1, last + RowsAroundView)};
}

bool TwObjectRows::isNearView(QTreeWidgetItem* row) const
{
    if (!row || row->treeWidget() != m_tree || row->parent())
        return false;
    const int index = m_tree->indexFromItem(row).row();
    const auto [first, last] = rowsNearView();
    return index >= first && index <= last;
}

void TwObjectRows::addBoxesNearView()
{
    // Cleared first, so a direct call also lets the next change post again.
    m_fillPosted = false;
    if (!showsBoxes())
        return;
    const auto [first, last] = rowsNearView();
    // The project's objects by UUID, gathered once for all the rows (a search each would cost
    // the whole list per row).
    QHash<QString, KelNGObject*> objects;
    for (int i = first; i <= last; ++i) {
        QTreeWidgetItem* row = m_tree->topLevelItem(i);
        // The opacity box stands for both boxes, because addBoxes always adds them together.
        if (!row || m_tree->itemWidget(row, OpacityColumn))
            continue;
        // The hash is built only once a row is found without boxes, so scrolling over filled rows
        // costs no listing of objects.
        if (objects.isEmpty()) {
            for (KelNGObject* object : m_core->listedObjects())
                objects.insert(object->uuid(), object);
        }
        KelNGObject* object = objects.value(row->data(0, Qt::UserRole).toString());
        // The UUID search catches an object that listedObjects does not return.
        if (KelNGObject* found = object ? object : objectOfRow(row))
            update(found);
    }
}

void TwObjectRows::addBoxesNearViewLater()
{
    if (m_fillPosted)
        return;
    m_fillPosted = true;
    // Posted to the watcher, so a call still queued when the watcher is deleted is discarded.
    QMetaObject::invokeMethod(m_showWatcher, [this] { addBoxesNearView(); }, Qt::QueuedConnection);
}

int TwObjectRows::rowsWithBoxes() const
{
    int rows = 0;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        rows += m_tree->itemWidget(m_tree->topLevelItem(i), OpacityColumn) != nullptr;
    return rows;
}

bool TwObjectRows::isFocusHandedOn(QEvent const* event)
{
    return event->type() == QEvent::FocusIn
        && static_cast<QFocusEvent const*>(event)->reason() != Qt::MouseFocusReason;
}

KelNGObject* TwObjectRows::objectOfRow(QTreeWidgetItem* row) const
{
    if (!row)
        return nullptr;
    // ensureRow stores the UUID under Qt::UserRole in column 0.
    return m_core->findObjectOfUuid(row->data(0, Qt::UserRole).toString());
}

QTreeWidgetItem* TwObjectRows::rowOfBox(QObject* box, int column) const
{
    if (!box)
        return nullptr;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_tree->topLevelItem(i);
        if (m_tree->itemWidget(row, column) == box)
            return row;
    }
    return nullptr;
}

QTreeWidgetItem* TwObjectRows::ensureRow(KelNGObject* object, bool atInsertionIndex)
{
    // A reference to the object's own member: assigning the new row below records it in the
    // object.
    QTreeWidgetItem*& row = object->*m_rowOf;
    if (row)
        return row;
    // This blocks only the tree's signals; the model's rowsInserted still reaches
    // addBoxesNearViewLater.
    QSignalBlocker blocker(m_tree);
    row = new QTreeWidgetItem;
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    row->setData(0, Qt::UserRole, object->uuid());
    row->setData(0, ObjectRowRole, 1);
    const int index = atInsertionIndex ? m_core->insertionIndexFor(object) : -1;
    // With 5 rows, index 5 inserts at the end; -1, or any index past the count, appends.
    if (index >= 0 && index <= m_tree->topLevelItemCount())
        m_tree->insertTopLevelItem(index, row);
    else
        m_tree->addTopLevelItem(row);
    return row;
}

void TwObjectRows::addBoxes(QTreeWidgetItem* row, KelNGObject* object)
{
    // Made inside the viewport, so that adopting them into the row does not polish them again.
    auto* opacity = new QComboBox(m_tree->viewport());
    opacity->setAutoFillBackground(false);
    opacity->setEditable(true);
    // The list offers 0% to 100% in steps of ten, eleven entries; because the box is editable,
    // other numbers can be typed.
    for (int percent = 0; percent <= 100; percent += 10)
        opacity->addItem(QStringLiteral("%1%").arg(percent));
    // The window's undo keys reach the window's undo while the box has the focus, and a typed
    // value given with Return hands the focus back to the tree.
    // The box holds the focus for its line edit and hands key events to it directly.
    opacity->installEventFilter(new TwUndoKeysPassThrough(opacity));
    QTreeWidget* tree = m_tree;
    QObject::connect(opacity->lineEdit(), &QLineEdit::returnPressed, tree,
                     [tree] { tree->setFocus(Qt::OtherFocusReason); });
    auto* blend = new QComboBox(m_tree->viewport());
    blend->setAutoFillBackground(false);
    blend->addItems(TwObjectSettings::blendModeNames(object->graph()));
    // Only boxes made after connectBoxesTo get connected to the panel's slots.
    if (m_connect)
        m_connect(opacity, blend);
    m_tree->setItemWidget(row, OpacityColumn, opacity);
    m_tree->setItemWidget(row, BlendColumn, blend);
}

QTreeWidgetItem* TwObjectRows::update(KelNGObject* object)
{
    if (!object || !object->graph())
        return nullptr;
    QTreeWidgetItem* row = ensureRow(object, false);
    if (!m_tree->itemWidget(row, OpacityColumn) && showsBoxes() && isNearView(row))
        addBoxes(row, object);

    // The boxes get their own blockers below because their signals go to the panel's slots:
    // setEditText would otherwise come back through opacityChange as an edit.
    QSignalBlocker blocker(m_tree);
    KelNodes::NodeGraph* graph = object->graph();
    row->setIcon(0, visibilityIcon(TwObjectSettings::isDisabled(graph)));
    showName(row, 1, TwObjectSettings::displayName(object));
    row->setText(2, TwObjectSettings::nodeCountText(object)); // own text
    row->setTextAlignment(2, Qt::AlignHCenter | Qt::AlignVCenter);
    if (auto* opacity = qobject_cast<QComboBox*>(m_tree->itemWidget(row, OpacityColumn))) {
        QSignalBlocker boxBlocker(opacity);
        opacity->setEditText(QStringLiteral("%1%").arg(TwObjectSettings::opacity(graph)));
    }
    if (auto* blend = qobject_cast<QComboBox*>(m_tree->itemWidget(row, BlendColumn))) {
        QSignalBlocker boxBlocker(blend);
        blend->setCurrentIndex(
            TwObjectSettings::blendModePositionOf(graph, TwObjectSettings::blendModeId(graph)));
    }
    return row;
}

KelNGObject* TwObjectRows::toggleVisibility(QTreeWidgetItem* row)
{
    // The row's object is looked up by UUID; a row with no object changes nothing and returns
    // null.
    KelNGObject* object = objectOfRow(row);
    if (!object)
        return nullptr;
    const bool disable = !TwObjectSettings::isDisabled(object->graph());
    {
        QSignalBlocker blocker(m_tree);
        row->setIcon(0, visibilityIcon(disable));
    }
    // Taken at once, without an undo step; the caller announces it (render, the other panel).
    // The render reads the parameter.
    if (m_core)
        m_core->cancelRender();
    TwObjectSettings::setDisabled(object->graph(), disable);
    TwObjectSettings::markEdited(m_core, object);
    return object;
}

std::optional<TwObjectRows::Change> TwObjectRows::opacityChange(QObject* box, QString const& text)
{
    QTreeWidgetItem* row = rowOfBox(box, OpacityColumn);
    if (!row)
        return std::nullopt;
    // "75%" becomes 75; text that is not a whole number, such as "abc", gives nothing before any
    // object is looked up.
    QString number = text;
    number.remove(QLatin1Char('%'));
    bool ok = false;
    const int value = number.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    KelNGObject* object = objectOfRow(row);
    if (!object)
        return std::nullopt;
    KelNodes::NodeGraph* graph = object->graph();
    // For example, "150%" leaves the object unchanged and makes the box show its kept value again.
    if (value < 0 || value > 100) {
        // The parameter would refuse it: show the value the object keeps.
        update(object);
        return std::nullopt;
    }
    const int current = TwObjectSettings::opacity(graph);
    if (value == current)
        return std::nullopt;
    return Change{graph, value, current};
}

std::optional<TwObjectRows::Change> TwObjectRows::blendModeChange(QObject* box, int position)
{
    KelNGObject* object = objectOfRow(rowOfBox(box, BlendColumn));
    if (!object)
        return std::nullopt;
    KelNodes::NodeGraph* graph = object->graph();
    const int current = TwObjectSettings::blendModeId(graph);
    const int chosen = TwObjectSettings::blendModeIdAt(graph, position);
    // A negative id means the position maps to no blend mode.
    if (chosen < 0 || chosen == current)
        return std::nullopt;
    return Change{graph, chosen, current};
}

void TwObjectRows::holdLayout(bool hold)
{
    if (hold) {
        // A tree that is already hidden is left alone, so releasing never shows a tree that
        // holding did not hide.
        if (m_held || !m_tree->isVisible())
            return;
        m_held = true;
        QWidget* focus = QApplication::focusWidget();
        // The focus is remembered only when it lies in the tree; the QPointer becomes null if that
        // widget is deleted before release.
        m_focusBeforeHold = focus && (focus == m_tree || m_tree->isAncestorOf(focus)) ? focus : nullptr;
        m_tree->hide();
        return;
    }
    if (!m_held)
        return;
    m_held = false;
    m_tree->show();
    if (m_focusBeforeHold)
        m_focusBeforeHold->setFocus(Qt::OtherFocusReason);
    m_focusBeforeHold = nullptr;
}
