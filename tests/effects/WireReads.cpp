/*
 * Checks, for one node type, that its outputs give the kinds they show and that each input,
 * offered a probe wire showing colour, a channel or both, either refuses it with a reason naming
 * the node or takes it and, on a render, reads through it only kinds the wire offers. An unlinked
 * node is built first, just to count its inputs. Then each input and probe pair gets a fresh
 * graph, with the other inputs and the picture fed before the wire is tried. The returned tally
 * counts wires made and refused, and stays empty for a null or skipped type.
 */
#include "WireReads.h"

#include "EffectTestSupport.h"
#include "KindProbeNode.h"
#include "OutputPromise.h"

#include "effects/NodeFilteredImage.h"
#include "effects/NodeOriginalImage.h"
#include "effects/VyxNodeGraph.h"
#include "nodes/NodeDescriptor.h"
#include "nodes/Terminal.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>

using namespace KelVyxNodes;
using EffectTest::KindProbeNode;
using KelNodes::Node;
using KelNodes::Terminal;

namespace WireReads {

namespace {

// A function-local static, so the picture is built once and shared by every graph the checks set
// up.
QImage const& wirePicture()
{
    // Room for a Checker's eight cells a line.
    static const QImage picture = EffectTest::makeTranslucentGradientImage(20, 16, 70, 31, 13);
    return picture;
}

// Keeps the order terminalList gives; the input index used across fresh graphs in
// expectReadsItsWires relies on that order being the same for each new node of the type.
QList<Terminal*> ownTerminals(Node* node, bool outputs)
{
    QList<Terminal*> terminals;
    for (Terminal* t : node->terminalList()) {
        if (t->hostNode() == node && (outputs ? t->isOutput() : t->isInput()))
            terminals.append(t);
    }
    return terminals;
}

// The source and picture types, for which expectReadsItsWires returns an empty tally without
// building anything.
bool skipped(KelNodes::NodeDescriptor const* type)
{
    return type->typeUuid == NodeOriginalImage::m_descriptor.typeUuid
        || type->typeUuid == NodeFilteredImage::m_descriptor.typeUuid;
}

// The Gamma Curve's inputs grey its settings out and are never read: its curve is drawn from the
// settings alone.
bool neverRead(Node const* node)
{
    return node->descriptor()->typeId == QLatin1String("operator.gammacurve");
}

void expectOutputsGiveWhatTheyShow(Node* node)
{
    for (Terminal const* output : ownTerminals(node, true))
        OutputPromise::expectGivesWhatItShows(output);
}

// The node's outputs feed the picture, so that a render reads its inputs.
void feedPicture(VyxNodeGraph& root, Node* node)
{
    Terminal* colour = root.destinationNode()->getTerminal(QStringLiteral("rgb"));
    Terminal* alpha = root.destinationNode()->getTerminal(QStringLiteral("alpha"));
    // Both picture inputs are cleared first, so a second call after the wire is taken links the
    // outputs anew.
    alpha->disconnectAll();
    colour->disconnectAll();
    for (Terminal* output : ownTerminals(node, true)) {
        // The first output offering bit 4 takes the colour and the first offering bit 2 the alpha;
        // one output offering both feeds both.
        if ((output->outputMask() & 4u) && colour->numConnections() == 0)
            output->connect(colour);
        if ((output->outputMask() & 2u) && alpha->numConnections() == 0)
            output->connect(alpha);
    }
    // A node of channels only: the picture's colour is the source's.
    if (colour->numConnections() == 0)
        root.sourceNode()->getTerminal(QStringLiteral("rgb"))->connect(colour);
}

// The node's other inputs read the source's colour, or a Split's channel, so that the node
// renders from its inputs and reads the one under test.
void feedOthers(VyxNodeGraph& root, Node* node, Terminal* tested)
{
    Node* split = root.addNode(QStringLiteral("operator.split"), -1);
    ASSERT_NE(split, nullptr);
    Terminal* colour = root.sourceNode()->getTerminal(QStringLiteral("rgb"));
    ASSERT_EQ(colour->connect(split->getTerminal(QStringLiteral("rgb"))), 0);
    // An input offering bit 4 reads the source's colour, else one offering bit 2 reads Split's
    // green; an input offering neither stays free.
    for (Terminal* input : ownTerminals(node, false)) {
        if (input == tested)
            continue;
        if (input->inputMask() & 4u)
            colour->connect(input);
        else if (input->inputMask() & 2u)
            split->getTerminal(QStringLiteral("g"))->connect(input);
    }
}

const QStringList probes{QStringLiteral("colour"), QStringLiteral("channel"), QStringLiteral("both")};

} // namespace

WireTally expectReadsItsWires(KelNodes::NodeDescriptor const* type)
{
    WireTally tally;
    if (!type || skipped(type))
        return tally;
    // Counted inside a block, so that graph is gone before the per-input graphs are built.
    int inputs = 0;
    {
        VyxNodeGraph root;
        EXPECT_EQ(root.setUp(&wirePicture()), 0);
        Node* node = root.addNode(type->typeId, -1);
        if (!node) {
            ADD_FAILURE() << "no node of " << type->typeId.toStdString();
            return tally;
        }
        SCOPED_TRACE(type->typeId.toStdString() + ", unlinked");
        expectOutputsGiveWhatTheyShow(node);
        inputs = int(ownTerminals(node, false).size());
    }
    for (int i = 0; i < inputs; ++i) {
        for (QString const& probeName : probes) {
            VyxNodeGraph root;
            EXPECT_EQ(root.setUp(&wirePicture()), 0);
            Node* node = root.addNode(type->typeId, -1);
            auto* probe = new KindProbeNode(-1);
            root.addNode(probe, -1);
            Terminal* input = ownTerminals(node, false).at(i);
            EffectTest::KindProbeTerminal* wire = probe->output(probeName);
            SCOPED_TRACE(type->typeId.toStdString() + " (" + input->name().toStdString() + ") fed by a wire that shows "
                         + probeName.toStdString());
            feedOthers(root, node, input);
            feedPicture(root, node);
            // Asked before connecting, so the reason describes the graph as it stood when the wire
            // was offered.
            const QString why = input->refusal(wire);
            if (wire->connect(input) != 0) {
                ++tally.refused;
                EXPECT_FALSE(why.isEmpty()) << "refused without a word";
                EXPECT_TRUE(why.contains(QStringLiteral("\"%1\"").arg(node->displayName()))) << why.toStdString();
                continue;
            }
            ++tally.made;
            EXPECT_TRUE(why.isEmpty()) << "taken, yet said to be refused: " << why.toStdString();
            // The wire may have changed what the outputs show.
            feedPicture(root, node);
            expectOutputsGiveWhatTheyShow(node);
            EffectTest::CountingObserver observer;
            EXPECT_EQ(root.filter(&observer), 0);
            // The probe records the kinds read during filter; a zero is allowed only for the Gamma
            // Curve.
            const unsigned int read = wire->kindsRead();
            if (!neverRead(node)) {
                EXPECT_NE(read, 0u) << "nothing read through the wire: the node read its default or another value";
            }
            EXPECT_EQ(read & ~wire->outputMask(), 0u);
        }
    }
    return tally;
}

} // namespace WireReads
