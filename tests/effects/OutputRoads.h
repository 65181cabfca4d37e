#pragma once

// Every output of a node type wired into each node that re-kinds its terminals, that node feeding
// the picture's colour or its alpha, on the three roads a user takes: the wire drawn into the
// node's free input after the node feeds the picture, before it, or dropped on the input's link
// from the source. A type whose host offers a kind its output's mask does not show is weighed by
// what it offers alike on every road.

namespace KelNodes {
struct NodeDescriptor;
}

namespace OutputRoads {

// The wires weighed (each on the three roads); failures are reported as they are met.
int expectWeighedAlike(KelNodes::NodeDescriptor const* type);

} // namespace OutputRoads
