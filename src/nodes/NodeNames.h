#pragma once

#include <QString>

namespace KelNodes {

class Node;
class Terminal;

// How words for the user name a node: by the name its view shows, and where another node of
// its graph shows the same name, by its place among the links too, so that two Levels are told
// apart.
class NodeNames
{
public:
    // "Levels", or "Levels" [fed by "Blur" (out)] beside another "Levels".
    static QString quoted(Node const* node);
    // A terminal: "Levels" (out), marked the same way.
    static QString end(Terminal const* terminal);
    // The mark that tells the node from its namesakes, with a leading space; empty when none
    // shares its name.
    static QString mark(Node const* node);
};

} // namespace KelNodes
