/*
 * Mirrors a tree of node graphs with a tree of KelNGObject wrappers. Each wrapper registers itself
 * as its graph's project object, and objectOf maps a graph back to its wrapper, so every walk over
 * child objects goes through the graph's node list. Construction recurses through initGraphRefs,
 * which creates a wrapper for each sub-graph node. Destruction runs the other way: child wrappers
 * are deleted, and their destructors take their graphs out of this one. A template UUID kept in
 * the graph's aux data outlives the wrapper, and change flags are raised on the object that
 * getRootObject returns.
 */
#include "app/KelNGObject.h"

#include "app/KelTemplate.h"
#include "effects/VyxNodeGraph.h"
#include "nodes/KindSettling.h"
#include "nodes/NodeGraph.h"

#include <QListWidget>
#include <QListWidgetItem>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QUuid>

namespace {

const QString BasedOnTemplateKey = QStringLiteral("basedOnTemplateUuid");

} // namespace

KelNGObject::KelNGObject(KelNodes::NodeGraph* graph) : m_graph(graph)
{
    // Registers this object and builds the child wrappers before the template key is read, so
    // getRootObject below already finds wrappers through the graph's project-object links.
    initGraphRefs();
    m_uuid = QUuid::createUuid().toString();
    if (m_graph && m_graph->paramContainer()) {
        auto const& settings = m_graph->paramContainer()->auxData();
        auto it = settings.constFind(BasedOnTemplateKey);
        if (it != settings.constEnd()) {
            m_basedOnTemplateUuid = it.value().toString();
            // A graph that arrives with a template link raises the changed flag here and on the
            // root object.
            m_graphChanged = true;
            getRootObject()->setGraphChanged(true);
        }
    }
}

KelNGObject::~KelNGObject()
{
    if (m_graph) {
        // What the graph's links leave behind settles its kinds once, not once a node gone.
        KelNodes::KindSettling settling;
        // A reference, not a copy: it sees each removal at once, so every pass looks at the
        // current first node.
        QList<KelNodes::Node*> const& nodes = m_graph->nodes();
        while (!nodes.isEmpty() && nodes.first()) {
            KelNodes::Node* first = nodes.first();
            KelNodes::NodeGraph* sub = first->toNodeGraph();
            // A sub-graph with a wrapper is deleted through that wrapper, whose destructor removes
            // the sub-graph from this graph; any other node is removed directly.
            if (KelNGObject* child = objectOf(sub))
                delete child;
            else
                m_graph->removeNode(first);
            // A node that neither way could take out would loop forever.
            if (!nodes.isEmpty() && nodes.first() == first)
                break;
        }
        // Once this graph is emptied, it is taken out of its parent; a top-level graph only drops
        // its link to this object, and only if that link still points here.
        if (KelNodes::NodeGraph* parent = m_graph->parentGraph()) {
            // Event 1 for the graph still finds this object, so the core drops it from its lists.
            parent->removeNode(m_graph);
        } else if (m_graph->projectObject() == this) {
            m_graph->setProjectObject(nullptr);
        }
        m_graph = nullptr;
    }
    deletePanelItems();
    if (m_template) {
        if (m_template->objectInstance() == this)
            m_template->setObjectInstance(nullptr);
        // Only a wrapper that is not a template instance deletes its template; either way the
        // template's link back is cleared first if it points here.
        if (!m_templateInstance)
            delete m_template;
        m_template = nullptr;
    }
}

KelNGObject* KelNGObject::objectOf(KelNodes::NodeGraph const* graph)
{
    // qobject_cast yields null when the project object is unset or of another type, so callers use
    // the result to tell wrapped sub-graphs from plain nodes.
    return graph ? qobject_cast<KelNGObject*>(graph->projectObject()) : nullptr;
}

void KelNGObject::initGraphRefs()
{
    if (!m_graph)
        return;
    m_graph->setProjectObject(this);
    QList<KelNodes::Node*> const nodes = m_graph->nodes();
    // m_lastNode is the last node present when the wrapper is built; a null entry ends the scan,
    // as in the other walks here.
    m_lastNode = nodes.isEmpty() ? nullptr : nodes.last();
    for (KelNodes::Node* node : nodes) {
        if (!node)
            break;
        if (KelNodes::NodeGraph* sub = node->toNodeGraph())
            new KelNGObject(sub);
    }
}

KelVyxNodes::VyxNodeGraph* KelNGObject::effectGraph() const
{
    return dynamic_cast<KelVyxNodes::VyxNodeGraph*>(m_graph);
}

// Returns the wrapper of the graph directly below the top-level graph, not of the top-level graph
// itself. For T > A > B, starting at B the loop moves to A, stops because T has no parent, and
// returns A's wrapper. A top-level graph, or a missing wrapper at that level, yields this object.
KelNGObject* KelNGObject::getRootObject()
{
    if (!m_graph || !m_graph->parentGraph())
        return this;
    KelNodes::NodeGraph* graph = m_graph;
    while (graph->parentGraph() && graph->parentGraph()->parentGraph())
        graph = graph->parentGraph();
    KelNGObject* root = objectOf(graph);
    return root ? root : this;
}

KelTemplate* KelNGObject::getValidTemplate()
{
    KelNGObject* object = getValidTemplateObject();
    return object ? object->m_template : nullptr;
}

// Returns the nearest wrapper holding a template, either this one or an ancestor's; the walk gives
// up at the first graph on the way up that has no wrapper.
KelNGObject* KelNGObject::getValidTemplateObject()
{
    if (m_template)
        return this;
    for (KelNodes::NodeGraph* graph = m_graph; graph; graph = graph->parentGraph()) {
        KelNGObject* object = objectOf(graph);
        if (!object)
            return nullptr;
        if (object->m_template)
            return object;
    }
    return nullptr;
}

bool KelNGObject::containsNode(KelNodes::Node* node, bool recursive)
{
    if (!m_graph || !node)
        return false;
    // The wrapped graph itself counts as contained.
    if (node == static_cast<KelNodes::Node*>(m_graph))
        return true;
    // Each member is compared and, if it is a wrapped sub-graph, searched in turn, so the search
    // goes depth first; a null entry ends this graph's scan.
    for (KelNodes::Node* member : m_graph->nodes()) {
        if (!member)
            break;
        if (member == node)
            return true;
        if (KelNGObject* child = objectOf(member->toNodeGraph())) {
            if (child->containsNode(node, recursive))
                return true;
        }
    }
    return false;
}

void KelNGObject::getTotalNodesCount(int& count, int& unused)
{
    if (!m_graph)
        return;
    // Adds this graph's own count, then each wrapped sub-graph's: for a graph of 3 nodes, one of
    // which wraps 2, count grows by 5.
    count += m_graph->numNodes();
    for (KelNodes::Node* member : m_graph->nodes()) {
        if (!member)
            break;
        if (KelNGObject* child = objectOf(member->toNodeGraph()))
            child->getTotalNodesCount(count, unused);
    }
}

KelNodes::Node* KelNGObject::getSignatureNode(SignatureNodes which)
{
    if (!m_graph)
        return nullptr;
    QList<KelNodes::Node*> const& nodes = m_graph->nodes();
    switch (which) {
    case LastNode:
        return nodes.isEmpty() ? nullptr : nodes.last();
    case FirstSubGraphNode:
        // List order decides which sub-graph is found first; null entries are skipped here rather
        // than ending the scan.
        for (KelNodes::Node* node : nodes) {
            if (node && node->toNodeGraph())
                return node;
        }
        return nullptr;
    }
    return nullptr;
}

int KelNGObject::deleteNode(KelNodes::Node* node)
{
    if (!m_graph || !node)
        return -1;
    // A sub-graph is deleted only through its wrapper, and only when it sits directly in this
    // graph: the result is -1 otherwise and 0 once the wrapper is gone. Other nodes return
    // whatever removeNode returns.
    if (KelNodes::NodeGraph* sub = node->toNodeGraph()) {
        KelNGObject* child = objectOf(sub);
        if (!child || sub->parentGraph() != m_graph)
            return -1;
        delete child;
        return 0;
    }
    return m_graph->removeNode(node);
}

void KelNGObject::setBasedOnTemplateUuid(QString const& uuid)
{
    m_basedOnTemplateUuid = uuid;
    // Also written into the graph's aux data, where the constructor finds it when the graph is
    // wrapped again.
    if (m_graph && m_graph->paramContainer())
        m_graph->paramContainer()->auxData().insert(BasedOnTemplateKey, QVariant(uuid));
}

QList<KelNGObject*> KelNGObject::getChildObjectList(bool all)
{
    QList<KelNGObject*> children;
    if (!m_graph)
        return children;
    for (KelNodes::Node* member : m_graph->nodes()) {
        if (!member)
            break;
        if (KelNGObject* child = objectOf(member->toNodeGraph())) {
            children.append(child);
            // With all set, each child's descendants follow it at once, giving a depth-first
            // pre-order list: for B and C under this object and D under B, the list is B, D, C.
            if (all)
                children.append(child->getChildObjectList(true));
        }
    }
    return children;
}

void KelNGObject::deleteUIItems()
{
    // Children are cleared first, then this object's items, and the root is flagged as changed
    // last.
    for (KelNGObject* child : getChildObjectList(false))
        child->deleteUIItems();
    deletePanelItems();
    getRootObject()->setGraphChanged(true);
}

void KelNGObject::deletePanelItems()
{
    delete projectBrowserItem;
    delete templateTreeItem2;
    delete objectEditorItem;
    delete templateTreeItem;
    delete templateListItem;
    delete furtherItem;
    // Nulling each pointer after its delete lets this run again, as the destructor does after
    // deleteUIItems, without deleting an item twice.
    projectBrowserItem = nullptr;
    templateTreeItem2 = nullptr;
    objectEditorItem = nullptr;
    templateTreeItem = nullptr;
    templateListItem = nullptr;
    furtherItem = nullptr;
}

void KelNGObject::applyNewMaterialIcon(QIcon const& icon)
{
    if (templateListItem) {
        QListWidget* list = templateListItem->listWidget();
        // The blockers keep the icon and visibility changes from emitting the widgets' item
        // signals.
        QSignalBlocker blocker(list);
        templateListItem->setIcon(icon);
        templateListItem->setHidden(false);
    }
    // Both tree items are treated alike, and either may be null.
    for (QTreeWidgetItem* item : {templateTreeItem, templateTreeItem2}) {
        if (!item)
            continue;
        QSignalBlocker blocker(item->treeWidget());
        item->setIcon(0, icon);
    }
}
