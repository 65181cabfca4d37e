/*
 * Base behavior shared by every node: a list of owned terminals, links made and dropped through
 * them, a place in nested graphs, cached evaluation levels, upstream searches and XML storage.
 * Links are made by the terminals, which call onConnect and onDisconnect on both hosts. Those
 * hooks mark the parent graph dirty and reset the level caches, and getLevel renews a dirty graph
 * before it reads them. The upstream walks (getSubNodes, getSubTree, learnUpstreamLevels) keep
 * their own lists instead of recursing, so long chains do not deepen the stack. Most virtual hooks
 * here are empty defaults for node types to override.
 */
#include "nodes/Node.h"

#include "nodes/KindSettling.h"
#include "nodes/NodeDependencies.h"
#include "nodes/NodeDescriptor.h"
#include "nodes/NodeGraph.h"
#include "nodes/NodeNames.h"
#include "nodes/Terminal.h"
#include "params/ParameterContainer.h"
#include "params/XmlNumbers.h"

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <vector>

#include <QCoreApplication>

namespace KelNodes {

Node::Node(int uid, QString const& name, NodeGraph* parent)
    : m_uid(uid)
    , m_parentGraph(parent)
    , m_name(name)
{
    m_node = this;
}

Node::~Node()
{
    // A settling under way may hold it (an end of a link made again).
    KindSettling::forget(this);
    removeAllTerminals();
    // Published last, when the node's terminal list is already empty.
    sendNotification(NodeSubscriber::Destroyed);
}

// --- terminals -------------------------------------------------------------------------------

int Node::numTerminals() const
{
    return int(m_terminals.size());
}

Terminal* Node::terminal(int index) const
{
    // An index out of range, negative ones included, gives null rather than failing.
    if (index < 0 || index >= m_terminals.size())
        return nullptr;
    return m_terminals.at(index);
}

Terminal* Node::getTerminal(QString const& name) const
{
    // The first terminal of that name wins. addTerminal does not refuse a second terminal of the
    // same name, and such a terminal is never found here.
    for (Terminal* terminal : std::as_const(m_terminals)) {
        if (terminal && terminal->name() == name)
            return terminal;
    }
    return nullptr;
}

int Node::addTerminal(Terminal* terminal)
{
    if (!terminal)
        return -1;
    m_terminals.append(terminal);
    return 0;
}

int Node::removeTerminal(QString const& name)
{
    // Only a terminal of this node's own: a graph's list also shows its members' terminals.
    for (int i = 0; i < m_terminals.size(); ++i) {
        Terminal* terminal = m_terminals.at(i);
        if (!terminal || terminal->name() != name || terminal->hostNode() != this)
            continue;
        // The links go first, so the peers lose their side of each link before the terminal is
        // deleted.
        terminal->disconnectAll();
        m_terminals.removeOne(terminal);
        if (m_parentGraph)
            m_parentGraph->forgetTerminals({terminal});
        delete terminal;
        // Only the first own terminal of that name is removed.
        return 0;
    }
    return -1;
}

void Node::removeAllTerminals()
{
    // A copy, walked while the member list is cleared and the terminals are deleted.
    const QList<Terminal*> terminals = m_terminals;
    for (Terminal* terminal : terminals) {
        if (terminal && terminal->hostNode() == this)
            terminal->disconnectAll();
    }
    m_terminals.clear();
    // A set, so a terminal listed twice is deleted once. Terminals of other hosts (a graph's
    // members') are only dropped from the list.
    QSet<Terminal*> owned;
    for (Terminal* terminal : terminals) {
        if (terminal && terminal->hostNode() == this)
            owned.insert(terminal);
    }
    // The enclosing graphs list boundary terminals; none may outlive its terminal.
    if (m_parentGraph && !owned.isEmpty())
        m_parentGraph->forgetTerminals(owned);
    for (Terminal* terminal : std::as_const(owned))
        delete terminal;
}

// --- links -----------------------------------------------------------------------------------

int Node::connect(QString const& ownTerminal, Node* other, QString const& otherTerminal)
{
    Terminal* own = getTerminal(ownTerminal);
    if (!own)
        return -1;
    return own->connect(other, otherTerminal);
}

int Node::connect(Node* other)
{
    if (!other)
        return -1;
    Terminal* output = nullptr;
    // Only the first terminal with any output kind is tried. If its links are refused, no other
    // output of this node is tried.
    for (int i = 0; i < numTerminals() && !output; ++i) {
        Terminal* t = terminal(i);
        if (t && t->outputMask() != 0)
            output = t;
    }
    if (!output)
        return -1;
    for (int i = 0; i < other->numTerminals(); ++i) {
        Terminal* input = other->terminal(i);
        if (!input || input->inputMask() == 0)
            continue;
        // There is no kinds check here, because connect itself refuses. Any result of 0 or more
        // counts as success.
        const int result = output->connect(input);
        if (result >= 0)
            return result;
    }
    return -1;
}

int Node::disconnect(Node* other)
{
    bool removed = false;
    for (int i = 0; i < numTerminals(); ++i) {
        Terminal* own = terminal(i);
        if (!own)
            continue;
        int k = 0;
        // k advances only past peers of other nodes. After a disconnect the loop counts on the
        // list shrinking, so the next peer has moved into place k.
        while (k < own->numConnections()) {
            Terminal* peer = own->connectedTo(k);
            if (peer && peer->hostNode() == other) {
                own->disconnect(peer);
                removed = true;
            } else {
                ++k;
            }
        }
    }
    return removed ? 0 : -1;
}

bool Node::isConnectedTo(Node const* other) const
{
    for (int i = 0; i < numTerminals(); ++i) {
        Terminal const* own = terminal(i);
        if (!own)
            continue;
        // Links in both directions count. For a graph, the members' terminals in its list count
        // too.
        for (Terminal const* peer : own->connections()) {
            if (peer && peer->hostNode() == other)
                return true;
        }
    }
    return false;
}

void Node::paramChanged(KelUtils::Parameter* /*parameter*/)
{
}

void Node::update()
{
    paramChanged(nullptr);
}

NodeGraph* Node::toNodeGraph()
{
    return nullptr;
}

NodeGraph const* Node::toNodeGraph() const
{
    return nullptr;
}

int Node::getPreview(QImage* /*image*/) const
{
    return -1;
}

bool Node::offersPreview() const
{
    // With the default getPreview, which gives -1, this is false.
    return getPreview(nullptr) >= 0;
}

int Node::shownPreview(QImage* image) const
{
    return getPreview(image);
}

bool Node::shownPreviewIsCurrent() const
{
    return true;
}

void Node::setPreviewWanted(int /*width*/, int /*height*/)
{
}

int Node::onConnect(Terminal const* /*own*/, Terminal const* /*peer*/)
{
    // Accepts every link. The dirty graph and the reset caches make the next getLevel work the
    // level out again.
    if (m_parentGraph)
        m_parentGraph->setDirty();
    m_levelInner = -1;
    m_levelOuter = -1;
    return 0;
}

void Node::onDisconnect(Terminal const* /*own*/, Terminal const* /*peer*/)
{
    if (m_parentGraph)
        m_parentGraph->setDirty();
    m_levelInner = -1;
    m_levelOuter = -1;
}

// --- levels and nesting ----------------------------------------------------------------------

void Node::setLevelCache(bool withOuter, int level) const
{
    (withOuter ? m_levelOuter : m_levelInner) = level;
}

int Node::getLevel(bool withOuter) const
{
    // The dirty graph is renewed before any cache is trusted.
    if (m_parentGraph && m_parentGraph->isDirty())
        m_parentGraph->renew();
    if (levelCache(withOuter) >= 0)
        return levelCache(withOuter);
    // Fills the caches upstream, farthest first; it never asks this node's own level.
    learnUpstreamLevels(withOuter);
    if (levelCache(withOuter) >= 0)
        return levelCache(withOuter);

    // One more than the highest input level, or 0 with no inputs: inputs at levels 0 and 3 give 4.
    int level = 0;
    for (Node const* host : levelInputs(withOuter))
        level = std::max(level, host->getLevel(withOuter) + 1);
    setLevelCache(withOuter, level);
    return level;
}

QList<Node const*> Node::levelInputs(bool withOuter) const
{
    QList<Node const*> inputs;
    for (int i = 0; i < numTerminals(); ++i) {
        Terminal const* own = terminal(i);
        if (!own || own->inputMask() == 0)
            continue;
        for (Terminal const* peer : own->connections()) {
            Node const* host = peer ? peer->hostNode() : nullptr;
            if (!host)
                continue;
            // Without outer inputs, a host counts only when its graph is this node's parent graph
            // or lies nested inside it. With no parent graph nothing counts, and the level is 0.
            if (!withOuter) {
                NodeGraph const* hostGraph = host->parentGraph();
                if (!hostGraph || !hostGraph->isInsideOf(m_parentGraph))
                    continue;
            }
            inputs.append(host);
        }
    }
    return inputs;
}

bool Node::knowsLevel(bool withOuter) const
{
    // As getLevel finds it: a plain node's level is renewed with its dirty graph first, a
    // graph's own level is not.
    if (levelCache(withOuter) < 0)
        return false;
    return toNodeGraph() || !(m_parentGraph && m_parentGraph->isDirty());
}

void Node::learnUpstreamLevels(bool withOuter) const
{
    struct Pending
    {
        Node const* node;
        QList<Node const*> inputs;
        qsizetype next;
    };
    std::vector<Pending> pending;
    // A node met twice (or a cycle, which the links refuse) is asked once.
    QSet<Node const*> met{this};
    // An explicit stack of nodes, each with the index of its next input, takes the place of
    // recursion.
    pending.push_back({this, levelInputs(withOuter), 0});
    while (!pending.empty()) {
        if (pending.back().next < pending.back().inputs.size()) {
            Node const* input = pending.back().inputs.at(pending.back().next++);
            // Levels already known and nodes already met are not descended into.
            if (!input || input->knowsLevel(withOuter) || met.contains(input))
                continue;
            met.insert(input);
            pending.push_back({input, input->levelInputs(withOuter), 0});
            continue;
        }
        // All inputs of the top node are settled, so its getLevel finds them cached and recurses
        // no deeper. For a chain A into B into C, asked from C: A is pushed last and solved first
        // (0), then B (1). C's own level is left to the caller.
        Node const* ready = pending.back().node;
        pending.pop_back();
        if (ready != this)
            ready->getLevel(withOuter);
    }
}

void Node::resetLevel() const
{
    m_levelInner = -1;
    m_levelOuter = -1;
}

int Node::howDeepIn(NodeGraph const* graph) const
{
    if (!graph)
        return -1;
    Node const* target = graph;
    int depth = 0;
    // The graph is converted to Node const* once, so each step compares Node pointers. A node in
    // graph G inside graph H is 2 deep in H and 0 deep in itself.
    for (Node const* node = this; node; node = node->m_parentGraph, ++depth) {
        if (node == target)
            return depth;
    }
    return -1;
}

bool Node::isInsideOf(NodeGraph const* graph) const
{
    return howDeepIn(graph) != -1;
}

NodeGraph* Node::topLevelGraph() const
{
    // A node without a parent graph has no top-level graph.
    return m_parentGraph ? m_parentGraph->topLevelGraph() : nullptr;
}

void Node::setParentGraph(NodeGraph* graph)
{
    // Subscribers are told before the change, so parentGraph() still shows the old graph. A first
    // placement publishes nothing.
    if (m_parentGraph)
        sendNotification(NodeSubscriber::ParentSet);
    m_parentGraph = graph;
}

int Node::move(NodeGraph* target, bool keepUid)
{
    // Already there: nothing moves, and keepUid is not looked at.
    if (target == m_parentGraph)
        return 0;
    if (!target || NodeDependencies::moveWouldCycle(this, target))
        return -1;
    if (m_parentGraph)
        m_parentGraph->dropNode(this);
    // -1 takes the place of the uid when the uid is not kept.
    target->addNode(this, keepUid ? m_uid : -1);
    return 0;
}

namespace {
// The innermost live ListIndex of this thread. Each index links to the one it hides, so indexes
// must end in reverse order of creation.
thread_local Node::ListIndex* t_listIndex = nullptr;
}

Node::ListIndex::ListIndex(QList<Node*> const& nodes)
    : m_nodes(&nodes), m_set(nodes.cbegin(), nodes.cend()), m_outer(t_listIndex)
{
    t_listIndex = this;
}

Node::ListIndex::~ListIndex()
{
    t_listIndex = m_outer;
}

bool Node::isInList(QList<Node*> const& nodes) const
{
    // Listed, or inside a listed graph at any depth: this node or one of the graphs around it
    // is in the list (a walk up the nesting, not down every listed graph).
    ListIndex const* index = t_listIndex && t_listIndex->covers(nodes) ? t_listIndex : nullptr;
    for (Node const* node = this; node; node = node->m_parentGraph) {
        if (index ? index->contains(node) : nodes.contains(const_cast<Node*>(node)))
            return true;
    }
    return false;
}

bool Node::isStatic() const
{
    return false;
}

QString Node::displayName() const
{
    if (!m_name.isEmpty())
        return m_name;
    // With no name and no descriptor, the result is empty.
    NodeDescriptor const* type = descriptor();
    return type ? type->displayName : QString();
}

// --- structure -------------------------------------------------------------------------------

QList<Node*> Node::connectedNodes(unsigned int inMask, unsigned int outMask) const
{
    QList<Node*> result;
    for (int i = 0; i < numTerminals(); ++i) {
        Terminal const* own = terminal(i);
        // A terminal qualifies when either mask meets. All of its peers are then listed, whichever
        // way each link runs.
        if (!own || ((own->inputMask() & inMask) == 0 && (own->outputMask() & outMask) == 0))
            continue;
        for (Terminal const* peer : own->connections()) {
            if (peer && peer->hostNode())
                result.append(peer->hostNode());
        }
    }
    return result;
}

QList<Node*> Node::getSubNodes(bool recursive) const
{
    // ~0u against the input mask takes every terminal with any input kind. 0 against the output
    // mask takes none for being an output.
    const QList<Node*> direct = connectedNodes(~0u, 0);
    if (!recursive)
        return direct;
    // A list walked in a loop, each node once: a chain as long as a stack of many effects must
    // not recurse as deep, and shared upstream nodes are not listed once per path.
    QList<Node*> result;
    QSet<Node const*> listed;
    for (Node* node : direct) {
        if (node && !listed.contains(node)) {
            listed.insert(node);
            result.append(node);
        }
    }
    // The list is read while it grows, which makes a breadth-first walk: direct inputs first, then
    // their inputs, and so on.
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QList<Node*> feeding = result.at(i)->connectedNodes(~0u, 0);
        for (Node* node : feeding) {
            if (node && !listed.contains(node)) {
                listed.insert(node);
                result.append(node);
            }
        }
    }
    return result;
}

QList<Node*> Node::getSubTree() const
{
    const QList<Node*> upstream = getSubNodes(true);
    const QSet<Node*> upstreamSet(upstream.cbegin(), upstream.cend());

    // Nodes that also feed something outside the sub-tree, and whatever feeds them.
    QList<Node*> shared;
    QSet<Node*> sharedSet;
    // A node is shared when one of its outputs leads to a node that is neither this one nor
    // upstream of it.
    for (Node* node : upstream) {
        if (sharedSet.contains(node))
            continue;
        bool feedsOutside = false;
        for (int i = 0; i < node->numTerminals() && !feedsOutside; ++i) {
            Terminal const* t = node->terminal(i);
            if (!t || t->outputMask() == 0)
                continue;
            for (Terminal const* peer : t->connections()) {
                Node const* host = peer ? peer->hostNode() : nullptr;
                if (host && host != this && !upstreamSet.contains(const_cast<Node*>(host))) {
                    feedsOutside = true;
                    break;
                }
            }
        }
        if (feedsOutside) {
            shared.append(node);
            sharedSet.insert(node);
        }
    }
    // Whatever feeds a shared node is shared too, as far as it lies upstream. Example: A feeds B
    // and D, B feeds this node C, and D is elsewhere. A is then shared, and the sub-tree is B
    // alone.
    for (int i = 0; i < shared.size(); ++i) {
        const QList<Node*> feeding = shared.at(i)->getSubNodes(true);
        for (Node* node : feeding) {
            if (upstreamSet.contains(node) && !sharedSet.contains(node)) {
                shared.append(node);
                sharedSet.insert(node);
            }
        }
    }

    // Upstream order is kept, so the result is nearest first.
    QList<Node*> result;
    QSet<Node*> taken;
    for (Node* node : upstream) {
        if (sharedSet.contains(node) || taken.contains(node))
            continue;
        taken.insert(node);
        result.append(node);
    }
    return result;
}

QList<Node*> Node::getNearestNode(QString const& type) const
{
    // Text that parses as a uuid is also matched against typeUuid; the type id is always compared.
    const QUuid uuid(type);
    QList<Node*> result;
    for (int i = 0; i < numTerminals(); ++i) {
        Terminal const* own = terminal(i);
        if (!own || own->inputMask() == 0)
            continue;
        for (Terminal const* peer : own->connections()) {
            Node* host = peer ? peer->hostNode() : nullptr;
            if (!host)
                continue;
            NodeDescriptor const* d = host->descriptor();
            // A match ends the search on that path. A non-match, or a host without a descriptor,
            // is searched through recursively, so a node reached by two paths appears twice.
            if (d && ((!uuid.isNull() && d->typeUuid == uuid) || d->typeId == type))
                result.append(host);
            else
                result += host->getNearestNode(type);
        }
    }
    return result;
}

QList<Node*> Node::getNearestNode(int kindMask) const
{
    QList<Node*> result;
    for (int i = 0; i < numTerminals(); ++i) {
        Terminal const* own = terminal(i);
        if (!own || own->inputMask() == 0)
            continue;
        for (Terminal const* peer : own->connections()) {
            Node* host = peer ? peer->hostNode() : nullptr;
            if (!host)
                continue;
            // The mask tested is that of the output feeding this node, not that of the host's
            // other terminals.
            if ((peer->outputMask() & unsigned(kindMask)) != 0)
                result.append(host);
            else
                result += host->getNearestNode(kindMask);
        }
    }
    return result;
}

QList<Node*> Node::swap(Node* other, bool allTerminals)
{
    if (!other || other == this)
        return {};

    // Rewiring: links of this node's terminals go to the free terminals of the same name.
    const QList<Terminal*> own = m_terminals;
    for (Terminal* t : own) {
        // Without allTerminals, only terminals with an output kind move. Terminals hosted by other
        // nodes are skipped.
        if (!t || t->hostNode() != this || (!allTerminals && t->outputMask() == 0))
            continue;
        Terminal* o = other->getTerminal(t->name());
        // If the name is missing on `other`, or its terminal of that name has any link, this
        // terminal's links stay where they are.
        if (!o || o->numConnections() != 0)
            continue;
        // Each pass takes the first link, since disconnect shrinks the list.
        while (t->numConnections() > 0) {
            Terminal* peer = t->connections().first();
            t->disconnect(peer);
            o->connect(peer);
        }
    }

    // Taken after the rewiring, so it reflects the links that are left.
    QList<Node*> removable = getSubTree();

    NodeGraph* target = m_parentGraph;
    NodeGraph* source = other->parentGraph();
    if (target && source && target != source) {
        auto moveOver = [&](Node* node) {
            // The node itself, or its enclosing graph that lies directly in the source graph.
            Node* candidate = node;
            while (candidate && candidate->parentGraph() != source)
                candidate = candidate->parentGraph();
            // A node with no ancestor directly in the source graph is skipped, and so is a move
            // that would make a cycle.
            if (!candidate || NodeDependencies::moveWouldCycle(candidate, target))
                return;
            source->dropNode(candidate);
            target->addNode(candidate, candidate->uid());
        };
        const QList<Node*> upstream = other->getSubNodes(true);
        for (Node* node : upstream)
            moveOver(node);
        moveOver(other);
    }

    // This node is always in the list. It comes last when the sub-tree did not already hold it.
    if (!removable.contains(this))
        removable.append(this);
    return removable;
}

// --- XML -------------------------------------------------------------------------------------

int Node::storeState(QDomDocument& document, QDomElement& parent, bool callHooks, bool embed) const
{
    KelUtils::ParameterContainer const* container = paramContainer();
    // Without a container there is no section to add to.
    if (!container)
        return 0;
    if (container->storeState(document, parent, callHooks, embed) < 0)
        return -1;
    // The container's section is taken to be the last child element it just wrote. The node type's
    // own elements go inside that section.
    QDomElement section = parent.lastChildElement();
    return storeStateSpecific(document, section, embed);
}

int Node::loadState(QDomElement const& section)
{
    KelUtils::ParameterContainer* container = paramContainer();
    if (container && container->loadState(section) < 0)
        return -1;
    // Any negative result gives -1 and anything else gives 0. A node without a container still
    // loads its specific part.
    return loadStateSpecific(section) < 0 ? -1 : 0;
}

int Node::storeStateSpecific(QDomDocument& /*document*/, QDomElement& /*section*/,
                             bool /*embed*/) const
{
    return 0;
}

int Node::loadStateSpecific(QDomElement const& /*section*/)
{
    return 0;
}

int Node::storeConnections(QDomDocument& document, QDomElement& parent, QList<Node*> const& nodes,
                           bool bothEnds) const
{
    // Always 0, whatever is written.
    storeOwnConnections(document, parent, nodes, bothEnds);
    return 0;
}

void Node::storeOwnConnections(QDomDocument& document, QDomElement& parent,
                               QList<Node*> const& nodes, bool bothEnds) const
{
    // Asked once for this node, and once per link for the peer's host.
    const bool thisStored = isInList(nodes);
    for (Terminal const* own : std::as_const(m_terminals)) {
        if (!own || own->hostNode() != this)
            continue;
        for (Terminal const* peer : own->connections()) {
            Node const* host = peer ? peer->hostNode() : nullptr;
            // Written once, by the end with the lower uid.
            if (!host || !(m_uid < host->uid())
                || !linkIsStored(thisStored, host->isInList(nodes), bothEnds))
                continue;
            appendConnection(document, parent, own, peer);
        }
    }
}

void Node::appendConnection(QDomDocument& document, QDomElement& parent, Terminal const* own,
                            Terminal const* peer)
{
    QDomElement connection = document.createElement(QStringLiteral("connection"));
    // Uids go through formatXmlInt. The host and name of `own` come first in each pair.
    connection.setAttribute(QStringLiteral("node_uid1"), KelUtils::formatXmlInt(own->hostNode()->uid()));
    connection.setAttribute(QStringLiteral("node_uid2"), KelUtils::formatXmlInt(peer->hostNode()->uid()));
    connection.setAttribute(QStringLiteral("terminal1"), own->name());
    connection.setAttribute(QStringLiteral("terminal2"), peer->name());
    parent.appendChild(connection);
}

int Node::loadConnection(Node* other, QString const& ownTerminal, QString const& otherTerminal)
{
    if (!other)
        return -1;
    Terminal* own = getTerminal(ownTerminal);
    Terminal* peer = other->getTerminal(otherTerminal);
    if (!own || !peer) {
        // When both terminals are missing, only the own terminal's name is logged.
        qDebug() << "Connection load error: terminal" << (own ? otherTerminal : ownTerminal)
                 << "not found (" << displayName() << ":" << ownTerminal << "->"
                 << other->displayName() << ":" << otherTerminal << ")";
        return -1;
    }
    // The result of Terminal::connect is passed through, refusals included.
    return own->connect(peer);
}

unsigned int Node::kindsOffered(Terminal const* /*own*/, Terminal const* peer) const
{
    // A null peer offers nothing.
    return peer ? peer->outputMask() : 0u;
}

bool Node::admitsLink(Terminal const* /*own*/, Terminal const* /*peer*/) const
{
    return true;
}

QString Node::linkRefusal(Terminal const* own, Terminal const* peer) const
{
    if (!own || !peer)
        return QString();
    // Kinds are checked before the node's admitsLink, so a link that fails both is refused for its
    // kinds.
    if (!own->meets(peer))
        return QCoreApplication::translate("Node", "%1 and %2 take no kind in common.")
            .arg(NodeNames::end(own), NodeNames::end(peer));
    if (!admitsLink(own, peer))
        return QCoreApplication::translate("Node", "%1 does not take a link of its terminal %2.").arg(NodeNames::quoted(this), own->name());
    return QString();
}

void Node::linksChanged(Terminal const* /*own*/)
{
}

void Node::openKinds()
{
}

void Node::settleKinds(KindSettling::Round& /*round*/)
{
}

} // namespace KelNodes
