/*
 * Whole-node helpers: linking two nodes through the first output and input whose kinds meet, and
 * removing the upstream nodes that feed only a given node, as Node::getSubTree finds them.
 */
#include "nodes/GraphUtils.h"

#include "nodes/Node.h"
#include "nodes/NodeGraph.h"
#include "nodes/Terminal.h"

namespace KelNodes {
namespace GraphUtils {

namespace {

// Whether `t` can take no further link: it holds one already and `mask` lacks the MultiLink bit.
bool occupied(Terminal const* t, unsigned int mask)
{
    return t->numConnections() > 0 && (mask & Terminal::MultiLink) == 0;
}

} // namespace

int connectNodes(Node* from, Node* to, bool force)
{
    if (!from || !to)
        return -1;
    for (int i = 0; i < from->numTerminals(); ++i) {
        Terminal* out = from->terminal(i);
        if (!out || out->outputMask() == 0 || (!force && occupied(out, out->outputMask())))
            continue;
        for (int j = 0; j < to->numTerminals(); ++j) {
            Terminal* in = to->terminal(j);
            if (!in || in->inputMask() == 0 || (!force && occupied(in, in->inputMask())))
                continue;
            // The first pair whose kinds meet decides: a refusal by connect is returned, and no
            // other pair is tried.
            if (in->kindsFrom(out) != 0)
                return out->connect(in);
        }
    }
    return -1;
}

int deleteNodeInFrontOf(Node* node, bool all)
{
    if (!node)
        return 0;
    const QList<Node*> upstream = node->getSubTree();
    // Collected first: removing a node may remove others with it (a graph's members).
    QList<Node*> doomed;
    for (Node* candidate : upstream) {
        // Without `all`, only the sub-tree nodes linked directly to `node` go.
        if (all || node->isConnectedTo(candidate))
            doomed.append(candidate);
    }
    NodeGraph* root = node->topLevelGraph();
    for (Node* candidate : std::as_const(doomed)) {
        // Only pointers are compared until the node is known to be alive.
        if (!root || !root->containsNode(candidate, true))
            continue;
        candidate->parentGraph()->removeNode(candidate);
    }
    return 0;
}

} // namespace GraphUtils
} // namespace KelNodes
