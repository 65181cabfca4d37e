// Why a wire was refused, in the status bar: the words are there once the render the refused
// wire set off has shown its own messages, a newer refusal takes their place, and the user's
// next step (a wire made, a typed value, Undo, a node moved) forgets them: a render that ends
// after it does not bring them back.

#include "WindowUser.h"

#include "app/TwCore.h"
#include "effects/NodeOriginalImage.h"
#include "effects/VyxNodeGraph.h"
#include "mainwindow/TwMainWindow.h"
#include "nodes/Node.h"
#include "nodes/Terminal.h"
#include "nodeui/KelNGNode.h"
#include "nodeui/KelNGNodeGraphView.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QGraphicsPixmapItem>
#include <QSignalSpy>
#include <QStatusBar>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace MainWindowTest {
namespace RefusalWordsWindow {

using KelNodes::Node;
using KelVyxNodes::VyxNodeGraph;

class RefusalWords : public WindowUser
{
protected:
    void SetUp() override
    {
        WindowUser::SetUp();
        pressGraphView();
    }

    // Split's red through a Blur into a Join's red, every render ended and the bar empty.
    void showEffect()
    {
        SplitEffect shown;
        ASSERT_NO_FATAL_FAILURE(showSplitEffect(QStringLiteral("Words"),
                                                {QStringLiteral("operator.blur"), QStringLiteral("operator.join")}, shown));
        graph = shown.graph;
        split = shown.split;
        blur = shown.nodes.at(0);
        join = shown.nodes.at(1);
        draw(split, "r", blur, "in");
        draw(blur, "out", join, "r");
        ASSERT_TRUE(linked(blur, "out", join, "r"));
        finishRenders();
        window->statusBar()->clearMessage();
    }

    static bool linked(Node* from, char const* output, Node* to, char const* input)
    {
        KelNodes::Terminal* out = from ? from->getTerminal(QLatin1String(output)) : nullptr;
        KelNodes::Terminal* in = to ? to->getTerminal(QLatin1String(input)) : nullptr;
        return out && in && out->isConnectedTo(in);
    }

    void draw(Node* from, char const* output, Node* to, char const* input)
    {
        dragWire(atTerminal(from, QLatin1String(output)), atTerminal(to, QLatin1String(input)));
        settle();
    }

    // The mouse lets go a wire the program refuses; the render it sets off is not waited for.
    // The words it is refused with, as the bar shows them at once.
    std::string refuse(Node* from, char const* output, Node* to, char const* input)
    {
        dragWire(atTerminal(from, QLatin1String(output)), atTerminal(to, QLatin1String(input)));
        EXPECT_FALSE(linked(from, output, to, input)) << "the wire was made";
        const std::string words = shown();
        EXPECT_FALSE(words.empty()) << "the status bar does not say why";
        return words;
    }
    // The source's colour into the Blur, which feeds the Join's red: one channel only.
    std::string refuseColour() { return refuse(graph->sourceNode(), "rgb", blur, "in"); }
    // The Join's colour into the Blur, which feeds the Join: a loop.
    std::string refuseLoop() { return refuse(join, "rgb", blur, "in"); }

    std::string shown() const { return window->statusBar()->currentMessage().toStdString(); }

    // Carries the node by its title a little down, to where nothing lies; the events only.
    void moveNode(Node* node)
    {
        KelNGNodeGraphView* view = window->objectEditorGraphView();
        KelNGNode* item = KelNGNode::itemOf(node);
        ASSERT_TRUE(item && item->pixmapItem());
        const QPointF before = item->pixmapItem()->pos();
        const QPoint from = view->mapFromScene(item->pixmapItem()->mapToScene(QPointF(60, 10)));
        const QPoint to = from + QPoint(0, 24);
        viewMouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        viewMouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 3; ++step)
            viewMouse(QEvent::MouseMove, from + (to - from) * step / 3, Qt::NoButton, Qt::LeftButton);
        viewMouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        ASSERT_NE(item->pixmapItem()->pos(), before) << "the node did not move";
    }

    void newProject()
    {
        discardingEveryEdit([this] { EXPECT_TRUE(window->on_actionNew_triggered()); });
    }

    VyxNodeGraph* graph = nullptr;
    Node* split = nullptr;
    Node* blur = nullptr;
    Node* join = nullptr;
};

// The render the refused wire set off puts its own messages into the bar; once it has ended,
// the bar says again why the wire was refused.
TEST_F(RefusalWords, ARefusedWiresWordsAreInTheBarOnceTheRenderItSetOffHasEnded)
{
    ASSERT_NO_FATAL_FAILURE(showEffect());
    QSignalSpy ended(core(), &TwCore::finished);
    const std::string words = refuseColour();
    finishRenders();
    EXPECT_GE(ended.count(), 1) << "the refused wire set off no render";
    EXPECT_EQ(shown(), words);
    EXPECT_NE(words.find("one channel"), std::string::npos) << words;
}

// A refused wire, then before its render has ended another step of the user: the render that
// ends after the step does not bring the refusal back.
TEST_F(RefusalWords, ARefusedWiresWordsDoNotComeBackAfterTheNextStep)
{
    const std::vector<std::pair<char const*, std::function<void()>>> steps{
        {"a wire made",
         [this] {
             dragWire(atTerminal(graph->sourceNode(), QStringLiteral("alpha")), atTerminal(blur, QStringLiteral("in")));
             EXPECT_TRUE(linked(graph->sourceNode(), "alpha", blur, "in"));
         }},
        {"a value typed",
         [this] {
             QAbstractSpinBox* radius = currentNodeEditor(blur, parameterOf(blur, QStringLiteral("radius")));
             ASSERT_NE(radius, nullptr);
             typeValue(radius, QStringLiteral("7"));
         }},
        {"Edit > Undo",
         [this] {
             ASSERT_TRUE(window->undoAction()->isEnabled());
             window->undoAction()->trigger();
             EXPECT_FALSE(linked(blur, "out", join, "r"));
         }},
        {"a node moved", [this] { moveNode(join); }},
    };
    for (auto const& [what, step] : steps) {
        SCOPED_TRACE(what);
        ASSERT_NO_FATAL_FAILURE(showEffect());
        const std::string words = refuseColour();
        step();
        finishRenders();
        EXPECT_EQ(shown().find(words), std::string::npos) << "the bar says again: " << shown();
        newProject();
    }
}

// A second wire refused takes the first's place, whether or not the first's render has ended;
// and the step after it forgets the second's too.
TEST_F(RefusalWords, ASecondRefusalsWordsTakeTheFirstsPlace)
{
    for (bool firstShown : {false, true}) {
        SCOPED_TRACE(firstShown ? "the first's render ended" : "the first's render not waited for");
        ASSERT_NO_FATAL_FAILURE(showEffect());
        const std::string first = refuseColour();
        if (firstShown) {
            finishRenders();
            ASSERT_EQ(shown(), first);
        }
        const std::string second = refuseLoop();
        EXPECT_NE(second, first);
        EXPECT_NE(second.find("loop"), std::string::npos) << second;
        finishRenders();
        EXPECT_EQ(shown(), second);
        ASSERT_NO_FATAL_FAILURE(moveNode(join));
        window->statusBar()->clearMessage();
        core()->start();
        finishRenders();
        EXPECT_EQ(shown(), "") << "a render after a step brings back a refusal";
        newProject();
    }
}

} // namespace RefusalWordsWindow
} // namespace MainWindowTest
