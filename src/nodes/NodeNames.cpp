#include "nodes/NodeNames.h"

#include "nodes/Node.h"
#include "nodes/NodeGraph.h"
#include "nodes/Terminal.h"

#include <QCoreApplication>

#include <algorithm>

namespace KelNodes {

namespace {

QString plainEnd(Terminal const* terminal)
{
    Node const* host = terminal->hostNode();
    return QStringLiteral("\"%1\" (%2)").arg(host ? host->displayName() : QString(), terminal->name());
}

// What a mark says of one link of the node's: the node's own terminal and the peer's end as the
// view shows them. Told in words, so two links are the same statement when their words are.
struct Place
{
    QString own;
    QString peer;
    bool operator==(Place const&) const = default;
};

// The links of the node's own inputs (fed) or outputs (!fed), in the order of its terminals.
QList<Place> placesOf(Node const* node, bool fed)
{
    QList<Place> places;
    for (Terminal const* own : node->terminalList()) {
        if (own->hostNode() != node || (fed ? !own->isInput() : !own->isOutput()))
            continue;
        for (Terminal const* peer : own->connections()) {
            if (peer && peer->hostNode() != node)
                places.append({own->name(), plainEnd(peer)});
        }
    }
    return places;
}

} // namespace

QString NodeNames::mark(Node const* node)
{
    NodeGraph const* graph = node ? node->parentGraph() : nullptr;
    if (!graph)
        return QString();
    QList<Node const*> namesakes;
    for (Node const* other : graph->nodes()) {
        if (other != node && other->displayName() == node->displayName())
            namesakes.append(other);
    }
    if (namesakes.isEmpty())
        return QString();
    // A mark says what holds of this node and of none of its namesakes: an input of its own
    // and what feeds it (another may read the same output on another input, or on the same
    // input an output of the same words), else an input it feeds, else its place among them.
    for (bool fed : {true, false}) {
        QList<Place> taken;
        for (Node const* other : std::as_const(namesakes))
            taken.append(placesOf(other, fed));
        for (Place const& place : placesOf(node, fed)) {
            const bool alone = std::none_of(taken.cbegin(), taken.cend(), [&](Place const& other) {
                return fed ? other == place : other.peer == place.peer;
            });
            if (!alone)
                continue;
            if (fed)
                return QCoreApplication::translate("NodeNames", " [its (%1) fed by %2]").arg(place.own, place.peer);
            return QCoreApplication::translate("NodeNames", " [feeding %1]").arg(place.peer);
        }
    }
    // Placed alike: by the order they were added in, which their uids keep for the session.
    const auto before = std::count_if(namesakes.cbegin(), namesakes.cend(),
                                      [node](Node const* other) { return other->uid() < node->uid(); });
    return QCoreApplication::translate("NodeNames", " [number %1 of %2 added]").arg(before + 1).arg(namesakes.size() + 1);
}

QString NodeNames::quoted(Node const* node)
{
    if (!node)
        return QString();
    return QStringLiteral("\"%1\"").arg(node->displayName()) + mark(node);
}

QString NodeNames::end(Terminal const* terminal)
{
    if (!terminal)
        return QString();
    return plainEnd(terminal) + mark(terminal->hostNode());
}

} // namespace KelNodes
