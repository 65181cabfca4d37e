/*
 * Turns kind masks and pairs of terminals into the words a user sees. `mismatch` first sorts its
 * two ends into an output and an input, then asks the input what it takes from that output, and
 * uses `of` and `end` to name both sides.
 */
#include "effects/KindWords.h"

#include "nodes/Node.h"
#include "nodes/NodeNames.h"
#include "nodes/Terminal.h"

#include <QCoreApplication>

namespace KelVyxNodes {

QString KindWords::of(unsigned int mask)
{
    // Only bits 2 and 4 count, so other bits are ignored: a mask of 7 reads "colour or one
    // channel", and a mask of 1 reads "nothing".
    switch (mask & 6u) {
    case 2u:
        return QCoreApplication::translate("KindWords", "one channel");
    case 4u:
        return QCoreApplication::translate("KindWords", "colour");
    case 6u:
        return QCoreApplication::translate("KindWords", "colour or one channel");
    default:
        return QCoreApplication::translate("KindWords", "nothing");
    }
}

QString KindWords::end(KelNodes::Terminal const* terminal)
{
    return KelNodes::NodeNames::end(terminal);
}

QString KindWords::mismatch(KelNodes::Terminal const* a, KelNodes::Terminal const* b)
{
    if (!a || !b)
        return QString();
    // The ends may come in either order: `a` is the output only when it is an output and `b` is an
    // input, and otherwise `b` is tried. Two outputs therefore land here as output `b`, input `a`,
    // and the check below rejects them.
    KelNodes::Terminal const* output = a->isOutput() && b->isInput() ? a : b;
    KelNodes::Terminal const* input = output == a ? b : a;
    if (!output->isOutput() || !input->isInput())
        return QCoreApplication::translate("KindWords", "%1 and %2 are both inputs or both outputs: a wire goes from an output to an input.")
            .arg(end(output), end(input));
    // Any kind bit shared between what the input takes from this output means the ends meet, so no
    // words are given.
    if ((input->kindsFrom(output) & 6u) != 0)
        return QString();
    return QCoreApplication::translate("KindWords", "%1 gives %2, and %3 takes %4.")
        .arg(end(output), of(input->offeredBy(output)), end(input), of(input->inputMask()));
}

} // namespace KelVyxNodes
