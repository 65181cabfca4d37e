/*
 * Links are pointer lists kept on both ends, changed only through link() and disconnect(), which
 * update both lists and tell both hosts. The checks nest: kindsFrom() weighs masks, meets() tries
 * either direction, fits() adds the self and duplicate tests, admitted() asks both hosts, and
 * canConnect() adds the cycle walk. refusal() retraces these checks to put a no into words, and
 * link() repeats them before it drops anything.
 */
#include "nodes/Terminal.h"

#include "nodes/KindSettling.h"
#include "nodes/Node.h"
#include "nodes/NodeDependencies.h"
#include "nodes/NodeGraph.h"
#include "nodes/NodeNames.h"

#include <QCoreApplication>

namespace KelNodes {

Terminal::Terminal(Node* host, QString const& name, unsigned int inputMask,
                   unsigned int outputMask, KelUtils::HelpItem const& help)
    : m_name(name)
    , m_help(help)
    , m_host(host)
    , m_inputMask(inputMask)
    , m_outputMask(outputMask)
{
}

Terminal::~Terminal() = default;

bool Terminal::isConnectedTo(Terminal const* peer) const
{
    return m_connections.contains(const_cast<Terminal*>(peer));
}

unsigned int Terminal::offeredBy(Terminal const* output) const
{
    // Nothing flows without an input mask here and an output mask there; otherwise the host may
    // widen what it reads behind the output, and with no host the output's own mask is what is
    // offered.
    if (!output || m_inputMask == 0 || output->m_outputMask == 0)
        return 0u;
    return m_host ? m_host->kindsOffered(this, output) : output->m_outputMask;
}

unsigned int Terminal::kindsFrom(Terminal const* output) const
{
    // Example: 6 offered against an input mask of 4 reads 4; against a mask of 8 it reads 0, and
    // the ends do not meet that way.
    return offeredBy(output) & m_inputMask;
}

bool Terminal::meets(Terminal const* peer) const
{
    return peer && (peer->kindsFrom(this) != 0 || kindsFrom(peer) != 0);
}

bool Terminal::fits(Terminal const* peer) const
{
    if (!peer || peer == this || !meets(peer))
        return false;
    return !isConnectedTo(peer);
}

bool Terminal::admitted(Terminal const* peer) const
{
    // peer is dereferenced here, so callers test it first; canConnect() and link() do so through
    // fits().
    return (!m_host || m_host->admitsLink(this, peer)) && (!peer->m_host || peer->m_host->admitsLink(peer, this));
}

bool Terminal::canConnect(Terminal const* peer) const
{
    if (!fits(peer) || !admitted(peer))
        return false;
    // Each host goes with whether its end reads, so the walk knows which node would come to depend
    // on which.
    return !NodeDependencies::linkWouldCycle(m_host, m_inputMask != 0, peer->m_host,
                                             peer->m_inputMask != 0);
}

QString Terminal::refusal(Terminal const* peer) const
{
    if (!peer || peer == this)
        return QCoreApplication::translate("Terminal", "A wire joins two terminals.");
    auto end = [](Terminal const* terminal) { return NodeNames::end(terminal); };
    if (isConnectedTo(peer))
        return QCoreApplication::translate("Terminal", "%1 and %2 are linked already.").arg(end(this), end(peer));
    // A loop is what the user made, whatever kinds it would carry round.
    const bool outputToInput = (isOutput() && peer->isInput()) || (isInput() && peer->isOutput());
    if (outputToInput && NodeDependencies::linkWouldCycle(m_host, m_inputMask != 0, peer->m_host, peer->m_inputMask != 0)) {
        Terminal const* input = m_inputMask != 0 ? this : peer;
        return QCoreApplication::translate("Terminal", "%1 would read its own result, in a loop.")
            .arg(input->m_host ? NodeNames::quoted(input->m_host) : QStringLiteral("\"\""));
    }
    const bool meet = meets(peer);
    // The reader's node first: it weighs what it would read, whichever end the wire was drawn
    // from, so the same wire is told in the same words either way.
    Terminal const* first = outputToInput && peer->isInput() && !isInput() ? peer : this;
    for (Terminal const* side : {first, first == this ? peer : this}) {
        Terminal const* other = side == this ? peer : this;
        // A host is asked for its own words only where its side fails, by kinds that do not meet
        // or by its own admitsLink; the first non-empty answer wins.
        if ((!meet || !side->m_host || !side->m_host->admitsLink(side, other)) && side->m_host) {
            const QString words = side->m_host->linkRefusal(side, other);
            if (!words.isEmpty())
                return words;
        }
    }
    // Without host words, the generic sentence names the giving end before the reader; an empty
    // string means nothing here was found against the pair.
    if (!meet || !admitted(peer))
        return QCoreApplication::translate("Terminal", "%1 and %2 do not go together.")
            .arg(end(first == this ? peer : this), end(first));
    return QString();
}

int Terminal::connect(Terminal* peer)
{
    return link(peer, true);
}

int Terminal::link(Terminal* peer, bool walk)
{
    // A link made again while kinds settle is made on the widest kinds its ends can take.
    KindSettling::openEnds(this, peer);
    // Checked before anything is dropped, so a refused link changes nothing.
    if (walk ? !canConnect(peer) : (!fits(peer) || !admitted(peer)))
        return -1;

    // Example: an input without bit 1 that reads X.out and is asked to read Y.out loses X.out
    // here, so it still holds one link.
    if (!m_connections.isEmpty() && !allowsManyLinks())
        disconnectAll();
    if (!peer->m_connections.isEmpty() && !peer->allowsManyLinks())
        peer->disconnectAll();

    // A host's veto returns before either list holds the link.
    if (m_host && m_host->onConnect(this, peer) < 0)
        return -1;
    if (peer->m_host && peer->m_host->onConnect(peer, this) < 0)
        return -1;

    if (m_host && m_host->parentGraph())
        m_host->parentGraph()->setDirty();
    if (peer->m_host && peer->m_host->parentGraph())
        peer->m_host->parentGraph()->setDirty();

    // Both lists grow before either host hears of it, so linksChanged() and the notifications find
    // the link on both ends.
    m_connections.append(peer);
    peer->m_connections.append(this);
    if (m_host)
        m_host->linksChanged(this);
    if (peer->m_host)
        peer->m_host->linksChanged(peer);

    if (m_host)
        m_host->sendNotification(NodeSubscriber::Connected);
    if (peer->m_host)
        peer->m_host->sendNotification(NodeSubscriber::Connected);
    return 0;
}

int Terminal::connect(Node* node, QString const& name)
{
    if (!node)
        return -1;
    Terminal* found = node->getTerminal(name);
    if (!found)
        return -1;
    return found->connect(this);
}

void Terminal::disconnect(Terminal* peer)
{
    if (!peer)
        return;
    bool own = false;
    bool theirs = false;
    if (m_connections.contains(peer)) {
        // onDisconnect runs while the link is still listed; each side is cleared on its own, so a
        // link listed on one end only still goes.
        if (m_host)
            m_host->onDisconnect(this, peer);
        m_connections.removeOne(peer);
        own = true;
    }
    if (peer->m_connections.contains(this)) {
        if (peer->m_host)
            peer->m_host->onDisconnect(peer, this);
        peer->m_connections.removeOne(this);
        theirs = true;
    }
    if (own && m_host)
        m_host->linksChanged(this);
    if (theirs && peer->m_host)
        peer->m_host->linksChanged(peer);
    if (own && m_host)
        m_host->sendNotification(NodeSubscriber::Disconnected);
    if (theirs && peer->m_host)
        peer->m_host->sendNotification(NodeSubscriber::Disconnected);
}

void Terminal::disconnectAll()
{
    // Copied because disconnect() removes from m_connections while the loop walks it.
    const QList<Terminal*> peers = m_connections;
    for (Terminal* peer : peers)
        disconnect(peer);
}

Node* Terminal::hostNode() const
{
    return m_host;
}

Node* Terminal::connectedToHost(int index) const
{
    if (index < 0 || index >= m_connections.size())
        return nullptr;
    return m_connections.at(index)->hostNode();
}

Terminal* Terminal::connectedTo(int index) const
{
    if (index < 0 || index >= m_connections.size())
        return nullptr;
    return m_connections.at(index);
}

} // namespace KelNodes
