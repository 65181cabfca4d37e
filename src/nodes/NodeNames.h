#pragma once

#include <QString>

namespace KelNodes {

class Node;
class Terminal;

// How words for the user name a node: by the name its view shows, and where another node of
// its graph shows the same name, by a mark in brackets that holds of that node alone: an input
// of its own and what feeds it, else an input it feeds, else its place among them in the order
// they were added. The mark follows the graph as it stands, in every text alike.
class NodeNames
{
public:
    // "Levels", or "Levels" [its (source) fed by "Blur" (out)] beside another "Levels".
    static QString quoted(Node const* node);
    // A terminal: "Levels" (out), marked the same way.
    static QString end(Terminal const* terminal);
    // The mark that tells the node from its namesakes, with a leading space; empty when none
    // shares its name.
    static QString mark(Node const* node);
};

} // namespace KelNodes
