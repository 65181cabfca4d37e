/*
 * Writes nodes of a graph to an XML buffer and loads them back into their owning graph, for undo
 * steps that take nodes out and put them back. store and load call the owner's own store and load
 * inside a NodeHookScope, so the core's IO callbacks write and read each node's editor attributes
 * for that one call only. ownerUid turns a node's owning graph into a number that findGraph can
 * look up again later. remove takes a node out, and restoreObject gives a restored sub-graph back
 * its object. When the graph sits directly in a top-level graph, both go through the core's object
 * list.
 */
#include "app/TwNodeSnapshot.h"

#include "app/KelNGObject.h"
#include "app/TwCore.h"
#include "app/TwNodeGraphIOCallbacks.h"
#include "app/UnrestoredLinksText.h"
#include "effects/VyxNodeGraph.h"
#include "io/XmlDocumentWriter.h"
#include "nodes/NodeGraph.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QDomDocument>
#include <QDomElement>

namespace {

// The graph-level hook calls describe the graph the store or load runs on: the owner of the
// snapshot node, whose own attributes are none of the snapshot's business.
void storeNodeAttributes(KelNodes::NodeGraph const* graph, KelNodes::Node const* node,
                         QDomDocument& document, QDomElement& element, void* data)
{
    // A call with no node is a graph-level one and is skipped. Null data means no callbacks were
    // given.
    if (node && data)
        static_cast<TwNodeGraphIOCallbacks*>(data)->xmlStoreCallback(document, element, graph, node);
}

void loadNodeAttributes(KelNodes::NodeGraph* graph, KelNodes::Node* node,
                        QDomElement const& element, void* data)
{
    if (node && data)
        static_cast<TwNodeGraphIOCallbacks*>(data)->xmlLoadCallback(graph, node, element);
}

// Installs the node-level hooks on a graph for one store or load and puts back what it held.
class NodeHookScope
{
public:
    // The graph's current hooks and their data are saved before this scope's own are installed, so
    // hooks set by others, or by an outer scope, come back at the end.
    NodeHookScope(KelNodes::NodeGraph* graph, TwNodeGraphIOCallbacks* callbacks)
        : m_graph(graph)
        , m_storeHook(graph->storeHook())
        , m_storeData(graph->storeHookData())
        , m_loadHook(graph->loadHook())
        , m_loadData(graph->loadHookData())
    {
        graph->setStoreHook(&storeNodeAttributes, callbacks);
        graph->setLoadHook(&loadNodeAttributes, callbacks);
    }
    ~NodeHookScope()
    {
        // This runs on every exit from the enclosing block, so a store or load that returns early
        // still puts the hooks back.
        m_graph->setStoreHook(m_storeHook, m_storeData);
        m_graph->setLoadHook(m_loadHook, m_loadData);
    }
    // A copy would put the saved hooks back twice, the second time over whatever was set in
    // between.
    NodeHookScope(NodeHookScope const&) = delete;
    NodeHookScope& operator=(NodeHookScope const&) = delete;

private:
    KelNodes::NodeGraph* m_graph;
    KelNodes::GraphStoreHook m_storeHook;
    void* m_storeData;
    KelNodes::GraphLoadHook m_loadHook;
    void* m_loadData;
};

// A graph with no parent counts as top-level. A null graph does not.
bool isTopLevel(KelNodes::NodeGraph const* graph)
{
    return graph && !graph->parentGraph();
}

} // namespace

// Gives -1 for a null node or for a node in no graph, and 0 when the owner is top-level. Otherwise
// it gives the owner's uid: a node inside sub-graph 17 gives 17, and findGraph(top, 17) finds that
// sub-graph again.
int TwNodeSnapshot::ownerUid(KelNodes::Node const* node)
{
    KelNodes::NodeGraph const* parent = node ? node->parentGraph() : nullptr;
    if (!parent)
        return -1;
    return isTopLevel(parent) ? 0 : parent->uid();
}

KelNodes::NodeGraph* TwNodeSnapshot::findGraph(KelNodes::NodeGraph* top, int uid)
{
    // A negative uid, which is ownerUid's "no owner", finds nothing.
    if (!top || uid < 0)
        return nullptr;
    KelNodes::Node* node = top->findNode(uid, true);
    // A node found under that uid counts only when it is a graph.
    return node ? node->toNodeGraph() : nullptr;
}

void TwNodeSnapshot::store(TwCore* core, KelNodes::NodeGraph* owner, KelNodes::Node* node,
                           QBuffer& buffer, KelNodes::storeConnFlag connections)
{
    QDomDocument document(QStringLiteral("MarrowindGraphNode"));
    QDomElement root = document.createElement(QStringLiteral("graph"));
    document.appendChild(root);
    // With no owner or no node, the buffer is still written, holding just the empty graph element.
    if (owner && node) {
        TwNodeGraphIOCallbacks callbacks(core, false);
        NodeHookScope hooks(owner, &callbacks);
        owner->store({node}, document, root, connections, true, true);
    }

    // Reopening with Truncate drops any earlier snapshot. A buffer left open by another use is
    // closed first.
    if (buffer.isOpen())
        buffer.close();
    if (!buffer.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qDebug() << "Undo error: cannot open the node snapshot buffer for writing";
        return;
    }
    KelUtils::XmlDocumentWriter::write(document, buffer, 4);
    buffer.close();
}

QList<KelNodes::Node*> TwNodeSnapshot::load(TwCore* core, KelNodes::NodeGraph* owner,
                                            QBuffer& buffer, KelNodes::loadConnFlag connections)
{
    QList<KelNodes::Node*> created;
    if (!owner)
        return created;
    QDomDocument document;
    // Namespace processing is off. An empty buffer or one that is not XML gives an empty list.
    if (!document.setContent(buffer.data(), false)) {
        qDebug() << "Undo error: the node snapshot is not a graph document";
        return created;
    }
    // Links to nodes that are gone are left open by the loader.
    QDomElement root = document.documentElement();
    QList<KelNodes::Node*> loaded;
    {
        TwNodeGraphIOCallbacks callbacks(core, false);
        NodeHookScope hooks(owner, &callbacks);
        // A negative result means some parts were skipped. What did load is still kept and
        // returned.
        if (owner->load(root, true, connections, &loaded, nullptr) < 0)
            qDebug() << "Undo: a node snapshot loaded with skipped parts";
        // The owner's list of links that could not be restored is handed on under this heading
        // while the hooks are still in place.
        UnrestoredLinksText::tell(core, QCoreApplication::translate("TwNodeSnapshot", "Not every link came back."),
                                  owner->unrestoredLinks());
    }
    // The loader may report nodes whose parent is not the owner. Only the owner's direct children
    // are returned.
    for (KelNodes::Node* node : std::as_const(loaded)) {
        if (node->parentGraph() == owner)
            created.append(node);
    }
    return created;
}

// Restored nodes take the frame of the effect the owner belongs to, read from the root object's
// graph's parameters. With no such effect, a restored graph is set to its own frame so that the
// nodes inside it follow.
void TwNodeSnapshot::standAtEffectFrame(KelNodes::NodeGraph* owner, QList<KelNodes::Node*> const& nodes)
{
    KelNGObject* object = KelNGObject::objectOf(owner);
    KelNodes::NodeGraph* effect = object ? object->getRootObject()->graph() : nullptr;
    auto* effectFrames = effect ? effect->paramContainer() : nullptr;
    for (KelNodes::Node* node : nodes) {
        auto* container = node ? node->paramContainer() : nullptr;
        if (!container)
            continue;
        // A graph's container brings every node inside it to the frame, even one it stands at.
        if (effectFrames)
            container->setCurrentFrame(effectFrames->currentFrame());
        else if (node->toNodeGraph())
            container->setCurrentFrame(container->currentFrame());
    }
}

bool TwNodeSnapshot::carriesObject(KelNodes::Node* node)
{
    // True only for a graph that is wrapped by an object.
    return node && KelNGObject::objectOf(node->toNodeGraph());
}

void TwNodeSnapshot::remove(TwCore* core, KelNodes::Node* node)
{
    KelNodes::NodeGraph* parent = node ? node->parentGraph() : nullptr;
    if (!parent)
        return;
    KelNGObject* parentObject = KelNGObject::objectOf(parent);
    // The enclosing object's root records the change before the node goes, so it is marked even
    // when the node is handed on to be deleted.
    if (parentObject)
        parentObject->getRootObject()->setGraphChanged(true);

    if (KelNGObject* object = KelNGObject::objectOf(node->toNodeGraph())) {
        if (parentObject) {
            parentObject->deleteNode(node);
        } else if (core && isTopLevel(parent) && core->indexOfObject(object) >= 0) {
            core->queueObjectToBeRemoved(object);
        } else {
            // Its destructor takes the graph out of the parent and deletes it.
            delete object;
        }
        return;
    }
    // Also without an object: left in place, the node would meet its own copy (same uid) when
    // the command is undone.
    if (parentObject)
        parentObject->deleteNode(node);
    else
        parent->removeNode(node);
}

void TwNodeSnapshot::restoreObject(TwCore* core, KelNodes::Node* node, int objectIndex)
{
    KelNodes::NodeGraph* graph = node ? node->toNodeGraph() : nullptr;
    // A node that is not a graph, or a graph that already has an object, is left alone.
    if (!graph || KelNGObject::objectOf(graph))
        return;
    KelNodes::NodeGraph* parent = graph->parentGraph();
    if (KelNGObject* parentObject = KelNGObject::objectOf(parent)) {
        new KelNGObject(graph);
        // Marked changed, the same way remove marks it on the way out.
        parentObject->getRootObject()->setGraphChanged(true);
        return;
    }
    auto* effectGraph = dynamic_cast<KelVyxNodes::VyxNodeGraph*>(graph);
    if (core && isTopLevel(parent) && effectGraph) {
        // The index is recorded before the object is added, so the core's initObject finds it
        // through insertionIndexFor and puts the object back at its old position. An index of -1
        // appends it.
        core->setInsertionIndexFor(graph->uid(), objectIndex);
        core->addObjectFromNodeGraph(effectGraph);
    } else {
        new KelNGObject(graph);
    }
}
