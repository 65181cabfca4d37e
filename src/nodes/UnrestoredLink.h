#pragma once

#include <QString>

namespace KelNodes {

// A link a graph document names that its load could not make again, named as the user knows
// its ends: the nodes' shown names and the terminals' names. `from` is the end that gives the
// value when the terminals say so; otherwise the end the document names first.
struct UnrestoredLink
{
    enum class Why {
        NoTerminal,  // one end has no terminal of that name
        ClosesCycle, // a node would depend on itself
        Refused,     // the two ends do not take each other's kind of value
        OutputTaken, // the output feeds one input, and a later link of the document from it stands
        InputTaken   // the input reads one output, and a later link of the document into it stands
    };

    QString fromNode;
    QString fromTerminal;
    QString toNode;
    QString toTerminal;
    Why why = Why::Refused;
    // What tells each end's node from a namesake in its graph (NodeNames::mark), taken once the
    // step that cut the link is over; empty when no other node there has its name.
    QString fromMark;
    QString toMark;
};

} // namespace KelNodes
