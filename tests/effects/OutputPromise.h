#pragma once

// What an output's mask shows, a reader finds behind it: each kind is the terminal's own, or its
// node's where no other output of the node shows that kind (else the reader would read another
// terminal's value).

#include "effects/GeneratorLookup.h"
#include "effects/VyxTerminal.h"
#include "nodes/Node.h"
#include "nodes/Terminal.h"

#include <gtest/gtest.h>

namespace OutputPromise {

inline bool ownGenerator(KelNodes::Terminal const* output, unsigned int kind)
{
    auto const* terminal = dynamic_cast<KelVyxNodes::VyxTerminal const*>(output);
    return terminal && (kind == 2u ? terminal->toBase1DGenerator() != nullptr : terminal->toBase3DGenerator() != nullptr);
}

// Whether a reader of `kind` behind `output` reads that terminal's own value.
inline bool gives(KelNodes::Terminal const* output, unsigned int kind)
{
    const bool found = kind == 2u ? KelVyxNodes::findGenerator1D(output) != nullptr
                                  : KelVyxNodes::findGenerator3D(output) != nullptr;
    if (!found || ownGenerator(output, kind))
        return found;
    KelNodes::Node const* host = output->hostNode();
    for (KelNodes::Terminal const* other : host ? host->terminalList() : QList<KelNodes::Terminal*>()) {
        if (other != output && other->hostNode() == host && (other->outputMask() & kind) && !ownGenerator(other, kind))
            return false;
    }
    return true;
}

inline void expectGivesWhatItShows(KelNodes::Terminal const* output)
{
    for (unsigned int kind : {2u, 4u}) {
        if (output->outputMask() & kind) {
            EXPECT_TRUE(gives(output, kind)) << "\"" << output->hostNode()->displayName().toStdString() << "\" ("
                                             << output->name().toStdString() << ") shows "
                                             << (kind == 2u ? "one channel" : "colour") << " and does not give it";
        }
    }
}

} // namespace OutputPromise
