// A sample of the wire steps a user takes with the mouse over the source, a Split, two nodes that
// re-kind their terminals, a Join, an Inversion, a Convert 3D to 1D fed the source's colour and
// the picture, each pair of steps taken in both orders: a set of links is made on every road or
// on none, with the same kinds and picture; a refused step changes nothing; each picture is the
// one the project renders when saved and read again; and each re-kinding node reads a kind its
// wire's terminal offers (Convert 3D to 1D's also offers colour).

#include "WindowUser.h"

#include "RekindingTypes.h"

#include "app/KelNGObject.h"
#include "app/Renderer.h"
#include "app/TwCore.h"
#include "effects/BaseGeneratorNode.h"
#include "effects/NodeFilteredImage.h"
#include "effects/NodeOriginalImage.h"
#include "effects/VyxNodeGraph.h"
#include "effects/color/NodeConvert3Dto1D.h"
#include "mainwindow/TwMainWindow.h"
#include "nodes/Node.h"
#include "nodes/NodeGraph.h"
#include "nodes/Terminal.h"
#include "nodeui/KelNGNodeGraphView.h"

#include <QHash>
#include <QRandomGenerator>

#include <cstdio>

namespace MainWindowTest {
namespace WireOrdersWindow {

using KelNodes::Node;
using KelNodes::Terminal;
using KelVyxNodes::BaseGeneratorNode;
using KelVyxNodes::VyxNodeGraph;

// Where a wire picked up is let go: away from every node.
const QPoint kAway(-400, -400);

// A step: a wire from output `output` to input `input` (indices into the scene's lists), or the
// wire into `input` picked up (output -1).
struct Step
{
    int output = -1;
    int input = 0;
};

// What a road ended with, by terminal indices: comparable between effects of other uids.
struct Outcome
{
    QString links;
    QString kinds;
    QImage picture;
};

class WireOrders : public WindowUser
{
protected:
    void SetUp() override
    {
        WindowUser::SetUp();
        pressGraphView();
    }

    void showScene(QString const& first, QString const& second)
    {
        SplitEffect shown;
        ASSERT_NO_FATAL_FAILURE(showSplitEffect(QStringLiteral("Orders"), {first, second, QStringLiteral("operator.join"),
                                                                          QStringLiteral("operator.inversion"),
                                                                          QStringLiteral("operator.convert3dto1d")}, shown));
        graph = shown.graph;
        firstRekinding = shown.nodes.at(0)->uid();
        // The Convert reads the source's colour throughout: only its output takes steps.
        Node* convert = shown.nodes.at(4);
        dragWire(atTerminal(graph->sourceNode(), QStringLiteral("rgb")), atTerminal(convert, QStringLiteral("rgb")));
        settle();
        ASSERT_TRUE(graph->sourceNode()->getTerminal(QStringLiteral("rgb"))->isConnectedTo(convert->getTerminal(QStringLiteral("rgb"))));
        outputs.clear();
        inputs.clear();
        QList<Node*> nodes{graph->sourceNode(), shown.split};
        nodes << shown.nodes << graph->destinationNode();
        for (Node* node : std::as_const(nodes)) {
            for (Terminal* t : node->terminalList()) {
                auto* generator = dynamic_cast<BaseGeneratorNode*>(node);
                const bool wanted = generator ? (t == generator->inputTerminal() || t == generator->outputTerminal())
                                    : node == convert ? t->isOutput()
                                                      : (t->name() != QLatin1String("b") && t->name() != QLatin1String("gray"));
                if (t->hostNode() != node || !wanted)
                    continue;
                if (node == convert)
                    convertOutput = int(outputs.size());
                if (t->isOutput())
                    outputs.append(t);
                if (t->isInput())
                    inputs.append(t);
            }
        }
    }

    // The links as "output index > input index", sorted.
    QString links() const
    {
        QStringList lines;
        for (int i = 0; i < inputs.size(); ++i) {
            for (Terminal const* peer : inputs.at(i)->connections())
                lines << QStringLiteral("%1>%2").arg(outputs.indexOf(const_cast<Terminal*>(peer))).arg(i);
        }
        lines.sort();
        return lines.join(QLatin1Char(' '));
    }

    QString kinds() const
    {
        QStringList masks;
        for (QList<Terminal*> const* list : {&outputs, &inputs}) {
            for (Terminal const* t : *list)
                masks << QStringLiteral("%1/%2").arg(t->inputMask()).arg(t->outputMask());
        }
        return masks.join(QLatin1Char(' '));
    }

    // The links that would stand after the step.
    QString wanted(Step const& step) const
    {
        QStringList lines;
        Terminal* output = step.output >= 0 ? outputs.at(step.output) : nullptr;
        for (int i = 0; i < inputs.size(); ++i) {
            for (Terminal const* peer : inputs.at(i)->connections()) {
                const bool replaced = i == step.input || (output && peer == output && !output->allowsManyLinks());
                if (!replaced)
                    lines << QStringLiteral("%1>%2").arg(outputs.indexOf(const_cast<Terminal*>(peer))).arg(i);
            }
        }
        if (output)
            lines << QStringLiteral("%1>%2").arg(step.output).arg(step.input);
        lines.sort();
        return lines.join(QLatin1Char(' '));
    }

    // Takes the step with the mouse; whether it was taken. A refused step changes nothing.
    bool take(Step const& step)
    {
        Terminal* input = inputs.at(step.input);
        const QString before = links();
        const QString beforeKinds = kinds();
        const QString after = wanted(step);
        if (step.output < 0)
            dragWire(atTerminal(input->hostNode(), input), kAway);
        else
            dragWire(atTerminal(outputs.at(step.output)->hostNode(), outputs.at(step.output)),
                     atTerminal(input->hostNode(), input));
        settle();
        const bool taken = links() != before || after == before;
        if (taken) {
            EXPECT_EQ(links().toStdString(), after.toStdString()) << "the links are not those the step leaves";
        } else {
            EXPECT_EQ(kinds().toStdString(), beforeKinds.toStdString()) << "a refused step changed the kinds";
        }
        auto verdict = verdicts.constFind(after);
        if (verdict != verdicts.cend())
            EXPECT_EQ(verdict.value(), taken) << "the links " << after.toStdString() << " were "
                                              << (taken ? "refused" : "made") << " on another road";
        else
            verdicts.insert(after, taken);
        return taken;
    }

    void expectReadsWhatWiresOffer() const
    {
        for (Node* node : graph->nodes()) {
            auto* generator = dynamic_cast<BaseGeneratorNode*>(node);
            if (!generator || !generator->inputTerminal())
                continue;
            const unsigned int carried = (generator->toBase3DGenerator() ? 4u : 0u) | (generator->toBase1DGenerator() ? 2u : 0u);
            for (Terminal const* peer : generator->inputTerminal()->connections()) {
                const bool convert = dynamic_cast<KelVyxNodes::NodeConvert3Dto1D const*>(peer->hostNode()) != nullptr;
                EXPECT_EQ(carried & ~(peer->outputMask() | (convert ? 4u : 0u)), 0u)
                    << node->displayName().toStdString() << " reads through " << peer->name().toStdString();
            }
        }
    }

    Outcome outcome()
    {
        finishRenders();
        const QImage shown = core()->renderer()->completedSucceeded()
                                 ? core()->resultImage()->convertToFormat(QImage::Format_ARGB32)
                                 : QImage();
        EXPECT_TRUE(renderedApart(projectBytes()).convertToFormat(QImage::Format_ARGB32) == shown)
            << "the picture is not the one the saved project renders";
        expectReadsWhatWiresOffer();
        return {links(), kinds(), shown};
    }

    VyxNodeGraph* graph = nullptr;
    QList<Terminal*> outputs;
    QList<Terminal*> inputs;
    QHash<QString, bool> verdicts;
    int firstRekinding = -1; // the second's uid follows
    int convertOutput = -1;  // Convert 3D to 1D's one output
};

TEST_F(WireOrders, TwoStepsInEitherOrderLeaveTheLinksTheirSetAllows)
{
    QStringList types = RekindingTypes::withInversion();
    types.removeAll(QStringLiteral("operator.inversion"));
    QRandomGenerator random(77);
    int roads = 0;
    int bothTaken = 0;
    for (int sample = 0; sample < 24; ++sample) {
        const QString first = types.at(sample % types.size());
        const QString second = types.at((sample * 7 + 3) % types.size());
        verdicts.clear();
        // Drawn once to learn the terminals, then each road afresh.
        ASSERT_NO_FATAL_FAILURE(showScene(first, second));
        const int outputCount = int(outputs.size());
        const int firstUid = firstRekinding;
        const int inputCount = int(inputs.size());
        // A wire into the input of one of the two re-kinding nodes, and one from its output, each
        // where the kinds may meet; the first sometimes picked up again as a third step. Every
        // third sample, the wire into the node comes from the Convert.
        const bool fromConvert = sample % 3 == 0;
        auto pick = [&](bool intoNode, Node* node, int notInto) {
            for (;;) {
                const Step step{intoNode && fromConvert ? convertOutput : random.bounded(outputCount),
                                random.bounded(inputCount)};
                Terminal* output = outputs.at(step.output);
                Terminal* input = inputs.at(step.input);
                const bool shape = intoNode ? input->hostNode() == node : output->hostNode() == node;
                if (shape && step.input != notInto && output->hostNode() != input->hostNode() && !output->isConnectedTo(input)
                    && (output->outputMask() & input->inputMask() & 6u) != 0)
                    return step;
            }
        };
        auto* node = dynamic_cast<BaseGeneratorNode*>(graph->findNode(firstUid + random.bounded(2), true));
        ASSERT_NE(node, nullptr);
        const Step one = pick(node->inputTerminal() != nullptr, node, -1);
        const Step two = pick(false, node, one.input);
        const bool pickUp = random.bounded(3) == 0;
        discardingEveryEdit([this] { EXPECT_TRUE(window->on_actionNew_triggered()); });
        SCOPED_TRACE((first + QStringLiteral(" and ") + second).toStdString() + QStringLiteral(", steps %1>%2 and %3>%4%5")
                         .arg(one.output).arg(one.input).arg(two.output).arg(two.input)
                         .arg(pickUp ? QStringLiteral(", then the first picked up") : QString()).toStdString());
        Outcome ends[2];
        bool taken[2] = {false, false};
        for (int order = 0; order < 2; ++order) {
            ASSERT_NO_FATAL_FAILURE(showScene(first, second));
            const bool a = take(order == 0 ? one : two);
            const bool b = take(order == 0 ? two : one);
            if (pickUp && inputs.at(one.input)->numConnections() > 0)
                take({-1, one.input});
            taken[order] = a && b;
            ends[order] = outcome();
            ++roads;
            discardingEveryEdit([this] { EXPECT_TRUE(window->on_actionNew_triggered()); });
            if (::testing::Test::HasFailure())
                return;
        }
        if (taken[0] && taken[1]) {
            ++bothTaken;
            EXPECT_EQ(ends[0].links.toStdString(), ends[1].links.toStdString());
            EXPECT_EQ(ends[0].kinds.toStdString(), ends[1].kinds.toStdString());
            EXPECT_TRUE(ends[0].picture == ends[1].picture) << "the pictures differ";
        }
    }
    std::printf("%d roads, %d pairs of steps taken in both orders\n", roads, bothTaken);
}

} // namespace WireOrdersWindow
} // namespace MainWindowTest
