/*
 * Makes a queued list of links in one pass. connectAll weighs every link before any is made, so a
 * LinkCycleCheck can answer cycle questions from the dependencies the links add. It then walks the
 * links in the order added and refuses, makes or records each one, keeping the check in step with
 * what was made and replaced. A link whose terminals were not there when weighed falls back to the
 * full walk of NodeDependencies. Once such a link stands, the check is invalidated for the rest of
 * the batch.
 */
#include "nodes/LinkBatch.h"

#include "nodes/KindSettling.h"
#include "nodes/Node.h"
#include "nodes/NodeDependencies.h"
#include "nodes/Terminal.h"

#include <QDebug>
#include <QHash>

namespace KelNodes {

LinkBatch::LinkBatch(bool report) : m_report(report) {}

void LinkBatch::add(Node* a, QString const& aTerminal, Node* b, QString const& bTerminal)
{
    m_links.append({a, aTerminal, b, bTerminal});
}

// One entry per queued link, at the same index, because connectAll reads weighed.at(i). A link
// whose ends are missing or do not fit keeps a default entry and no weighed terminals.
QList<LinkCycleCheck::Link> LinkBatch::weigh()
{
    QList<LinkCycleCheck::Link> weighed;
    weighed.reserve(m_links.size());
    for (Link& link : m_links) {
        LinkCycleCheck::Link dependency;
        Terminal* own = link.a ? link.a->getTerminal(link.aTerminal) : nullptr;
        Terminal* peer = link.b ? link.b->getTerminal(link.bTerminal) : nullptr;
        // Links made again while kinds settle are weighed on the widest kinds their ends take.
        KindSettling::openEnds(own, peer);
        // A link made already may be dropped and made again within the batch.
        if (own && peer && (own->fits(peer) || own->isConnectedTo(peer))) {
            link.weighedA = own;
            link.weighedB = peer;
            NodeDependencies::Edge edge;
            // linkDependency answering false marks the link as closing a cycle on its own. Its
            // edge gives the dependent and the dependency that the link would add.
            link.closesCycle = !NodeDependencies::linkDependency(
                own->hostNode(), own->isInput(), peer->hostNode(), peer->isInput(), &edge);
            if (edge.first) {
                // The pair is stored input end first, whichever side of the call holds the input.
                dependency.terminals = own->isInput() ? LinkCycleCheck::TerminalLink(own, peer)
                                                  : LinkCycleCheck::TerminalLink(peer, own);
                dependency.dependent = edge.first;
                dependency.dependency = edge.second;
            }
        }
        weighed.append(dependency);
    }
    return weighed;
}

int LinkBatch::connectAll()
{
    m_refusedForCycles = 0;
    m_unmade.clear();
    const QList<LinkCycleCheck::Link> weighed = weigh();
    LinkCycleCheck cycles(weighed);
    // The batch's links standing, by their ends, for naming one that a later one replaces.
    QHash<LinkCycleCheck::TerminalLink, qsizetype> standing;
    // Both orders are stored, so a replaced pair is found however replaceable orders its ends.
    auto stands = [&standing](Terminal const* own, Terminal const* peer, qsizetype i) {
        standing.insert({own, peer}, i);
        standing.insert({peer, own}, i);
    };
    int made = 0;
    for (qsizetype i = 0; i < m_links.size(); ++i) {
        Link const& link = m_links.at(i);
        // A link with a null node is skipped and leaves no trace in unmade.
        if (!link.a || !link.b)
            continue;
        Terminal* own = link.a->getTerminal(link.aTerminal);
        Terminal* peer = link.b->getTerminal(link.bTerminal);
        if (!own || !peer) {
            if (m_report)
                qDebug() << "Connection load error: terminal"
                         << (own ? link.bTerminal : link.aTerminal) << "not found ("
                         << link.a->displayName() << ":" << link.aTerminal << "->"
                         << link.b->displayName() << ":" << link.bTerminal << ")";
            m_unmade.append({link.a, link.aTerminal, link.b, link.bTerminal, Refusal::NoTerminal});
            continue;
        }
        KindSettling::openEnds(own, peer);
        // A link that does not fit but already stands counts as made: it is not listed as unmade,
        // only recorded as standing, and `made` leaves it out.
        if (!own->fits(peer)) {
            if (!own->isConnectedTo(peer))
                m_unmade.append({link.a, link.aTerminal, link.b, link.bTerminal, Refusal::Refused});
            else
                stands(own, peer, i);
            continue;
        }
        // A terminal that an earlier link brought into being was not weighed.
        const bool isWeighed = own == link.weighedA && peer == link.weighedB;
        // Weighed links are answered from the check while it is still valid; any other link goes
        // through the full walk.
        const bool closesCycle = isWeighed && cycles.valid()
            ? link.closesCycle || cycles.closesCycle(i)
            : NodeDependencies::linkWouldCycle(own->hostNode(), own->isInput(), peer->hostNode(),
                                               peer->isInput());
        if (closesCycle) {
            ++m_refusedForCycles;
            if (m_report)
                qDebug() << "Connection load error: the link would close a cycle ("
                         << link.a->displayName() << ":" << link.aTerminal << "->"
                         << link.b->displayName() << ":" << link.bTerminal << ")";
            m_unmade.append({link.a, link.aTerminal, link.b, link.bTerminal, Refusal::ClosesCycle});
            continue;
        }
        // Taken before linking, so the links this one pushes out are known afterwards.
        const QList<LinkCycleCheck::TerminalLink> before = LinkCycleCheck::replaceable(own, peer);
        const bool isMade = own->link(peer, false) == 0;
        // The check hears of the replaced links, and hears of this one only when it was made and
        // had been weighed.
        cycles.linked(before, weighed.at(i).terminals, isMade && isWeighed);
        // A terminal that holds one link keeps the last of the batch's; an earlier one is named.
        for (LinkCycleCheck::TerminalLink const& replaced : before) {
            const qsizetype earlier = standing.value(replaced, -1);
            // An earlier link that is still present was not replaced (the new one may have been
            // refused), so it stays standing.
            if (earlier < 0 || replaced.first->isConnectedTo(replaced.second))
                continue;
            standing.remove(replaced);
            standing.remove({replaced.second, replaced.first});
            Link const& lost = m_links.at(earlier);
            m_unmade.append({lost.a, lost.aTerminal, lost.b, lost.bTerminal,
                             replaced.first->isInput() ? Refusal::InputTaken : Refusal::OutputTaken});
        }
        if (isMade) {
            stands(own, peer, i);
            ++made;
            // Links the check never saw may stand from now on.
            if (!isWeighed)
                cycles.invalidate();
        } else {
            m_unmade.append({link.a, link.aTerminal, link.b, link.bTerminal, Refusal::Refused});
        }
    }
    // The queue is emptied whatever happened, so a second connectAll without add makes nothing.
    m_links.clear();
    return made;
}

} // namespace KelNodes
