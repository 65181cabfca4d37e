/*
 * Undoes and redoes one parameter edit by finding the node again through its owner's uid and its
 * own uid, then loading a stored parameter snapshot into it. The constructor records the uids and
 * the undo text. The first redo only stores the state after the edit. Later redos and every undo
 * go through restore. Each step then emits a change signal for the node and every node inside it.
 * The command frees both snapshots.
 */
#include "nodeui/KelCmdNodeEdit.h"

#include "app/ShownText.h"
#include "nodes/Node.h"
#include "nodes/NodeGraph.h"
#include "nodeui/KelNGNodeGraphView.h"
#include "nodeui/KelParam.h"
#include "nodeui/KelParamSnapshot.h"
#include "nodeui/NodeEditHooks.h"
#include "params/ParameterContainer.h"

#include <QBuffer>
#include <QObject>

namespace {

// The node and, for a graph, every node inside it: a graph's snapshot carries them all.
QList<KelNodes::Node*> nodeAndMembers(KelNodes::Node* node)
{
    // Breadth-first: the loop re-reads size() on each pass, so graphs appended to the list are
    // expanded too; a graph G holding A and a subgraph H with B yields G, A, H, B.
    QList<KelNodes::Node*> nodes{node};
    for (int i = 0; i < nodes.size(); ++i) {
        if (KelNodes::NodeGraph* graph = nodes.at(i)->toNodeGraph())
            nodes.append(graph->nodes());
    }
    return nodes;
}

} // namespace

KelCmdNodeEdit::KelCmdNodeEdit(KelNGNodeGraphView* view, KelNodes::NodeGraph* graph, KelNodes::Node* node,
                               QBuffer* before)
    : m_view(view)
    , m_graph(graph)
    , m_oldState(before)
    , m_nodeUid(node ? node->uid() : -1)
    , m_ownerUid(-1)
{
    if (node) {
        KelNodes::NodeGraph* owner = node->parentGraph();
        // Owner uid 0 stands for the top-level graph, also for a node without a parent graph; any
        // other owner is kept by its own uid, which findNode looks up inside m_graph.
        m_ownerUid = (!owner || owner == graph) ? 0 : owner->uid();
        setText(ShownText::name(node->displayName()) + QLatin1Char(' ') + QObject::tr("edit"));
    }
}

KelCmdNodeEdit::~KelCmdNodeEdit()
{
    delete m_oldState;
    delete m_newState;
}

KelNodes::Node* KelCmdNodeEdit::findNode() const
{
    // Gives null when the graph or node uid is missing, when the owner uid finds no node, or when
    // that node is no graph; every step then does nothing.
    if (!m_graph || m_nodeUid < 0)
        return nullptr;
    KelNodes::Node* owner = m_graph->findNode(m_ownerUid, true);
    KelNodes::NodeGraph* ownerGraph = owner ? owner->toNodeGraph() : nullptr;
    if (!ownerGraph)
        return nullptr;
    return ownerGraph->findNode(m_nodeUid, true);
}

void KelCmdNodeEdit::redo()
{
    KelNodes::Node* node = findNode();
    if (!node)
        return;
    // The edit has already been made in the panel when the command is pushed, so the node's
    // current parameters are the after-state; they are stored once and reused by every later redo.
    if (!m_newState) {
        m_newState = KelParamSnapshot::store(node->paramContainer());
        m_eyes.record(m_graph, nodeAndMembers(node));
    } else {
        restore(node, m_newState);
    }
    announce(node);
}

void KelCmdNodeEdit::undo()
{
    KelNodes::Node* node = findNode();
    if (!node)
        return;
    restore(node, m_oldState);
    announce(node);
}

void KelCmdNodeEdit::restore(KelNodes::Node* node, QBuffer* state)
{
    NodeEditHooks::beforeWrite();
    QList<KelNodes::Node*> const nodes = nodeAndMembers(node);
    // The eyes switched since the last step must be read before the load overwrites them; after
    // the load the new states are recorded as the next baseline and the earlier switches are put
    // back on top.
    QHash<int, int> const switched = m_eyes.switchedSince(m_graph, nodes);
    KelParamSnapshot::load(node->paramContainer(), state);
    m_eyes.record(m_graph, nodes);
    EffectEyes::putBack(m_graph, nodes, switched);
    for (KelNodes::Node* changed : nodes) {
        if (auto* panel = qobject_cast<KelParam*>(changed->viewItem()))
            panel->applyParamStateToUI();
    }
}

void KelCmdNodeEdit::announce(KelNodes::Node* node)
{
    // The view is held by QPointer, so once it is gone the snapshot is still restored but no
    // change is announced.
    if (!m_view)
        return;
    for (KelNodes::Node* changed : nodeAndMembers(node))
        emit m_view->nodeParameterChanged(m_view.data(), changed);
}
