// A long chain of Blurs (nodes whose kinds follow their links) goes away with its effect, its
// nested effect or its graph: no node's kinds are settled again for each node taken away.

#include "UndoTestSupport.h"

#include "effects/BaseGeneratorNode.h"
#include "nodes/Terminal.h"

using namespace UndoTest;

namespace ChainTeardown {

constexpr int kBlurs = 60;

class ChainTeardownTest : public UndoFixture
{
protected:
    // Source -> `kBlurs` colour Blurs in a row -> destination, drawn link by link into a new
    // effect graph of `parent`.
    KelVyxNodes::VyxNodeGraph* chainIn(KelVyxNodes::VyxNodeGraph* parent)
    {
        KelVyxNodes::VyxNodeGraph* graph = parent->addSubGraph(-1);
        graph->setUp(core->sourceImage(), nullptr, nullptr, false);
        KelNodes::Node* feeding = graph->sourceNode();
        QString output = QStringLiteral("rgb");
        for (int i = 0; i < kBlurs; ++i) {
            KelNodes::Node* blur = graph->addNode(QStringLiteral("operator.blur"), -1);
            EXPECT_EQ(feeding->connect(output, blur, QStringLiteral("in")), 0);
            feeding = blur;
            output = QStringLiteral("out");
        }
        EXPECT_EQ(feeding->connect(output, graph->destinationNode(), QStringLiteral("rgb")), 0);
        return graph;
    }

    static quint64 settlings() { return KelVyxNodes::BaseGeneratorNode::kindSettlings(); }
};

TEST_F(ChainTeardownTest, AnEffectANestedEffectAndAGraphTakenAwaySettleEachNodeOnceAtMost)
{
    KelNGObject* effect = core->addObjectFromNodeGraph(chainIn(root()));
    settle();
    quint64 before = settlings();
    core->removeAndDeleteObject(effect);
    EXPECT_LE(settlings() - before, quint64(kBlurs)) << "an effect deleted";
    EXPECT_TRUE(core->objectList().isEmpty());
    settle();

    // A nested effect of the chain inside an effect of its own: the holder goes, and the chain
    // with it.
    KelNGObject* outer = addObject(QStringLiteral("Holder"));
    auto* holder = dynamic_cast<KelVyxNodes::VyxNodeGraph*>(outer->graph());
    ASSERT_NE(holder, nullptr);
    KelVyxNodes::VyxNodeGraph* nested = chainIn(holder);
    auto* inner = new KelNGObject(nested);
    ASSERT_EQ(KelNGObject::objectOf(nested), inner);
    settle();
    before = settlings();
    core->removeAndDeleteObject(outer);
    EXPECT_LE(settlings() - before, quint64(kBlurs)) << "an effect holding the chain's effect deleted";
    settle();

    // Inside an effect that stays: only the nested one goes.
    outer = addObject(QStringLiteral("Holder"));
    holder = dynamic_cast<KelVyxNodes::VyxNodeGraph*>(outer->graph());
    ASSERT_NE(holder, nullptr);
    nested = chainIn(holder);
    new KelNGObject(nested);
    settle();
    before = settlings();
    EXPECT_EQ(outer->deleteNode(nested), 0);
    EXPECT_LE(settlings() - before, quint64(kBlurs)) << "a nested effect deleted";
    EXPECT_NE(blurOf(outer), nullptr);
    settle();

    // A graph with no object.
    KelVyxNodes::VyxNodeGraph* bare = chainIn(root());
    before = settlings();
    EXPECT_EQ(root()->removeNode(bare), 0);
    EXPECT_LE(settlings() - before, quint64(kBlurs)) << "a graph deleted";
}

} // namespace ChainTeardown
