#pragma once

#include <QByteArray>

class TwCore;

namespace KelNodes {
class NodeGraph;
}

// A project file's content: every member of the graph at every depth, with the editor's node
// attributes and the embedded data, the links with at least one end among them. The same project
// gives the same bytes in every run, so that a save that changed nothing changes no byte.
class ProjectDocument
{
public:
    // Empty when the graph is null. The caller stops any render of the graph first.
    static QByteArray bytes(TwCore* core, KelNodes::NodeGraph* graph);
};
