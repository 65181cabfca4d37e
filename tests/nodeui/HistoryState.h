#pragma once

// What an undo step must give back, of a project: every node at any depth (uid, the graph holding
// it, type, name, parameter values and kinds of its terminals), every link with both terminals,
// and the order of the project's effects. Not what the view draws (positions, expanded states)
// nor the frame a graph stands at.

#include <QByteArray>

#include <string>

class TwCore;

namespace NodeUiTest {

struct HistoryState
{
    QByteArray text;

    static HistoryState of(TwCore* core);
    bool operator==(HistoryState const& other) const { return text == other.text; }
    bool operator!=(HistoryState const& other) const { return text != other.text; }
    // The first lines where the two differ, for a failure message.
    std::string differenceTo(HistoryState const& other) const;
};

} // namespace NodeUiTest
