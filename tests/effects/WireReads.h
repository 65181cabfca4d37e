#pragma once

// Every input of a node type fed, in turn, by a wire that shows colour, one that shows one
// channel and one that shows both: a wire that is made carries a value from the terminal it
// leaves, never another terminal's of the same node and never the reader's flat default, and the
// node's outputs give each kind their masks show; one that is refused says so in words that name
// the node. Failures are reported as they are met.

namespace KelNodes {
struct NodeDescriptor;
}

namespace WireReads {

struct WireTally
{
    int made = 0;
    int refused = 0;
};

WireTally expectReadsItsWires(KelNodes::NodeDescriptor const* type);

} // namespace WireReads
