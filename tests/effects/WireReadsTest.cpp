// Every input of every built-in node type reads a kind its wire's terminal shows, and every output
// gives each kind its mask shows; a refused wire says why, naming the node.

#include "WireReads.h"

#include "effects/NodeTypeRegistry.h"
#include "nodes/NodeDescriptor.h"

#include <gtest/gtest.h>

#include <cstdio>

TEST(WireReads, EveryInputReadsWhatItsWireShowsAndEveryOutputGivesWhatItShows)
{
    WireReads::WireTally all;
    for (KelNodes::NodeDescriptor const* type : KelVyxNodes::NodeTypeRegistry::builtIns()) {
        const WireReads::WireTally tally = WireReads::expectReadsItsWires(type);
        all.made += tally.made;
        all.refused += tally.refused;
    }
    EXPECT_GT(all.made, 0);
    std::printf("%d wires made and read, %d refused with words\n", all.made, all.refused);
}
