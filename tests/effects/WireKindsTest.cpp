// Whether a wire is taken depends on the links that would stand after it, not on the order they
// were drawn in nor on whether it was drawn into a free input or dropped on a linked one; and a
// node that re-kinds its terminals reads only the kind its wire's terminal offers.

#include "EffectTestSupport.h"

#include "effects/BaseGeneratorNode.h"
#include "effects/NodeFilteredImage.h"
#include "effects/NodeOriginalImage.h"
#include "effects/VyxNodeGraph.h"
#include "nodes/Node.h"
#include "nodes/Terminal.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace KelVyxNodes;
using KelNodes::Node;
using KelNodes::Terminal;

namespace WireKinds {

// The types whose terminals take the kinds their links give them and that read an input.
QStringList const kReaders{
    QStringLiteral("operator.blur"),   QStringLiteral("operator.sharpen"), QStringLiteral("operator.emboss"),
    QStringLiteral("operator.edgedetection"), QStringLiteral("operator.Maths.trigonometric"),
    QStringLiteral("operator.frame"),
};

Terminal* at(Node* node, char const* name)
{
    return node ? node->getTerminal(QString::fromLatin1(name)) : nullptr;
}

bool linked(Node* from, char const* output, Node* to, char const* input)
{
    Terminal* out = at(from, output);
    Terminal* in = at(to, input);
    return out && in && out->isConnectedTo(in);
}

// The kinds a re-kinding node carries: those its output offers through the node.
unsigned int carried(Node* node)
{
    auto* generator = dynamic_cast<BaseGeneratorNode*>(node);
    return generator ? (generator->toBase3DGenerator() ? 4u : 0u) | (generator->toBase1DGenerator() ? 2u : 0u) : 0u;
}

// A linked re-kinding node reads no kind its wire's terminal does not offer.
void expectReadsWhatItsWireOffers(Node* node)
{
    auto* generator = dynamic_cast<BaseGeneratorNode*>(node);
    ASSERT_NE(generator, nullptr);
    Terminal* in = generator->inputTerminal();
    ASSERT_NE(in, nullptr);
    for (Terminal const* peer : in->connections()) {
        EXPECT_EQ(carried(node) & ~peer->outputMask(), 0u)
            << node->displayName().toStdString() << " carries kinds " << carried(node) << " read through "
            << peer->hostNode()->displayName().toStdString() << " (" << peer->name().toStdString()
            << "), which offers " << peer->outputMask();
    }
}

class WireKindsTest : public ::testing::Test
{
protected:
    static bool wire(Node* from, char const* output, Node* to, char const* input)
    {
        Terminal* out = at(from, output);
        Terminal* in = at(to, input);
        return out && in && out->connect(in) == 0;
    }

    // The graph set up on the picture, a Split fed the source's colour, and a reader of `type`.
    void start(VyxNodeGraph& graph, QString const& type, Node*& split, Node*& reader) const
    {
        ASSERT_EQ(graph.setUp(&picture), 0);
        split = graph.addNode(QStringLiteral("operator.split"), -1);
        reader = graph.addNode(type, -1);
        ASSERT_TRUE(split && reader);
        ASSERT_TRUE(wire(graph.sourceNode(), "rgb", split, "rgb"));
    }

    const QImage picture = EffectTest::makeGradientImage(6, 4);
};

// The source's colour through Split, its red through the reader to a Join with Split's green and
// blue, the Join as the picture. The source's colour dropped on the reader's input in place of
// the red is refused, as the same links are when the colour is drawn into the free input first.
TEST_F(WireKindsTest, AColourWireIsRefusedOnAReaderThatFeedsAChannelWhetherDroppedOrDrawnFirst)
{
    for (QString const& type : kReaders) {
        SCOPED_TRACE(type.toStdString());
        for (bool dropped : {true, false}) {
            SCOPED_TRACE(dropped ? "dropped on the linked input" : "drawn into the free input first");
            VyxNodeGraph graph;
            Node* split = nullptr;
            Node* reader = nullptr;
            ASSERT_NO_FATAL_FAILURE(start(graph, type, split, reader));
            Node* src = graph.sourceNode();
            Node* join = graph.addNode(QStringLiteral("operator.join"), -1);
            ASSERT_NE(join, nullptr);
            ASSERT_TRUE(wire(split, "g", join, "g"));
            ASSERT_TRUE(wire(split, "b", join, "b"));
            ASSERT_TRUE(wire(join, "rgb", graph.destinationNode(), "rgb"));
            if (dropped) {
                ASSERT_TRUE(wire(split, "r", reader, "in"));
                ASSERT_TRUE(wire(reader, "out", join, "r"));
                EXPECT_FALSE(wire(src, "rgb", reader, "in"));
                EXPECT_TRUE(linked(split, "r", reader, "in"));
            } else {
                ASSERT_TRUE(wire(src, "rgb", reader, "in"));
                EXPECT_FALSE(wire(reader, "out", join, "r"));
            }
            EXPECT_FALSE(linked(src, "rgb", reader, "in") && linked(reader, "out", join, "r"));
            expectReadsWhatItsWireOffers(reader);
        }
    }
}

// Split's green through the reader to the picture's alpha: the source's colour dropped on the
// reader's input is refused, as the same two links are when drawn the other way round.
TEST_F(WireKindsTest, AColourWireIsRefusedOnAReaderThatFeedsThePicturesAlphaWhetherDroppedOrDrawnFirst)
{
    for (QString const& type : kReaders) {
        SCOPED_TRACE(type.toStdString());
        for (bool dropped : {true, false}) {
            SCOPED_TRACE(dropped ? "dropped on the linked input" : "drawn into the free input first");
            VyxNodeGraph graph;
            Node* split = nullptr;
            Node* reader = nullptr;
            ASSERT_NO_FATAL_FAILURE(start(graph, type, split, reader));
            Node* src = graph.sourceNode();
            if (dropped) {
                ASSERT_TRUE(wire(split, "g", reader, "in"));
                ASSERT_TRUE(wire(reader, "out", graph.destinationNode(), "alpha"));
                EXPECT_FALSE(wire(src, "rgb", reader, "in"));
                EXPECT_TRUE(linked(split, "g", reader, "in"));
            } else {
                ASSERT_TRUE(wire(src, "rgb", reader, "in"));
                EXPECT_FALSE(wire(reader, "out", graph.destinationNode(), "alpha"));
            }
            EXPECT_FALSE(linked(src, "rgb", reader, "in") && linked(reader, "out", graph.destinationNode(), "alpha"));
            expectReadsWhatItsWireOffers(reader);
        }
    }
}

// The source's alpha into the reader and the reader into the picture's alpha are made in either
// order, and the picture is the same.
TEST_F(WireKindsTest, TheSourcesAlphaThroughAReaderToThePicturesAlphaIsMadeInEitherOrder)
{
    for (QString const& type : kReaders) {
        SCOPED_TRACE(type.toStdString());
        QImage pictures[2];
        for (bool alphaFirst : {true, false}) {
            SCOPED_TRACE(alphaFirst ? "the source's alpha first" : "the picture's alpha first");
            VyxNodeGraph graph;
            ASSERT_EQ(graph.setUp(&picture), 0);
            Node* reader = graph.addNode(type, -1);
            ASSERT_NE(reader, nullptr);
            graph.destinationNode()->getTerminal(QStringLiteral("alpha"))->disconnectAll();
            if (alphaFirst) {
                EXPECT_TRUE(wire(graph.sourceNode(), "alpha", reader, "in"));
                EXPECT_TRUE(wire(reader, "out", graph.destinationNode(), "alpha"));
            } else {
                EXPECT_TRUE(wire(reader, "out", graph.destinationNode(), "alpha"));
                EXPECT_TRUE(wire(graph.sourceNode(), "alpha", reader, "in"));
            }
            expectReadsWhatItsWireOffers(reader);
            pictures[alphaFirst ? 0 : 1] = EffectTest::renderedPicture(graph, &picture);
            EXPECT_FALSE(pictures[alphaFirst ? 0 : 1].isNull());
        }
        EXPECT_EQ(pictures[0], pictures[1]);
    }
}

} // namespace WireKinds
