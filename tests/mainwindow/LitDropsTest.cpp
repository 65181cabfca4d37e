// A wire dragged with the mouse in the node-graph view over an input lights it up exactly when
// letting go there makes the wire, whether the input is free or holds a wire the drop replaces.
// Let go where it is refused (a loop through any node, a node's output onto its own input
// included), nothing changes, no Undo step is made and the status bar says why.

#include "GraphLinks.h"
#include "LitTerminal.h"
#include "WindowUser.h"

#include "effects/NodeFilteredImage.h"
#include "effects/NodeOriginalImage.h"
#include "effects/VyxNodeGraph.h"
#include "mainwindow/TwMainWindow.h"
#include "nodes/Node.h"
#include "nodes/Terminal.h"
#include "nodeui/KelNGNode.h"
#include "style/KelStyleConfig.h"

#include <QGraphicsPixmapItem>
#include <QStatusBar>
#include <QUndoGroup>
#include <QUndoStack>

#include <cstdio>
#include <string>

namespace MainWindowTest {
namespace LitDropsWindow {

using KelNodes::Node;
using KelNodes::Terminal;
using KelVyxNodes::VyxNodeGraph;

class LitDrops : public WindowUser
{
protected:
    void SetUp() override
    {
        WindowUser::SetUp();
        pressGraphView();
    }

    void draw(Node* from, char const* output, Node* to, char const* input)
    {
        dragWire(atTerminal(from, QLatin1String(output)), atTerminal(to, QLatin1String(input)));
        settle();
        ASSERT_TRUE(from->getTerminal(QLatin1String(output))->isConnectedTo(to->getTerminal(QLatin1String(input))))
            << from->displayName().toStdString() << " (" << output << ") to " << to->displayName().toStdString() << " ("
            << input << ")";
    }

    struct Drop
    {
        bool lit = false;
        bool made = false;
    };

    // Presses on the output, drags the wire over the input (where it is seen lit or not) and
    // lets go. A refused drop changes nothing, makes no step and is told in the status bar; a
    // made one is undone again.
    Drop drop(Terminal* output, Terminal* input)
    {
        Drop result;
        const std::string links = GraphLinks::text(graph);
        const std::string kinds = GraphLinks::kindsText(graph);
        QUndoStack* stack = window->undoGroup()->activeStack();
        if (!stack) {
            ADD_FAILURE() << "no history";
            return result;
        }
        const int step = stack->index();
        const int steps = stack->count();
        window->statusBar()->clearMessage();
        const QPoint from = atTerminal(output->hostNode(), output);
        const QPoint to = atTerminal(input->hostNode(), input);
        viewMouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        viewMouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        viewMouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        viewMouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        result.lit = litTerminal(input);
        viewMouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        settle();
        result.made = output->isConnectedTo(input);
        if (result.made) {
            EXPECT_EQ(stack->index(), step + 1) << "a made wire is not one step";
            undoInWindow();
            EXPECT_EQ(GraphLinks::text(graph), links) << "undone, the links are not those before";
        } else {
            EXPECT_TRUE(stack->index() == step && stack->count() == steps) << "a refused wire made a step";
            EXPECT_EQ(GraphLinks::text(graph), links) << "a refused wire changed the links";
            EXPECT_FALSE(window->statusBar()->currentMessage().isEmpty()) << "the status bar says nothing";
        }
        EXPECT_EQ(GraphLinks::kindsText(graph), kinds);
        return result;
    }

    // A refused drop whose words name a loop through `node`.
    void expectLoopRefused(Terminal* output, Terminal* input, Node* node)
    {
        const Drop dropped = drop(output, input);
        EXPECT_FALSE(dropped.made);
        EXPECT_FALSE(dropped.lit) << "a refused wire lit its input";
        const std::string said = window->statusBar()->currentMessage().toStdString();
        EXPECT_NE(said.find("loop"), std::string::npos) << said;
        EXPECT_NE(said.find('"' + node->displayName().toStdString() + '"'), std::string::npos) << said;
    }

    VyxNodeGraph* graph = nullptr;
};

// Split's red through Blur into Join's red, Split's green into Join's green, the source's colour
// into a Convert 3D to 1D, its alpha into the picture's, and a free Emboss into the picture's
// colour: every output dropped on every input of another node, free or linked. Lit exactly where
// made, each kind of drop met.
TEST_F(LitDrops, AnInputIsLitExactlyWhenLettingGoThereMakesTheWire)
{
    SplitEffect shown;
    ASSERT_NO_FATAL_FAILURE(showSplitEffect(QStringLiteral("Lit"),
                                            {QStringLiteral("operator.blur"), QStringLiteral("operator.emboss"),
                                             QStringLiteral("operator.sharpen"), QStringLiteral("operator.join"),
                                             QStringLiteral("operator.convert3dto1d")},
                                            shown));
    graph = shown.graph;
    Node* source = graph->sourceNode();
    Node* picture = graph->destinationNode();
    Node* blur = shown.nodes.at(0);
    Node* join = shown.nodes.at(3);
    Node* convert = shown.nodes.at(4);
    ASSERT_NO_FATAL_FAILURE(draw(source, "alpha", picture, "alpha"));
    ASSERT_NO_FATAL_FAILURE(draw(shown.split, "r", blur, "in"));
    ASSERT_NO_FATAL_FAILURE(draw(blur, "out", join, "r"));
    ASSERT_NO_FATAL_FAILURE(draw(shown.split, "g", join, "g"));
    ASSERT_NO_FATAL_FAILURE(draw(source, "rgb", convert, "rgb"));
    ASSERT_NO_FATAL_FAILURE(draw(shown.nodes.at(1), "out", picture, "rgb"));

    QList<Node*> nodes{source, shown.split};
    nodes << shown.nodes << picture;
    QList<Terminal*> outputs;
    QList<Terminal*> inputs;
    for (Node* node : std::as_const(nodes)) {
        for (Terminal* t : node->terminalList()) {
            if (t->hostNode() == node)
                (t->isOutput() ? outputs : inputs).append(t);
        }
    }
    int seen[2][2] = {{0, 0}, {0, 0}}; // [made][linked]
    for (Terminal* output : std::as_const(outputs)) {
        for (Terminal* input : std::as_const(inputs)) {
            if (output->hostNode() == input->hostNode() || output->isConnectedTo(input))
                continue;
            SCOPED_TRACE(output->hostNode()->displayName().toStdString() + " (" + output->name().toStdString() + ") to "
                         + input->hostNode()->displayName().toStdString() + " (" + input->name().toStdString() + ")");
            const bool linked = input->numConnections() > 0;
            const Drop dropped = drop(output, input);
            EXPECT_EQ(dropped.lit, dropped.made) << (linked ? "a linked input" : "a free input");
            ++seen[dropped.made ? 1 : 0][linked ? 1 : 0];
            if (::testing::Test::HasFailure())
                return;
        }
    }
    std::printf("made: %d into free inputs, %d into linked ones; refused: %d into free, %d into linked\n",
                seen[1][0], seen[1][1], seen[0][0], seen[0][1]);
    for (int made : {0, 1}) {
        for (int linked : {0, 1})
            EXPECT_GT(seen[made][linked], 0) << (made ? "made" : "refused") << (linked ? " into a linked" : " into a free")
                                             << " input: none";
    }
}

// A loop through two nodes that re-kind their terminals, a loop through a mixer, and a node's
// output onto its own input: refused, each named as a loop.
TEST_F(LitDrops, ALoopThroughAnyNodeOrOntoItselfIsRefusedAndNamed)
{
    SplitEffect shown;
    ASSERT_NO_FATAL_FAILURE(showSplitEffect(QStringLiteral("Loops"),
                                            {QStringLiteral("operator.blur"), QStringLiteral("operator.emboss"),
                                             QStringLiteral("operator.weightmix"), QStringLiteral("operator.hsv")},
                                            shown));
    graph = shown.graph;
    Node* blur = shown.nodes.at(0);
    Node* emboss = shown.nodes.at(1);
    Node* mix = shown.nodes.at(2);
    Node* hsv = shown.nodes.at(3);
    ASSERT_NO_FATAL_FAILURE(draw(shown.split, "r", blur, "in"));
    ASSERT_NO_FATAL_FAILURE(draw(blur, "out", emboss, "in"));
    ASSERT_NO_FATAL_FAILURE(draw(emboss, "out", mix, "in1 1d"));
    ASSERT_NO_FATAL_FAILURE(draw(graph->sourceNode(), "rgb", hsv, "rgb"));
    auto terminal = [](Node* node, char const* name) { return node->getTerminal(QLatin1String(name)); };
    {
        SCOPED_TRACE("Emboss back onto Blur's linked input");
        expectLoopRefused(terminal(emboss, "out"), terminal(blur, "in"), blur);
    }
    {
        SCOPED_TRACE("the mix's one channel, then its colour, onto Blur's linked input");
        expectLoopRefused(terminal(mix, "out 1d"), terminal(blur, "in"), blur);
        expectLoopRefused(terminal(mix, "out"), terminal(blur, "in"), blur);
    }
    {
        SCOPED_TRACE("Emboss onto its own input, and the mix onto its own");
        expectLoopRefused(terminal(emboss, "out"), terminal(emboss, "in"), emboss);
        expectLoopRefused(terminal(mix, "out"), terminal(mix, "in2"), mix);
    }
    {
        SCOPED_TRACE("HSV's colour onto its own linked colour input and onto its free alpha");
        expectLoopRefused(terminal(hsv, "out rgb"), terminal(hsv, "rgb"), hsv);
        expectLoopRefused(terminal(hsv, "out alpha"), terminal(hsv, "alpha"), hsv);
    }
}

} // namespace LitDropsWindow
} // namespace MainWindowTest
