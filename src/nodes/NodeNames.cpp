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

// The first peer of the node's first linked input (fed) or output (!fed), as the view shows it.
QString firstPeer(Node const* node, bool fed)
{
    for (Terminal const* own : node->terminalList()) {
        if (own->hostNode() != node || (fed ? !own->isInput() : own->isInput()))
            continue;
        for (Terminal const* peer : own->connections()) {
            if (peer && peer->hostNode() != node)
                return plainEnd(peer);
        }
    }
    return QString();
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
    auto alone = [&namesakes](QString const& place, bool fed) {
        return !place.isEmpty()
               && std::none_of(namesakes.cbegin(), namesakes.cend(),
                               [&](Node const* other) { return firstPeer(other, fed) == place; });
    };
    if (const QString feeding = firstPeer(node, true); alone(feeding, true))
        return QCoreApplication::translate("NodeNames", " [fed by %1]").arg(feeding);
    if (const QString reader = firstPeer(node, false); alone(reader, false))
        return QCoreApplication::translate("NodeNames", " [feeding %1]").arg(reader);
    // Placed alike: by the order they were added in.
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
