// A copy of an inner effect pasted into the project is a new effect of its own: it takes no link
// of the effect it was copied from, whose Levels feeds a Blend outside it (an input that holds one
// link) and reads a Frame outside it. Paste makes no Undo step, so a link it took would be lost.

#include "UndoTestSupport.h"

#include "GraphLinks.h"

#include "app/TwUtilities.h"
#include "nodes/Terminal.h"

#include <QBuffer>

using namespace UndoTest;

namespace {

using KelNodes::Node;
using KelVyxNodes::VyxNodeGraph;

bool linked(Node* from, char const* output, Node* to, char const* input)
{
    KelNodes::Terminal* out = from ? from->getTerminal(QLatin1String(output)) : nullptr;
    KelNodes::Terminal* in = to ? to->getTerminal(QLatin1String(input)) : nullptr;
    return out && in && out->isConnectedTo(in);
}

using PasteLinks = UndoFixture;

} // namespace

TEST_F(PasteLinks, APastedCopyOfAnInnerEffectTakesNoLinkOfTheOneItWasCopiedFrom)
{
    KelNGObject* holder = addObject(QStringLiteral("Holder"));
    auto* holderGraph = dynamic_cast<VyxNodeGraph*>(holder->graph());
    ASSERT_NE(holderGraph, nullptr);
    core->cancelRender();
    VyxNodeGraph* boxGraph = holderGraph->addSubGraph(-1);
    boxGraph->setName(QStringLiteral("Box"));
    boxGraph->setUp(core->sourceImage(), nullptr, nullptr, false);
    KelNGObject* box = new KelNGObject(boxGraph);
    Node* levels = boxGraph->addNode(QStringLiteral("operator.levels"), -1);
    Node* blend = holderGraph->addNode(QStringLiteral("operator.blend"), -1);
    Node* frame = holderGraph->addNode(QStringLiteral("operator.frame"), -1);
    ASSERT_TRUE(levels && blend && frame);
    ASSERT_EQ(boxGraph->sourceNode()->connect(QStringLiteral("rgb"), levels, QStringLiteral("source")), 0);
    ASSERT_EQ(levels->connect(QStringLiteral("out"), blend, QStringLiteral("background")), 0);
    ASSERT_EQ(frame->connect(QStringLiteral("outer"), levels, QStringLiteral("white point")), 0);
    const std::string inside = GraphLinks::text(boxGraph);

    QBuffer copied;
    TwUtilities::storeObjectsToXML(core.get(), {box}, &copied);
    TwUtilities::loadObjectFromBuffer(core.get(), root(), &copied, false);
    settle();

    ASSERT_EQ(core->objectList().size(), 2);
    auto* pasted = dynamic_cast<VyxNodeGraph*>(core->objectList().last()->graph());
    ASSERT_NE(pasted, nullptr);
    ASSERT_NE(pasted, boxGraph);
    EXPECT_TRUE(linked(levels, "out", blend, "background")) << "the Blend lost the Levels it read";
    EXPECT_TRUE(linked(frame, "outer", levels, "white point"));
    EXPECT_EQ(GraphLinks::text(boxGraph), inside);
    // The copy's own links come with it; none leads into the holder.
    Node* copiedLevels = nullptr;
    for (Node* node : pasted->nodes()) {
        if (node->descriptor() && node->descriptor()->typeId == QLatin1String("operator.levels"))
            copiedLevels = node;
    }
    ASSERT_NE(copiedLevels, nullptr);
    EXPECT_TRUE(linked(pasted->sourceNode(), "rgb", copiedLevels, "source"));
    for (Node* neighbour : copiedLevels->connectedNodes(~0u, ~0u))
        EXPECT_TRUE(neighbour->isInsideOf(pasted)) << neighbour->displayName().toStdString();
}
