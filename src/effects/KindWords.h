#pragma once

#include <QString>

namespace KelNodes {
class Terminal;
}

namespace KelVyxNodes {

// How a user is told of an effect terminal's kinds and ends.
class KindWords
{
public:
    // "one channel", "colour", "colour or one channel", or "nothing" for the kind bits of a mask.
    static QString of(unsigned int mask);
    // A terminal as the node-graph view shows it: "Blur" (out), marked where another node of its
    // graph shows the same name.
    static QString end(KelNodes::Terminal const* terminal);
    // Why two ends' kinds do not meet (empty when they do).
    static QString mismatch(KelNodes::Terminal const* a, KelNodes::Terminal const* b);
};

} // namespace KelVyxNodes
