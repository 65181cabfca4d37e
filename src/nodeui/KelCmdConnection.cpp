/*
 * An undo command that makes or breaks one link between two nodes' terminals, holding the ends as
 * node uids and terminal names so that later steps do not depend on the view's items. The first
 * redo works through the view's wire and, when making, records which links the new one displaced.
 * Later redos and undos go through step(), which replays the link and the displaced ones against
 * the model inside one KindSettling scope and tells the user of any that could not be restored.
 */
#include "nodeui/KelCmdConnection.h"

#include "app/ShownText.h"
#include "app/UnrestoredLinksText.h"
#include "app/TwCore.h"
#include "nodes/KindSettling.h"
#include "nodes/Node.h"
#include "nodes/NodeGraph.h"
#include "nodes/NodeNames.h"
#include "nodes/Terminal.h"
#include "nodeui/KelNGNode.h"
#include "nodeui/KelNGNodeConnection.h"
#include "nodeui/KelNGNodeGraphView.h"
#include "nodeui/NodeEditHooks.h"

#include <QObject>

KelCmdConnection::KelCmdConnection(TwCore* core, KelNGNodeGraphView* view,
                                   KelNodes::NodeGraph* graph, KelNGNodeConnection* wire, bool make)
    : m_view(view)
    , m_graph(graph)
    , m_wire(wire)
    , m_make(make)
    , m_core(core)
{
    KelNodes::Node* source = wire && wire->sourceNode() ? wire->sourceNode()->node() : nullptr;
    KelNodes::Node* destination =
        wire && wire->destinationNode() ? wire->destinationNode()->node() : nullptr;
    KelNodes::Terminal const* from = wire ? wire->sourceTerminal() : nullptr;
    KelNodes::Terminal const* to = wire ? wire->destinationTerminal() : nullptr;
    // The item's node names the step; the terminal's own node is the one linked.
    KelNodes::Node const* fromHost = from && from->hostNode() ? from->hostNode() : source;
    KelNodes::Node const* toHost = to && to->hostNode() ? to->hostNode() : destination;
    if (fromHost)
        m_sourceUid = fromHost->uid();
    if (toHost)
        m_destinationUid = toHost->uid();
    if (from)
        m_sourceTerminal = from->name();
    if (to)
        m_destinationTerminal = to->name();
    // The text uses the items' nodes, so it reads as the view showed the wire.
    setText((make ? QObject::tr("Connection") : QObject::tr("Break Connection")) + QLatin1Char(' ')
            + (source ? ShownText::name(source->displayName()) : QString()) + QStringLiteral("->")
            + (destination ? ShownText::name(destination->displayName()) : QString()));
}

KelCmdConnection::~KelCmdConnection() = default;

void KelCmdConnection::redo()
{
    // Rendering is cancelled before the graph changes and started again afterwards, on every path.
    if (m_core)
        m_core->cancelRender();
    // Only the first redo has a wire; after it the command works from the stored uids and names.
    if (m_firstRedo) {
        firstRedo();
    } else if (step(m_make) && m_core) {
        m_core->updateUIAfterGraphOfNodeChanged(m_graph->findNode(m_sourceUid, true));
    }
    if (m_core)
        m_core->start();
}

void KelCmdConnection::undo()
{
    if (m_core)
        m_core->cancelRender();
    if (step(!m_make) && m_core)
        m_core->updateUIAfterGraphOfNodeChanged(m_graph->findNode(m_sourceUid, true));
    if (m_core)
        m_core->start();
}

void KelCmdConnection::firstRedo()
{
    m_firstRedo = false;
    KelNGNodeConnection* wire = m_wire;
    m_wire = nullptr;
    KelNodes::Node* source = m_graph ? m_graph->findNode(m_sourceUid, true) : nullptr;
    if (!source || !wire)
        return;
    if (m_make) {
        // Links on both ends are listed before and after, each from the end it was read on, so any
        // link that addConnection() dropped lands in m_displaced. Example: A.in reading X.out,
        // then wired to B.out, loses (A, in, X, out), which is no longer in the after list.
        const QList<Link> before = linksOf({wire->sourceTerminal(), wire->destinationTerminal()});
        if (m_view)
            m_view->addConnection(wire);
        if (!wire->isConnected()) {
            // The model refused the link: nothing to undo, and the wire has no place in the view.
            setObsolete(true);
            if (m_view)
                m_view->updateGraph();
            return;
        }
        const QList<Link> after = linksOf({wire->sourceTerminal(), wire->destinationTerminal()});
        for (Link const& old : before) {
            if (!after.contains(old))
                m_displaced.append(old);
        }
        if (m_core)
            m_core->updateUIAfterGraphOfNodeChanged(source);
        return;
    }
    KelNodes::Terminal const* from = wire->sourceTerminal();
    KelNodes::Terminal const* to = wire->destinationTerminal();
    Q_UNUSED(from);
    Q_UNUSED(to);
    wire->disconnect();
    // The view goes on with the wire it picked up: the change is marked without a rebuild.
    if (m_core)
        m_core->markGraphOfNodeChanged(source);
}

bool KelCmdConnection::step(bool connect) const
{
    QList<Unmade> unmade;
    bool linked = false;
    {
        KelNodes::KindSettling settling;
        // Displaced links go before the made link is made again, and come back after it is broken.
        if (m_make && connect)
            linkDisplaced(false, unmade);
        linked = link(madeLink(), connect, unmade);
        // Displaced links come back only when both ends of the made link were found.
        if (linked && m_make && !connect)
            linkDisplaced(true, unmade);
        // Links that settling kinds broke are reported as refused, with output and input as
        // settle() names them.
        for (KelNodes::KindSettling::Unserved const& broken : settling.settle()) {
            unmade.append({{broken.outputNode->uid(), broken.outputTerminal, broken.inputNode->uid(), broken.inputTerminal},
                           KelNodes::UnrestoredLink::Why::Refused});
        }
    }
    // Naming waits until the settling scope has closed, so the marks reflect the graph as the step
    // left it.
    QList<KelNodes::UnrestoredLink> told;
    for (Unmade const& each : std::as_const(unmade))
        told.append(named(each));
    UnrestoredLinksText::tell(m_core, QObject::tr("Not every link came back."), told);
    // The answer concerns only the made link, not the displaced ones.
    return linked;
}

KelCmdConnection::Link KelCmdConnection::madeLink() const
{
    return {m_sourceUid, m_sourceTerminal, m_destinationUid, m_destinationTerminal};
}

void KelCmdConnection::linkDisplaced(bool connect, QList<Unmade>& unmade) const
{
    for (Link const& displaced : m_displaced)
        link(displaced, connect, unmade);
}

KelNodes::UnrestoredLink KelCmdConnection::named(Unmade const& link) const
{
    KelNodes::Node const* from = m_graph ? m_graph->findNode(link.ends.sourceUid, true) : nullptr;
    KelNodes::Node const* to = m_graph ? m_graph->findNode(link.ends.destinationUid, true) : nullptr;
    auto nameOf = [](KelNodes::Node const* node) {
        // A missing node is named in words; NodeNames::mark() gives an empty mark for a null node.
        return node ? node->displayName() : QObject::tr("a node that is gone");
    };
    KelNodes::UnrestoredLink named;
    named.fromNode = nameOf(from);
    named.fromTerminal = link.ends.sourceTerminal;
    named.toNode = nameOf(to);
    named.toTerminal = link.ends.destinationTerminal;
    named.why = link.why;
    named.fromMark = KelNodes::NodeNames::mark(from);
    named.toMark = KelNodes::NodeNames::mark(to);
    return named;
}

QList<KelCmdConnection::Link> KelCmdConnection::linksOf(QList<KelNodes::Terminal*> const& terminals)
{
    QList<Link> links;
    for (KelNodes::Terminal* terminal : terminals) {
        if (!terminal || !terminal->hostNode())
            continue;
        for (KelNodes::Terminal* peer : terminal->connections()) {
            if (peer && peer->hostNode())
                links.append({terminal->hostNode()->uid(), terminal->name(), peer->hostNode()->uid(),
                              peer->name()});
        }
    }
    return links;
}

bool KelCmdConnection::link(Link const& ends, bool connect, QList<Unmade>& unmade) const
{
    if (!m_graph)
        return false;
    KelNodes::Node* source = m_graph->findNode(ends.sourceUid, true);
    KelNodes::Node* destination = m_graph->findNode(ends.destinationUid, true);
    KelNodes::Terminal* from = source ? source->getTerminal(ends.sourceTerminal) : nullptr;
    KelNodes::Terminal* to = destination ? destination->getTerminal(ends.destinationTerminal) : nullptr;
    if (!from || !to) {
        // A missing end counts as unmade only when linking; breaking a link that cannot exist
        // loses nothing.
        if (connect)
            unmade.append({ends, KelNodes::UnrestoredLink::Why::NoTerminal});
        return false;
    }
    NodeEditHooks::beforeWrite();
    // Breaking always calls disconnect(); linking skips a link already there, since fits() would
    // refuse it as a duplicate and it would be reported as unmade.
    if (!connect)
        from->disconnect(to);
    else if (!from->isConnectedTo(to) && from->connect(to) != 0)
        unmade.append({ends, KelNodes::UnrestoredLink::Why::Refused});
    // True once both terminals exist, whether or not the model took the link.
    return true;
}
