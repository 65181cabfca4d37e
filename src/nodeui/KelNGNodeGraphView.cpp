/*
 * Shows a node graph as an editable scene, with one item per model node and one wire per model
 * link, and rebuilds both from the model in updateGraph whenever the graph is set or changed. The
 * mouse handlers share the hover, target and menu state. A left press on a node body starts a node
 * drag, a press on a terminal with an output mask or no links starts a new wire, and a press on a
 * linked input picks up its existing wire. The release either emits the link change or stores
 * positions and may regroup the node. Deletions, link changes, additions and grouping leave as
 * signals whose receiver may rebuild the view during the emit, so each wire is watched by a
 * QPointer across the emit. Parameter snapshots become undo commands on the top-level graph's
 * stack.
 */
#include "nodeui/KelNGNodeGraphView.h"

#include "app/ItemModelDragData.h"
#include "nodes/Node.h"
#include "nodes/NodeDescriptor.h"
#include "nodes/NodeGraph.h"
#include "nodes/NodeParameterContainer.h"
#include "nodes/Terminal.h"
#include "nodeui/KelCmdNodeEdit.h"
#include "nodeui/KelNGNode.h"
#include "nodeui/KelNGNodeConnection.h"
#include "nodeui/KelNGNodeLayout.h"
#include "nodeui/KelNodeTerminals.h"
#include "nodeui/KelParamAtom.h"
#include "nodeui/KelParamSnapshot.h"
#include "nodeui/NodeEditHooks.h"
#include "params/ParameterContainer.h"
#include "style/ConnectingLineItem.h"
#include "style/KelStyleConfig.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QGraphicsPixmapItem>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QUndoStack>
#include <QUuid>

#include <algorithm>
#include <atomic>

namespace {

// The drag kind that dragEnterEvent accepts; any other kind in the item-model payload is refused.
const QString kInsertNodePath = QStringLiteral("Insert:NodePath");
// Grid spacing in scene units. With a scene 100 wide, vertical lines fall at x = 46 and x = 92,
// and none at 0.
constexpr int kGridStep = 46;

} // namespace

KelNGNodeGraphView::KelNGNodeGraphView(QWidget* parent)
    : QGraphicsView(parent)
{
    // Every rebuild takes each item out and puts it back: an index would cost more to keep
    // than the few searches by position it saves.
    m_scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    setScene(&m_scene);
    // One row per context-menu action: the key it is looked up by in m_actions, the untranslated
    // text, and the slot it triggers.
    struct Entry { const char* key; const char* text; void (KelNGNodeGraphView::*slot)(); };
    const Entry entries[] = {
        {"collapse", QT_TR_NOOP("Collapse"), &KelNGNodeGraphView::collapseAction_triggered},
        {"expand", QT_TR_NOOP("Expand"), &KelNGNodeGraphView::expandAction_triggered},
        {"delete", QT_TR_NOOP("Delete"), &KelNGNodeGraphView::deleteAction_triggered},
        {"reorder", QT_TR_NOOP("Reorder Nodes"), &KelNGNodeGraphView::reorderAction_triggered},
        {"breakConnections", QT_TR_NOOP("Break Connections"),
         &KelNGNodeGraphView::breakConnectionsAction_triggered},
    };
    for (Entry const& entry : entries) {
        // The actions belong to the view and are shared by every menu built later, so deleting a
        // menu leaves them alive.
        auto* action = new QAction(tr(entry.text), this);
        connect(action, &QAction::triggered, this, entry.slot);
        m_actions.insert(QLatin1String(entry.key), action);
    }
    setFrameStyle(0);
    setMouseTracking(true);
    // Moves without a button must reach the handler: the press rules read the hover state.
    viewport()->setMouseTracking(true);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
}

// Tears down like updateGraph but never rebuilds. Each node gets to save its pixmap settings and
// hears about leaving the scene before the scene is destroyed with the view.
KelNGNodeGraphView::~KelNGNodeGraphView()
{
    // The pixmap items belong to their node items: out of the scene before it goes, oldest
    // first (see updateGraph).
    const QList<QGraphicsItem*> items = m_scene.items(Qt::AscendingOrder);
    for (QGraphicsItem* item : items) {
        KelNGNode* node = KelNGNode::fromSceneItem(item);
        if (node)
            node->storePixmapSettingsInNode();
        if (item->scene() == &m_scene)
            m_scene.removeItem(item);
        // A graph no view shows makes no previews.
        if (node)
            node->updatePreviewWish();
    }
    // The dragged wire is not in m_connections: leftPress either creates it outside the list or
    // removes it from the list, so it is deleted on its own.
    delete m_draggedWire;
    m_draggedWire = nullptr;
    deleteConnections();
}

// --- model and scene ------------------------------------------------------------------------

void KelNGNodeGraphView::setObject(KelNodes::NodeGraph* graph)
{
    m_graph = graph;
    updateGraph();
}

// Rebuilds everything from m_graph. Node items that already exist are reused and put back in the
// scene, while every wire is deleted and made anew from the model's links. Selection is restored
// from the items' own flags.
void KelNGNodeGraphView::updateGraph()
{
    // Items put in since the event loop last ran wait in a list of the scene's that each removal
    // searches: the scene's own queued work runs first. Then oldest first, as the scene drops
    // each from the front of its lists, where the search is short.
    QCoreApplication::sendPostedEvents(&m_scene, QEvent::MetaCall);
    const QList<QGraphicsItem*> items = m_scene.items(Qt::AscendingOrder);
    for (QGraphicsItem* item : items) {
        KelNGNode* node = KelNGNode::fromSceneItem(item);
        if (node) {
            node->storePixmapSettingsInNode();
            // Disconnected here and reconnected below with UniqueConnection, so a reused item
            // never reports one edit twice.
            disconnect(node, &KelParam::addParamUndo, this,
                       qOverload<KelParam*, QBuffer*>(&KelNGNodeGraphView::addNodeUndo));
        }
        if (item->scene() == &m_scene)
            m_scene.removeItem(item);
        if (node)
            node->updatePreviewWish();
    }
    // Wires go before clear(), because each wire's destructor takes its own line item out of the
    // scene.
    deleteConnections();
    // Deletes whatever items are still in the scene. The node pixmaps were removed above, so they
    // survive for reuse.
    m_scene.clear();
    if (!m_graph) {
        // The items are gone from the view: whoever shows the selected node shows none.
        if (m_selectedNode)
            setSelectedNode(nullptr);
        return;
    }

    // Cleared before the walk so that the selection is taken only from items that still belong to
    // the graph.
    m_selectedNode = nullptr;
    bool allPlaced = true;
    KelNGNode* selected = nullptr;
    // A copy: a new item asks its node for its terminals, which may sort the graph's list anew.
    const QList<KelNodes::Node*> members = m_graph->nodes();
    for (KelNodes::Node* node : members) {
        KelNGNode* item = KelNGNode::itemOf(node);
        if (!item)
            item = new KelNGNode(node);
        connect(item, &KelParam::addParamUndo, this,
                qOverload<KelParam*, QBuffer*>(&KelNGNodeGraphView::addNodeUndo),
                Qt::UniqueConnection);
        item->calculateUI();
        // The item's pixmap item is created once and then kept across rebuilds.
        if (!item->pixmapItem())
            item->allocatePixmapItem();
        allPlaced = allPlaced && item->positionKnown();
        if (item->isSelected())
            selected = item;
        item->updatePixmap();
        if (item->pixmapItem()->scene() != &m_scene) {
            m_scene.addItem(item->pixmapItem());
            item->updatePreviewWish();
        }
    }
    m_selectedNode = selected;
    // A single unplaced node makes the whole graph be laid out again. This runs before the wires
    // exist, so only node items move, and the wires built below take the placed rectangles.
    if (!allPlaced)
        reorderNodes();

    QList<KelNodes::Node*> const nodes = m_graph->nodes();
    QHash<KelNodes::Terminal*, KelNodes::Node*> const holders = terminalHolders(nodes);
    for (KelNodes::Node* node : nodes) {
        KelNGNode* source = KelNGNode::itemOf(node);
        for (KelNodes::Terminal* terminal : KelNodeTerminals::outputs(node)) {
            // connectedTo(k) is asked with k = 0, 1, 2, … until it returns null, giving one wire
            // per link of this output.
            for (int k = 0;; ++k) {
                KelNodes::Terminal* other = terminal->connectedTo(k);
                if (!other)
                    break;
                KelNodes::Node* holder = holders.value(other);
                KelNGNode* destination = holder ? KelNGNode::itemOf(holder) : nullptr;
                // Links whose far end has no item in this view, or that lead back into the same
                // node, get no wire.
                if (!destination || destination == source)
                    continue;
                // The constructor highlights the start terminal, which suits a wire being dragged
                // but not one being restored.
                auto* wire = new KelNGNodeConnection(&m_scene, source, terminal);
                // A rebuilt wire highlights nothing.
                source->setHighlightedTerminal(nullptr);
                wire->setConnectedDestination(destination, other);
                wire->update();
                m_connections.append(wire);
            }
        }
    }

    // Without an item that was already selected, the last node in the graph's list is selected,
    // and nothing is selected when the list is empty.
    if (m_selectedNode)
        setSelectedNode(m_selectedNode);
    else
        setSelectedNode(nodes.isEmpty() ? nullptr : KelNGNode::itemOf(nodes.last()));
    computeLayout();
}

// Selects `node` and deselects every other item of the graph, repainting only the items whose
// state changes. The signal is emitted even when the selection is unchanged, and null clears the
// selection.
void KelNGNodeGraphView::setSelectedNode(KelNGNode* node)
{
    m_selectedNode = node;
    if (node) {
        node->setSelected(true);
        node->updatePixmap();
    }
    if (m_graph) {
        // A copy: repainting an effect asks for its terminals, which may sort the list anew.
        const QList<KelNodes::Node*> members = m_graph->nodes();
        for (KelNodes::Node* each : members) {
            KelNGNode* item = KelNGNode::itemOf(each);
            if (item && item != node && item->isSelected()) {
                item->setSelected(false);
                item->updatePixmap();
            }
        }
    }
    emit selectedNodeChanged(m_selectedNode);
}

void KelNGNodeGraphView::redrawNodes()
{
    if (!m_graph)
        return;
    // A copy: repainting an effect asks for its terminals, which may sort the list anew.
    const QList<KelNodes::Node*> members = m_graph->nodes();
    for (KelNodes::Node* node : members) {
        if (KelNGNode* item = KelNGNode::itemOf(node))
            item->updatePixmap();
    }
}

// Puts a wire in the list and the scene without duplicating it, then makes the model link through
// the wire.
void KelNGNodeGraphView::addConnection(KelNGNodeConnection* wire)
{
    if (!wire)
        return;
    if (!m_connections.contains(wire))
        m_connections.append(wire);
    if (wire->lineItem()->scene() != &m_scene)
        m_scene.addItem(wire->lineItem());
    wire->connect();
}

// Takes the wire out of the list and the scene and breaks its model link. The wire object is not
// deleted here, so the caller keeps it.
void KelNGNodeGraphView::removeConnection(KelNGNodeConnection* wire)
{
    if (!wire)
        return;
    m_connections.removeOne(wire);
    if (wire->lineItem()->scene() == &m_scene)
        m_scene.removeItem(wire->lineItem());
    wire->disconnect();
}

void KelNGNodeGraphView::deleteConnections()
{
    // takeFirst runs before delete, so the list never holds a pointer to a wire that is being
    // destroyed.
    while (!m_connections.isEmpty())
        delete m_connections.takeFirst();
}

// Redraws every wire with `node` at either end. It is called when a node moves or its terminal
// rectangles may have changed.
void KelNGNodeGraphView::updateConnectionsFor(KelNGNode* node)
{
    for (KelNGNodeConnection* wire : std::as_const(m_connections)) {
        if (wire->sourceNode() == node || wire->destinationNode() == node)
            wire->update();
    }
}

void KelNGNodeGraphView::deleteSelectedNode()
{
    deleteAction_triggered();
}

// Grows the scene to hold every item plus a 40-unit margin, and never lets it shrink below the
// viewport. With a viewport of 800×600 and items reaching x = 900 and y = 500, the scene becomes
// 940×600. It does nothing while layoutFrozen is set.
void KelNGNodeGraphView::computeLayout()
{
    if (layoutFrozen)
        return;
    const int w = viewport()->width();
    const int h = viewport()->height();
    const QRectF bounds = m_scene.itemsBoundingRect();
    const int right = int(bounds.x() + bounds.width());
    const int bottom = int(bounds.y() + bounds.height());
    const int width = right > w ? right + 40 : w;
    const int height = bottom > h ? bottom + 40 : h;
    m_scene.setSceneRect(0, 0, width, height);
    setSceneRect(0, 0, width, height);
}

void KelNGNodeGraphView::graphHasChanged()
{
    // Only the three view kinds below emit anything; any other value emits no signal.
    switch (viewKind) {
    case 0:
        emit topLevelGraphChanged();
        break;
    case 1:
        emit objectGraphChanged();
        break;
    case 2:
        emit materialGraphChanged();
        break;
    default:
        break;
    }
}

void KelNGNodeGraphView::drawBackground(QPainter* painter, QRectF const& exposed)
{
    KelStyleConfig const* style = KelStyleConfig::instance();
    painter->fillRect(exposed, style->value<QColor>(QStringLiteral("KelNodeGraphView.backgroundColor")));
    painter->setPen(style->value<QPen>(QStringLiteral("KelNodeGraphView.gridPen")));
    const QRectF area = sceneRect();
    const double w = area.width();
    const double h = area.height();
    // The grid covers the scene rectangle, not only the exposed part; fillRect is limited to the
    // exposed area.
    for (int x = kGridStep; x < w; x += kGridStep)
        painter->drawLine(x, 0, x, int(h));
    for (int y = kGridStep; y < h; y += kGridStep)
        painter->drawLine(0, y, int(w), y);
}

void KelNGNodeGraphView::resizeEvent(QResizeEvent*)
{
    computeLayout();
}

// --- snapshots ------------------------------------------------------------------------------

QBuffer* KelNGNodeGraphView::storeParamState(KelUtils::IParameterContainer* container)
{
    return KelParamSnapshot::store(container);
}

// The edit hook runs before the stored parameters are written back into the container.
void KelNGNodeGraphView::loadParamState(KelUtils::IParameterContainer* container, QBuffer* state)
{
    if (!container || !state)
        return;
    NodeEditHooks::beforeWrite();
    KelParamSnapshot::load(container, state);
}

// Converts a panel's undo request into a node edit. A panel that is not a node item gives a null
// node, and the snapshot is then dropped.
void KelNGNodeGraphView::addNodeUndo(KelParam* panel, QBuffer* before)
{
    auto* item = qobject_cast<KelNGNode*>(panel);
    pushNodeEdit(item ? item->node() : nullptr, before);
}

void KelNGNodeGraphView::addNodeUndo(KelParamAtom* atom, QBuffer* before)
{
    pushNodeEdit(atom ? atom->node() : nullptr, before);
}

// The container arrives through its interface, so only containers that belong to a node can name
// the node the edit is recorded for.
void KelNGNodeGraphView::addKeyframeUndo(KelUtils::IParameterContainer* container, QBuffer* before)
{
    auto* owned = dynamic_cast<KelNodes::NodeParameterContainer*>(container);
    pushNodeEdit(owned ? owned->node() : nullptr, before);
}

// Takes ownership of `before`: the command holds it, or it is deleted when no stack is found.
// Edits to nodes in nested graphs all go to the stack of the top-level graph.
void KelNGNodeGraphView::pushNodeEdit(KelNodes::Node* node, QBuffer* before)
{
    KelNodes::NodeGraph* top = node ? node->topLevelGraph() : nullptr;
    auto* stack = top ? qobject_cast<QUndoStack*>(top->undoStack()) : nullptr;
    if (!stack) {
        // Nowhere to record the edit: the snapshot is dropped.
        delete before;
        return;
    }
    stack->push(new KelCmdNodeEdit(this, top, node, before));
}

// --- queries --------------------------------------------------------------------------------

namespace {

// A running total of terminals visited by the lookups below, read through terminalsWalkedCount.
// Relaxed ordering is enough because the value is only a tally.
std::atomic<quint64> terminalsWalked{0};

} // namespace

// A linear search that lists the terminals of every node until one node holds `terminal`, and
// returns that node's item, or null.
KelNGNode* KelNGNodeGraphView::nodeOfTerminal(KelNodes::Terminal* terminal) const
{
    if (!m_graph || !terminal)
        return nullptr;
    // A copy: an effect's terminals are renewed on request, which may sort the list anew.
    const QList<KelNodes::Node*> members = m_graph->nodes();
    for (KelNodes::Node* node : members) {
        QList<KelNodes::Terminal*> const terminals = KelNodeTerminals::all(node);
        terminalsWalked.fetch_add(quint64(terminals.size()), std::memory_order_relaxed);
        if (terminals.contains(terminal))
            return KelNGNode::itemOf(node);
    }
    return nullptr;
}

// Builds a terminal-to-node table in one pass, so that updateGraph can find every link's far end
// without searching all nodes again.
QHash<KelNodes::Terminal*, KelNodes::Node*> KelNGNodeGraphView::terminalHolders(QList<KelNodes::Node*> const& nodes)
{
    // Should two nodes list one terminal, the first holds it, as a walk in list order finds it.
    QHash<KelNodes::Terminal*, KelNodes::Node*> holders;
    for (KelNodes::Node* node : nodes) {
        QList<KelNodes::Terminal*> const terminals = KelNodeTerminals::all(node);
        terminalsWalked.fetch_add(quint64(terminals.size()), std::memory_order_relaxed);
        for (KelNodes::Terminal* terminal : terminals) {
            if (!holders.contains(terminal))
                holders.insert(terminal, node);
        }
    }
    return holders;
}

quint64 KelNGNodeGraphView::terminalsWalkedCount()
{
    return terminalsWalked.load(std::memory_order_relaxed);
}

// Returns the first wire in list order that has `terminal` at either end, or null when none does.
KelNGNodeConnection* KelNGNodeGraphView::connectionOfTerminal(KelNodes::Terminal* terminal) const
{
    for (KelNGNodeConnection* wire : m_connections) {
        if (wire->sourceTerminal() == terminal || wire->destinationTerminal() == terminal)
            return wire;
    }
    return nullptr;
}

// Repeats the rule leftPress uses to start a new wire: a terminal with a nonzero output mask, or a
// terminal that has no links yet.
bool KelNGNodeGraphView::isValidSourceTerminal(KelNodes::Terminal* terminal) const
{
    return terminal && (terminal->outputMask() != 0 || terminal->numConnections() == 0);
}

// Counts links, not terminals. Two outputs with 2 links and 1 link give 3.
int KelNGNodeGraphView::numberOfConnectedOutputTerminals(KelNodes::Node* node) const
{
    int count = 0;
    for (KelNodes::Terminal* terminal : KelNodeTerminals::outputs(node))
        count += terminal->numConnections();
    return count;
}

KelNGNode* KelNGNodeGraphView::nodeAt(QPoint viewPoint) const
{
    return nodeAtExcept(viewPoint, nullptr);
}

KelNGNode* KelNGNodeGraphView::nodeAtExcept(QPoint viewPoint, KelNGNode* except) const
{
    // QGraphicsView::items lists the topmost item first, so the topmost node item under the point
    // wins.
    const QList<QGraphicsItem*> under = items(viewPoint);
    for (QGraphicsItem* item : under) {
        KelNGNode* node = KelNGNode::fromSceneItem(item);
        if (node && node != except)
            return node;
    }
    return nullptr;
}

// Asks the node with false first and then with true, and the first terminal found is returned.
KelNodes::Terminal* KelNGNodeGraphView::terminalUnder(KelNGNode* node, QPointF scenePoint) const
{
    if (!node)
        return nullptr;
    if (KelNodes::Terminal* input = node->terminalAtPos(scenePoint, false))
        return input;
    return node->terminalAtPos(scenePoint, true);
}

namespace {

// A terminal is only good while its node item lives, still has its node and that node holds it:
// an item may outlive its node (destroyed with its graph), and a node may renew its terminals.
KelNodes::Terminal* liveTerminal(KelNGNode const* item, KelNodes::Terminal* terminal)
{
    if (!item || !terminal || !item->node())
        return nullptr;
    return KelNodeTerminals::all(item->node()).contains(terminal) ? terminal : nullptr;
}

} // namespace

KelNodes::Terminal* KelNGNodeGraphView::hoverTerminal() const
{
    return liveTerminal(m_hoverNode, m_hoverTerminal);
}

// Clears any remembered terminal whose node item is gone or whose node no longer holds it. Every
// mouse handler and the menu code calls this first.
void KelNGNodeGraphView::dropStaleTerminals()
{
    m_hoverTerminal = liveTerminal(m_hoverNode, m_hoverTerminal);
    m_targetTerminal = liveTerminal(m_targetNode, m_targetTerminal);
    m_menuTerminal = liveTerminal(m_menuNode, m_menuTerminal);
}

void KelNGNodeGraphView::storeNodePositions()
{
    // Each node item saves its current pixmap settings into its node; reorderAction_triggered and
    // the node-drag release call this.
    const QList<QGraphicsItem*> items = m_scene.items();
    for (QGraphicsItem* item : items) {
        if (KelNGNode* node = KelNGNode::fromSceneItem(item))
            node->storePixmapSettingsInNode();
    }
}

// --- context menu and actions ---------------------------------------------------------------

QMenu* KelNGNodeGraphView::createContextMenu(QPoint viewPoint)
{
    // Three menus can be built. Over a linked terminal the menu offers only Break Connections.
    // Over a node body it offers Reorder and Delete, with Delete disabled for static nodes. On
    // empty space it offers Reorder only, provided the view is of kind 0 or has a graph. The
    // caller owns and deletes the menu.
    dropStaleTerminals();
    auto* menu = new QMenu(this);
    KelNGNode* hit = nodeAt(viewPoint);
    if (hit && m_hoverNode && m_hoverTerminal && m_hoverTerminal->numConnections() > 0) {
        menu->addAction(m_actions.value(QStringLiteral("breakConnections")));
        // Kept for breakConnectionsAction_triggered, which runs after the menu closes, when the
        // hover state may already have moved on.
        m_menuTerminal = m_hoverTerminal;
        m_menuNode = m_hoverNode;
        return menu;
    }
    if (hit) {
        setSelectedNode(hit);
        KelNodes::Node* node = hit->node();
        const bool group = node && node->toNodeGraph();
        const bool isStatic = !node || node->isStatic();
        m_actions.value(QStringLiteral("collapse"))->setEnabled(!group);
        m_actions.value(QStringLiteral("expand"))->setEnabled(group);
        // This product never offers Collapse and Expand (only another product name would).
        menu->addSeparator();
        menu->addAction(m_actions.value(QStringLiteral("reorder")));
        menu->addSeparator();
        QAction* remove = m_actions.value(QStringLiteral("delete"));
        remove->setEnabled(!isStatic);
        menu->addAction(remove);
        return menu;
    }
    if (viewKind == 0 || m_graph) {
        menu->addSeparator();
        menu->addAction(m_actions.value(QStringLiteral("reorder")));
    }
    return menu;
}

void KelNGNodeGraphView::collapseAction_triggered()
{
    if (m_selectedNode && m_selectedNode->node())
        emit collapseNodeInGraph(this, m_selectedNode->node());
}

void KelNGNodeGraphView::expandAction_triggered()
{
    if (m_selectedNode && m_selectedNode->node())
        emit expandNodeInGraph(this, m_selectedNode->node());
}

// The view does not delete anything itself: the receiver removes the node, and the selection and
// top node are cleared so that no stale item is used.
void KelNGNodeGraphView::deleteAction_triggered()
{
    if (!m_selectedNode || !m_selectedNode->node())
        return;
    emit deleteNodeFromGraphView(this, m_selectedNode->node());
    m_selectedNode = nullptr;
    emit selectedNodeChanged(nullptr);
    m_topNode = nullptr;
}

// Removes every wire of the menu's terminal. For each terminal linked to it, the wire whose two
// ends are exactly this pair, in either direction, is announced as disconnected and then deleted.
void KelNGNodeGraphView::breakConnectionsAction_triggered()
{
    dropStaleTerminals();
    KelNodes::Terminal* terminal = m_menuTerminal;
    if (!terminal)
        return;
    // A copy taken before any emit, since each receiver may change the terminal's links.
    const QList<KelNodes::Terminal*> linked = terminal->connections();
    bool broken = false;
    for (KelNodes::Terminal* other : linked) {
        KelNGNodeConnection* wire = nullptr;
        for (KelNGNodeConnection* each : std::as_const(m_connections)) {
            const bool sourceMatches = each->sourceTerminal() == terminal || each->sourceTerminal() == other;
            const bool destinationMatches =
                each->destinationTerminal() == terminal || each->destinationTerminal() == other;
            if (sourceMatches && destinationMatches) {
                wire = each;
                break;
            }
        }
        if (!wire)
            continue;
        QPointer<KelNGNodeConnection> guard(wire);
        emit nodeConnectionChangedInGraphView(this, wire, false);
        broken = true;
        // The receiver may have rebuilt the view, which deletes every listed wire.
        if (guard) {
            m_connections.removeOne(wire);
            delete wire;
        }
        m_hoverTerminal = nullptr;
    }
    // The main window marks the project modified and renders on this signal.
    if (broken)
        graphHasChanged();
}

// --- mouse and keys -------------------------------------------------------------------------

void KelNGNodeGraphView::mouseMoveEvent(QMouseEvent* event)
{
    dropStaleTerminals();
    // Positions here stay in viewport coordinates. mapToScene gives the scene point used for
    // terminal hits and the wire preview.
    const QPoint point = event->position().toPoint();
    const QPointF scenePoint = mapToScene(point);
    if (QGraphicsItem* top = itemAt(point)) {
        if (KelNGNode* node = KelNGNode::fromSceneItem(top))
            m_topNode = node;
    } else {
        m_topNode = nullptr;
    }
    // During a wire drag the hover stays on the wire's source node and terminal, which is what
    // nodeAtExcept below excludes.
    if (!m_wireDrag) {
        // The node carried stays the hovered one: after a long move (or moves merged while the
        // window was busy) another node lies under the pointer until the carried one gets there.
        const bool carrying = m_nodeDrag && m_selectedNode && event->buttons() != Qt::NoButton;
        m_hoverNode = carrying ? m_selectedNode.data() : nodeAt(point);
        // Carried by its body, which comes under the pointer again below.
        m_hoverTerminal = carrying ? nullptr : terminalUnder(m_hoverNode, scenePoint);
    }
    if (event->buttons() != Qt::NoButton) {
        if (m_wireDrag && m_draggedWire) {
            // The target is the topmost node under the pointer other than the wire's own node. Its
            // old highlight is cleared before setDestination decides whether to light it again.
            m_targetNode = nodeAtExcept(point, m_hoverNode);
            m_targetTerminal = nullptr;
            if (m_targetNode) {
                m_targetNode->setHighlightedTerminal(nullptr);
                m_targetTerminal = terminalUnder(m_targetNode, scenePoint);
            } else if (KelNodes::Terminal* own = terminalUnder(m_hoverNode, scenePoint);
                       own && own != m_draggedWire->sourceTerminal()) {
                // Another terminal of the wire's own node, which no wire may join: let go there,
                // the user is told why like anywhere else. Its start stays lit.
                m_targetNode = m_hoverNode;
                m_targetTerminal = own;
            }
            m_draggedWire->setDestination(m_targetNode, m_targetTerminal);
            m_draggedWire->previewTo(scenePoint);
            if (m_targetNode)
                m_targetNode->updatePixmap();
        } else if (!m_wireDrag && m_selectedNode && m_nodeDrag && m_selectedNode->pixmapItem()) {
            // The grab offset keeps the node at the same spot under the pointer, clamped so the
            // node never passes the scene's top-left corner. With a press at (120, 80) on an item
            // at (100, 50), the offset is (20, 30), and a move to (10, 90) places the item at (0,
            // 60).
            m_selectedNode->pixmapItem()->setPos(std::max(0, point.x() - m_grabOffset.x()),
                                                 std::max(0, point.y() - m_grabOffset.y()));
            updateConnectionsFor(m_selectedNode);
        }
    }
    QGraphicsView::mouseMoveEvent(event);
}

void KelNGNodeGraphView::mousePressEvent(QMouseEvent* event)
{
    dropStaleTerminals();
    if (event->button() == Qt::LeftButton) {
        leftPress(event);
    } else if (event->button() == Qt::RightButton) {
        // An empty menu is deleted without being shown.
        QMenu* menu = createContextMenu(event->position().toPoint());
        if (!menu->isEmpty())
            menu->exec(event->globalPosition().toPoint());
        delete menu;
    }
    QGraphicsView::mousePressEvent(event);
}

// Resets the drag state and decides from what lies under the press: empty space starts nothing, a
// node body starts a node drag, a terminal that may start a wire starts a new wire, and a linked
// input detaches its existing wire so that it can be re-dropped.
void KelNGNodeGraphView::leftPress(QMouseEvent* event)
{
    m_wireDrag = false;
    m_targetNode = nullptr;
    m_targetTerminal = nullptr;
    m_draggedWire = nullptr;
    const QPoint point = event->position().toPoint();
    KelNGNode* hit = nodeAt(point);
    if (!hit) {
        m_nodeDrag = false;
        return;
    }
    // Also when it is drawn selected already: the panels may have turned to another container
    // (the timeline to the effect's row) since it was picked.
    setSelectedNode(hit);
    if (!hit->pixmapItem())
        return;
    const QPointF itemPos = hit->pixmapItem()->pos();
    // Stored so that mouseMoveEvent can keep the offset, and so that the release can tell a click
    // from a move by comparing positions.
    m_grabOffset = QPoint(int(point.x() - itemPos.x()), int(point.y() - itemPos.y()));
    m_pressPos = point;
    m_pressItemPos = itemPos;
    // What lies under the press decides, not the last move seen: moves merged while the window
    // was busy, or items rebuilt since, leave the hover behind.
    m_hoverNode = hit;
    m_hoverTerminal = terminalUnder(hit, mapToScene(point));
    if (!m_hoverNode || !m_hoverTerminal) {
        m_nodeDrag = true;
        return;
    }
    // Same rule as isValidSourceTerminal.
    if (m_hoverTerminal->outputMask() != 0 || m_hoverTerminal->numConnections() == 0) {
        m_nodeDrag = false;
        m_wireDrag = true;
        m_draggedWire = new KelNGNodeConnection(&m_scene, m_hoverNode, m_hoverTerminal);
        m_hoverNode->updatePixmap();
        return;
    }
    // The terminal is a linked input, so its existing wire is found by its destination end.
    KelNGNodeConnection* wire = nullptr;
    for (KelNGNodeConnection* each : std::as_const(m_connections)) {
        if (each->destinationNode() == m_hoverNode && each->destinationTerminal() == m_hoverTerminal) {
            wire = each;
            break;
        }
    }
    if (!wire)
        return;
    QPointer<KelNGNodeConnection> guard(wire);
    m_draggedWire = wire;
    // The link is broken in the model first. The wire object is then reused as the dragged wire,
    // keeping its source and letting its destination follow the mouse.
    emit nodeConnectionChangedInGraphView(this, wire, false);
    if (!guard || !m_hoverNode) {
        // A rebuild inside the receiver took the wire: nothing to drag.
        m_draggedWire = nullptr;
        return;
    }
    wire->setDestination(m_hoverNode, m_hoverTerminal);
    // From here on the hover names the wire's source, as for a new wire, so that mouseMoveEvent
    // excludes the source node when it looks for a target.
    m_hoverNode = wire->sourceNode();
    m_hoverTerminal = m_hoverNode ? wire->sourceTerminal() : nullptr;
    if (m_hoverNode) {
        m_hoverNode->setHighlightedTerminal(m_hoverTerminal);
        m_hoverNode->updatePixmap();
    }
    m_nodeDrag = false;
    m_wireDrag = true;
    // Out of the list while dragging, so that a rebuild during the drag does not delete it. The
    // release then either hands it back to a receiver or deletes it.
    m_connections.removeOne(wire);
}

// Ends whichever drag leleftPress started. A wire is either offered to the model or discarded with
// a reason. A node that was clicked may run a UI action, and a node that was moved stores its
// position and may be dropped into a group.
void KelNGNodeGraphView::mouseReleaseEvent(QMouseEvent* event)
{
    dropStaleTerminals();
    const QPoint point = event->position().toPoint();
    const QPointF scenePoint = mapToScene(point);
    if (m_wireDrag) {
        KelNGNodeConnection* wire = m_draggedWire;
        m_draggedWire = nullptr;
        // A link the model would refuse becomes no step: pushing even an obsolete command cuts
        // the redo history.
        if (wire && m_targetNode && m_targetTerminal && wire->canConnect(m_targetTerminal)) {
            QPointer<KelNGNodeConnection> guard(wire);
            // A receiver that accepts the link is expected to register the wire again, for example
            // through addConnection; membership of m_connections is then what decides ownership.
            emit nodeConnectionChangedInGraphView(this, wire, true);
            // Nobody took the wire: it goes.
            if (guard && !m_connections.contains(wire))
                delete wire;
            graphHasChanged();
            m_hoverNode = nullptr;
        } else {
            // Let go on a terminal that does not take it: the user is told why.
            const QString why = wire && m_targetNode && m_targetTerminal ? wire->refusal(m_targetTerminal) : QString();
            if (wire) {
                // The dragged wire may have left highlights on both nodes, so both are cleared and
                // repainted before the wire is deleted.
                for (KelNGNode* node : {wire->sourceNode(), wire->destinationNode()}) {
                    if (!node)
                        continue;
                    node->setHighlightedTerminal(nullptr);
                    node->updatePixmap();
                }
                delete wire;
            }
            graphHasChanged();
            if (!why.isEmpty())
                emit wireRefused(why);
        }
    } else {
        // Only a release at the exact press pixel counts as a click. When the item reports a UI
        // action, its wires take its terminal rectangles again.
        if (m_topNode && point == m_pressPos && m_topNode->checkForUIActionAtPos(scenePoint))
            updateConnectionsFor(m_topNode);
        // A drag that returns the node to exactly where it started counts as no move and emits
        // nothing.
        const bool moved = m_nodeDrag && m_selectedNode && m_selectedNode->pixmapItem()
                           && m_selectedNode->pixmapItem()->pos() != m_pressItemPos;
        if (moved) {
            storeNodePositions();
            emit nodePositionsChanged(this);
            // A node dragged onto a group node goes into that group.
            if (m_hoverNode) {
                // The carried node itself is excluded, so the item found is the one it was dropped
                // on.
                KelNGNode* group = nodeAtExcept(point, m_hoverNode);
                if (group && group->node() && group->node()->toNodeGraph() && m_hoverNode->node())
                    emit nodeDragAndDrop(this, m_hoverNode->node(), group->node());
            }
        }
    }
    m_wireDrag = false;
    m_nodeDrag = false;
    computeLayout();
    QGraphicsView::mouseReleaseEvent(event);
}

void KelNGNodeGraphView::keyPressEvent(QKeyEvent* event)
{
    // Matches deleteAction_triggered, except that static nodes are refused here. The key still
    // reaches the base class afterwards.
    if ((event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) && m_selectedNode
        && m_selectedNode->node() && !m_selectedNode->node()->isStatic()) {
        emit deleteNodeFromGraphView(this, m_selectedNode->node());
        m_selectedNode = nullptr;
        emit selectedNodeChanged(nullptr);
        m_topNode = nullptr;
    }
    QGraphicsView::keyPressEvent(event);
}

// --- drag and drop --------------------------------------------------------------------------

void KelNGNodeGraphView::dragEnterEvent(QDragEnterEvent* event)
{
    // The path is cleared on every enter, so that a refused drag can never reuse the path of an
    // earlier one.
    m_dragNodePath.clear();
    if (!m_graph && (viewKind == 1 || viewKind == 2)) {
        event->ignore();
        return;
    }
    QMimeData const* data = event->mimeData();
    if (!data || !data->hasFormat(ItemModelDragData::mimeType())) {
        event->ignore();
        return;
    }
    // The payload's kind and path are read from two roles of its last entry, and the path must be
    // non-empty.
    const QString kind = ItemModelDragData::lastValue(data, Qt::UserRole);
    const QString path = ItemModelDragData::lastValue(data, Qt::UserRole + 1);
    if (kind == kInsertNodePath && !path.isEmpty()) {
        m_dragNodePath = path;
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void KelNGNodeGraphView::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_dragNodePath.isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void KelNGNodeGraphView::dropEvent(QDropEvent* event)
{
    if (m_dragNodePath.isEmpty()) {
        event->ignore();
        return;
    }
    // The node lands under the cursor whatever the scroll position.
    const QPoint point = mapToScene(event->position().toPoint()).toPoint();
    // The item is made here, and the receiver puts the node into the graph and view.
    if (KelNGNode* item = createNode(m_dragNodePath, point); item && item->node())
        emit addNodeToGraphView(this, item->node());
    event->acceptProposedAction();
}

// --- creating and laying out ----------------------------------------------------------------

KelNGNode* KelNGNodeGraphView::createNode(QString path)
{
    // The origin triggers the default placement in the overload below.
    return createNode(path, QPoint(0, 0));
}

KelNGNode* KelNGNodeGraphView::createNode(QString path, QPoint point)
{
    if (!m_graph)
        return nullptr;
    // The registry is asked first, so that the render is only stopped for a real write.
    QList<KelNodes::NodeDescriptor const*> const* types = m_graph->nodeTypes();
    // A path that is not UUID text yields a null QUuid, and then only a type-id match counts.
    const QUuid uuid(path);
    // A type counts only if it has a create function and matches the path by id or by UUID. An
    // unknown path returns null before the edit hook runs.
    const bool known = types && std::any_of(types->begin(), types->end(), [&](auto const* type) {
        return type && type->create && (type->typeId == path || (!uuid.isNull() && type->typeUuid == uuid));
    });
    if (!known)
        return nullptr;
    NodeEditHooks::beforeWrite();
    KelNodes::Node* node = m_graph->addNode(path, -1);
    if (!node)
        return nullptr;
    auto* item = new KelNGNode(node);
    // A point with either coordinate zero falls back to (300, 300). So (0, 120) lands at (300,
    // 300), while (50, 120) is kept.
    const QPoint place = (point.x() != 0 && point.y() != 0) ? point : QPoint(300, 300);
    // The place is written into the node's auxiliary settings as doubles under posX and posY. The
    // item is not added to the scene here.
    QMap<QString, QVariant>& settings = node->paramContainer()->auxData();
    settings.insert(QStringLiteral("posX"), double(place.x()));
    settings.insert(QStringLiteral("posY"), double(place.y()));
    return item;
}

int KelNGNodeGraphView::smallestNodeLevelForRightConnectedNode(KelNodes::Node* node, int level) const
{
    return KelNGNodeLayout::smallestLevelFed(node, level);
}

int KelNGNodeGraphView::indexForConnectionToNodeOfLevel(KelNodes::Node* node, int level) const
{
    return KelNGNodeLayout::inputIndexAtLevel(node, level);
}

// Lets the layout code place each node. For every position it receives, the node's pixmap is moved
// and the node's wires are redrawn, and the pixmap size is handed back; an item without a pixmap
// reports an empty size.
void KelNGNodeGraphView::reorderNodes()
{
    if (!m_graph)
        return;
    // Each node's wires, found once rather than in every wire at every node.
    QMultiHash<KelNGNode*, KelNGNodeConnection*> wires;
    for (KelNGNodeConnection* wire : std::as_const(m_connections)) {
        wires.insert(wire->sourceNode(), wire);
        // A wire that starts and ends at the same node item is stored once, so it is updated once
        // when that node is placed.
        if (wire->destinationNode() != wire->sourceNode())
            wires.insert(wire->destinationNode(), wire);
    }
    KelNGNodeLayout::arrange(m_graph, [&wires](KelNodes::Node* node, QPointF position) {
        KelNGNode* item = KelNGNode::itemOf(node);
        if (!item || !item->pixmapItem())
            return QSizeF();
        item->pixmapItem()->setPos(position);
        auto const [first, last] = wires.equal_range(item);
        for (auto it = first; it != last; ++it)
            (*it)->update();
        return item->pixmapItem()->boundingRect().size();
    });
}

// Unlike reorderNodes on its own, this also saves the new positions into the nodes and announces
// them.
void KelNGNodeGraphView::reorderAction_triggered()
{
    if (!m_graph)
        return;
    reorderNodes();
    storeNodePositions();
    emit nodePositionsChanged(this);
}
