#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

namespace KelNodes {
class Node;
class NodeGraph;
}

// The eye of a project effect (its graph's "disable" setting, switched in the effect rows) is the
// user's: switched at once, without an undo step. The snapshots of a parameter edit of the effect
// carry it all the same. Kept by one edit command, this tells which eyes the user switched since
// the state the command last loaded, so that loading the next one leaves them as the user left
// them, and an eye the edit itself changed comes back with it.
class EffectEyes
{
public:
    // The eyes among `nodes` (effects that `top`, a top-level graph, holds directly) as they stand:
    // what the state just loaded shows.
    void record(KelNodes::NodeGraph* top, QList<KelNodes::Node*> const& nodes);

    // The eyes among `nodes` that show otherwise, at their current frame, than the recorded state
    // does there: effect uid and the value shown.
    QHash<int, int> switchedSince(KelNodes::NodeGraph* top, QList<KelNodes::Node*> const& nodes) const;

    // Shows those eyes as `switched` holds them again, as a click on the eye sets them.
    static void putBack(KelNodes::NodeGraph* top, QList<KelNodes::Node*> const& nodes,
                        QHash<int, int> const& switched);

private:
    // Effect uid to its "disable" parameter's XML form (values and keys).
    QHash<int, QByteArray> m_recorded;
};
