// Random histories of the node editor's undoable steps on a project of the window walk's size
// (five effects, one holding two inner effects, a Frame outside one of them feeding two of its
// members across its edge): nodes added and deleted (effects among them), wires drawn (onto
// linked inputs too) and taken off, parameters typed, nodes dragged into effects (which leaves
// links across the effects' edges) and effects dragged onto sibling effects, in any order, with
// Undo and Redo between them. Each step's Undo gives back exactly the project of before it (every
// node with its parameters and terminals' kinds, every link with both terminals, the effects'
// order) and its Redo the project of after it; so does any later walk through the history, and
// undoing everything gives back the start. A step refused changes nothing.
//
// A seed per test case: VYX_HISTORY_SEEDS=n runs n of them (300 by default), VYX_HISTORY_STEPS=n
// makes each n steps long (16 by default), VYX_HISTORY_SEED_OFFSET=n draws the seeds n higher and
// VYX_HISTORY_LOG=1 prints each step.

#include "HistoryState.h"

#include "app/KelCmdAddNode.h"
#include "app/KelCmdDeleteNode.h"
#include "app/KelNGObject.h"
#include "app/TwCmdDeleteObject.h"
#include "app/TwCmdNodeDragAndDrop.h"
#include "app/TwCore.h"
#include "effects/NodeFilteredImage.h"
#include "effects/NodeOriginalImage.h"
#include "effects/VyxNodeGraph.h"
#include "nodes/GraphUtils.h"
#include "nodes/Node.h"
#include "nodes/NodeDescriptor.h"
#include "nodes/NodeGraph.h"
#include "nodes/Terminal.h"
#include "nodeui/KelCmdConnection.h"
#include "nodeui/KelCmdNodeEdit.h"
#include "nodeui/KelNGNode.h"
#include "nodeui/KelNGNodeConnection.h"
#include "nodeui/VyxNodeGraphView.h"
#include "params/ParameterContainer.h"

#include <QBuffer>
#include <QPointer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace NodeUiTest {
namespace {

using KelNodes::Node;
using KelNodes::NodeGraph;
using KelNodes::Terminal;
using KelVyxNodes::VyxNodeGraph;

unsigned historyCount()
{
    const int count = qEnvironmentVariableIntValue("VYX_HISTORY_SEEDS");
    return count > 0 ? unsigned(count) : 300u;
}

int historySteps()
{
    const int steps = qEnvironmentVariableIntValue("VYX_HISTORY_STEPS");
    return steps > 0 ? steps : 16;
}

enum Step { AddNode, DeleteNode, Wire, Unwire, Edit, DragNode, DragEffect, Undo, Redo, StepCount };

const char* const kStepNames[] = {"add node", "delete node", "wire", "unwire", "edit", "drag node",
                                  "drag effect", "Undo", "Redo"};
const int kWeights[StepCount] = {2, 2, 5, 2, 2, 4, 4, 3, 2};

const QStringList kNodeTypes = {
    QStringLiteral("operator.levels"), QStringLiteral("operator.emboss"), QStringLiteral("operator.blur"),
    QStringLiteral("operator.sharpen"), QStringLiteral("operator.frame"), QStringLiteral("operator.inversion"),
    QStringLiteral("operator.blend"), QStringLiteral("operator.hsv"), QStringLiteral("operator.grayscale")};

// Parameters a step may type, by node type: name, lowest and highest value.
struct Typed
{
    const char* type;
    const char* name;
    int low;
    int high;
};
const Typed kTyped[] = {{"operator.levels", "Black point", 0, 254}, {"operator.levels", "White point", 1, 255},
                        {"operator.levels", "Gamma", -100, 100},     {"operator.blur", "radius", 0, 50},
                        {"operator.blend", "Opacity", 0, 100}};

class RandomHistory : public ::testing::TestWithParam<unsigned>
{
protected:
    void SetUp() override
    {
        core = std::make_unique<TwCore>(nullptr);
        // What the steps change is compared, never rendered.
        core->setRenderBlocked(true);
        random.seed(seed());
        buildProject();
    }

    void TearDown() override
    {
        view.reset();
        core->undoStack()->clear();
        core->clear();
        core.reset();
    }

    unsigned seed() const { return GetParam() + unsigned(qEnvironmentVariableIntValue("VYX_HISTORY_SEED_OFFSET")); }

    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }

    template<typename T>
    T pickFrom(QList<T> const& list)
    {
        return list.at(pick(int(list.size())));
    }

    VyxNodeGraph* root() const { return core->rootGraph(); }

    // An effect of the project (or, with `parent`, inside that effect) named `name`.
    VyxNodeGraph* addEffect(QString const& name, VyxNodeGraph* parent = nullptr)
    {
        VyxNodeGraph* graph = (parent ? parent : root())->addSubGraph(-1);
        graph->setName(name);
        // An inner effect gets its object with its outermost effect's, as when a project opens.
        graph->setUp(core->sourceImage(), nullptr, nullptr, false);
        return graph;
    }

    Node* add(NodeGraph* graph, char const* type)
    {
        Node* node = graph->addNode(QLatin1String(type), -1);
        EXPECT_NE(node, nullptr) << type;
        return node;
    }

    static void link(Node* from, char const* output, Node* to, char const* input)
    {
        EXPECT_EQ(from->connect(QLatin1String(output), to, QLatin1String(input)), 0) << output << " -> " << input;
    }

    // Effects in a chain: colour, an inversion, an effect of two inner effects with a Frame
    // outside one of them feeding two of its members, a grey blur, and a Const fed nothing.
    void buildProject()
    {
        VyxNodeGraph* tone = addEffect(QStringLiteral("Tone FX"));
        Node* hsv = add(tone, "operator.hsv");
        link(tone->sourceNode(), "rgb", hsv, "rgb");
        link(hsv, "out rgb", tone->destinationNode(), "rgb");

        VyxNodeGraph* invert = addEffect(QStringLiteral("Invert"));
        Node* inversion = add(invert, "operator.inversion");
        link(invert->sourceNode(), "rgb", inversion, "inRgb");
        link(inversion, "outRgb", invert->destinationNode(), "rgb");

        VyxNodeGraph* nest = addEffect(QStringLiteral("Nest"));
        VyxNodeGraph* box0 = addEffect(QStringLiteral("Box0"), nest);
        Node* sharpen = add(box0, "operator.sharpen");
        Node* blur = add(box0, "operator.blur");
        link(box0->sourceNode(), "rgb", sharpen, "in");
        link(sharpen, "out", blur, "in");
        link(blur, "out", box0->destinationNode(), "rgb");
        VyxNodeGraph* box2 = addEffect(QStringLiteral("Box2"), nest);
        Node* levels = add(box2, "operator.levels");
        Node* emboss = add(box2, "operator.emboss");
        link(box2->sourceNode(), "rgb", levels, "source");
        link(levels, "out", box2->destinationNode(), "rgb");
        Node* frame = add(nest, "operator.frame");
        link(frame, "outer", levels, "white point");
        link(frame, "outer", emboss, "in");
        Node* blend = add(nest, "operator.blend");
        link(nest->sourceNode(), "rgb", box0, "rgbIn");
        link(nest->sourceNode(), "rgb", box2, "rgbIn");
        link(box0, "rgbOut", blend, "foreground");
        link(box2, "rgbOut", blend, "background");
        link(blend, "rgb", nest->destinationNode(), "rgb");

        VyxNodeGraph* waves = addEffect(QStringLiteral("Waves"));
        Node* grayscale = add(waves, "operator.grayscale");
        Node* soft = add(waves, "operator.blur");
        link(waves->sourceNode(), "rgb", grayscale, "rgb");
        link(grayscale, "out3d", soft, "in");
        link(soft, "out", waves->destinationNode(), "rgb");

        VyxNodeGraph* constant = addEffect(QStringLiteral("Tone"));
        add(constant, "generator.const");

        for (VyxNodeGraph* graph : {tone, invert, nest, waves, constant})
            core->addObjectFromNodeGraph(graph);
        view = std::make_unique<VyxNodeGraphView>();
        view->resize(800, 600);
    }

    // Every effect's graph at any depth.
    QList<NodeGraph*> effects() const
    {
        QList<NodeGraph*> all;
        QList<NodeGraph*> open{root()};
        while (!open.isEmpty()) {
            NodeGraph* graph = open.takeFirst();
            for (Node* node : graph->nodes()) {
                NodeGraph* sub = node->toNodeGraph();
                if (sub && KelNGObject::objectOf(sub)) {
                    all << sub;
                    open << sub;
                }
            }
        }
        return all;
    }

    // Nodes of the graph the user may take away or move: not its picture's two ends.
    static QList<Node*> movable(NodeGraph const* graph)
    {
        QList<Node*> nodes;
        for (Node* node : graph->nodes()) {
            if (!node->isStatic())
                nodes << node;
        }
        return nodes;
    }

    static QString named(Node const* node)
    {
        return QStringLiteral("\"%1\" (%2)").arg(node->displayName()).arg(node->uid());
    }

    // Shows the graph as the user sees it when drawing a wire there: fresh items.
    void show(NodeGraph* graph)
    {
        view->setObject(nullptr);
        view->setObject(graph);
    }

    // Makes one step of the kind; false when it found nothing to do. `what` says what it did.
    bool step(Step kind, std::string& what)
    {
        QUndoStack* stack = core->undoStack();
        QList<NodeGraph*> const graphs = effects();
        if (graphs.isEmpty())
            return false;
        NodeGraph* graph = pickFrom(graphs);
        switch (kind) {
        case AddNode: {
            const QString type = pickFrom(kNodeTypes);
            Node* node = graph->addNode(type, -1);
            if (!node)
                return false;
            what = "add " + type.toStdString() + " to " + named(graph).toStdString();
            stack->push(new KelCmdAddNode(core.get(), root(), node));
            return true;
        }
        case DeleteNode: {
            QList<Node*> const nodes = movable(graph);
            if (nodes.isEmpty())
                return false;
            Node* node = pickFrom(nodes);
            what = "delete " + named(node).toStdString() + " in " + named(graph).toStdString();
            KelNGObject* object = node->toNodeGraph() ? KelNGObject::objectOf(node->toNodeGraph()) : nullptr;
            if (object)
                stack->push(new TwCmdDeleteObject(core.get(), root(), {object}));
            else
                stack->push(new KelCmdDeleteNode(core.get(), root(), node));
            return true;
        }
        case Wire:
            return wire(graph, what);
        case Unwire:
            return unwire(graph, what);
        case Edit:
            return edit(graph, what);
        case DragNode:
        case DragEffect: {
            QList<Node*> targets;
            QList<Node*> carried;
            for (Node* node : movable(graph)) {
                if (node->toNodeGraph())
                    targets << node;
                if (kind == DragNode ? !node->toNodeGraph() : node->toNodeGraph() != nullptr)
                    carried << node;
            }
            if (targets.isEmpty() || carried.isEmpty())
                return false;
            Node* dragged = pickFrom(carried);
            Node* target = pickFrom(targets);
            if (dragged == target)
                return false;
            const QString refusal = TwCmdNodeDragAndDrop::refusal(core.get(), dragged, target);
            what = "drag " + named(dragged).toStdString() + " onto " + named(target).toStdString();
            // The window pushes no step for a drop it refuses.
            if (!refusal.isEmpty()) {
                what += " (refused)";
                return true;
            }
            stack->push(new TwCmdNodeDragAndDrop(core.get(), root(), dragged, target));
            return true;
        }
        case Undo:
        case Redo:
        case StepCount:
            break;
        }
        return false;
    }

    bool wire(NodeGraph* graph, std::string& what)
    {
        show(graph);
        QList<QPair<Node*, Terminal*>> outputs;
        QList<QPair<Node*, Terminal*>> inputs;
        for (Node* node : graph->nodes()) {
            for (int i = 0; i < node->numTerminals(); ++i) {
                Terminal* terminal = node->terminal(i);
                if (terminal && terminal->isOutput())
                    outputs.append({node, terminal});
                if (terminal && terminal->isInput())
                    inputs.append({node, terminal});
            }
        }
        if (outputs.isEmpty() || inputs.isEmpty())
            return false;
        // A few tries at a wire the model takes, as a user tries terminals that light up.
        for (int attempt = 0; attempt < 12; ++attempt) {
            auto const [fromNode, out] = pickFrom(outputs);
            auto const [toNode, in] = pickFrom(inputs);
            KelNGNode* fromItem = KelNGNode::itemOf(fromNode);
            KelNGNode* toItem = KelNGNode::itemOf(toNode);
            if (!fromItem || !toItem)
                continue;
            auto* drawn = new KelNGNodeConnection(view->graphScene(), fromItem, out);
            drawn->setDestination(toItem, in);
            if (!drawn->canConnect(in)) {
                delete drawn;
                continue;
            }
            what = "wire " + named(out->hostNode()).toStdString() + " (" + out->name().toStdString() + ") to " +
                   named(in->hostNode()).toStdString() + " (" + in->name().toStdString() + ")" +
                   (in->numConnections() > 0 ? " in place of its link" : "") + " in " + named(graph).toStdString();
            QPointer<KelNGNodeConnection> guard(drawn);
            core->undoStack()->push(new KelCmdConnection(core.get(), view.get(), root(), drawn, true));
            if (guard && !view->connections().contains(drawn))
                delete drawn;
            view->setObject(nullptr);
            return true;
        }
        view->setObject(nullptr);
        return false;
    }

    bool unwire(NodeGraph* graph, std::string& what)
    {
        show(graph);
        QList<KelNGNodeConnection*> const wires = view->connections();
        if (wires.isEmpty()) {
            view->setObject(nullptr);
            return false;
        }
        KelNGNodeConnection* wire = pickFrom(wires);
        Terminal* out = wire->sourceTerminal();
        Terminal* in = wire->destinationTerminal();
        if (!out || !in) {
            view->setObject(nullptr);
            return false;
        }
        what = "unwire " + named(out->hostNode()).toStdString() + " (" + out->name().toStdString() + ") from " +
               named(in->hostNode()).toStdString() + " (" + in->name().toStdString() + ") in " + named(graph).toStdString();
        core->undoStack()->push(new KelCmdConnection(core.get(), view.get(), root(), wire, false));
        view->setObject(nullptr);
        return true;
    }

    bool edit(NodeGraph* graph, std::string& what)
    {
        QList<QPair<Node*, Typed const*>> fields;
        for (Node* node : graph->nodes()) {
            for (Typed const& typed : kTyped) {
                if (node->descriptor() && node->descriptor()->typeId == QLatin1String(typed.type))
                    fields.append({node, &typed});
            }
        }
        if (fields.isEmpty())
            return false;
        auto const [node, typed] = pickFrom(fields);
        const int value = typed->low + pick(typed->high - typed->low + 1);
        KelUtils::ParameterContainer* container = node->paramContainer();
        if (container->getIntParam(QLatin1String(typed->name)) == value)
            return false;
        QBuffer* before = view->storeParamState(container);
        container->setIntParam(QLatin1String(typed->name), value);
        node->update();
        what = "type " + std::to_string(value) + " into " + named(node).toStdString() + "'s " + typed->name;
        core->undoStack()->push(new KelCmdNodeEdit(view.get(), root(), node, before));
        return true;
    }

    Step nextStep()
    {
        int total = 0;
        for (int weight : kWeights)
            total += weight;
        int drawn = pick(total);
        for (int kind = 0; kind < StepCount; ++kind) {
            if (drawn < kWeights[kind])
                return Step(kind);
            drawn -= kWeights[kind];
        }
        return Undo;
    }

    std::unique_ptr<TwCore> core;
    std::unique_ptr<VyxNodeGraphView> view;
    std::mt19937 random;
};

TEST_P(RandomHistory, EveryStepsUndoAndRedoGiveBackTheProjectExactly)
{
    QUndoStack* stack = core->undoStack();
    const int base = stack->index();
    // The project after each step of the history, the start first: what Undo and Redo must give.
    std::vector<HistoryState> made{HistoryState::of(core.get())};
    // The project as it stands, once checked.
    HistoryState current = made.front();
    std::string done = "seed " + std::to_string(seed()) + ":";
    const bool log = qEnvironmentVariableIsSet("VYX_HISTORY_LOG");
    auto expectAt = [&](char const* when, std::string const& step) {
        const HistoryState now = HistoryState::of(core.get());
        const size_t at = size_t(stack->index() - base);
        current = now;
        if (at < made.size() && now == made.at(at))
            return true;
        ADD_FAILURE() << when << " " << step << " does not give back the project "
                      << (at < made.size() ? made.at(at).differenceTo(now) : std::string("(no such step)")) << "\n"
                      << done;
        return false;
    };

    for (int taken = 1; taken <= historySteps(); ++taken) {
        const Step kind = nextStep();
        if (kind == Undo || kind == Redo) {
            const bool can = kind == Undo ? stack->canUndo() : stack->canRedo();
            if (!can)
                continue;
            const std::string text = stack->text(stack->index() - (kind == Undo ? 1 : 0)).toStdString();
            kind == Undo ? stack->undo() : stack->redo();
            done += std::string(" | ") + kStepNames[kind] + " " + text;
            if (log)
                std::cerr << "seed " << seed() << " step " << taken << ": " << kStepNames[kind] << " " << text << "\n";
            if (!expectAt(kStepNames[kind], text))
                return;
            continue;
        }
        const HistoryState before = current;
        const int index = stack->index();
        std::string what;
        if (!step(kind, what))
            continue;
        done += " | " + what;
        if (log)
            std::cerr << "seed " << seed() << " step " << taken << ": " << what << "\n";
        const HistoryState after = HistoryState::of(core.get());
        current = after;
        if (stack->index() == index) {
            if (after != before) {
                ADD_FAILURE() << what << " changed the project without a step: " << before.differenceTo(after) << "\n" << done;
                return;
            }
            continue;
        }
        if (stack->index() != index + 1) {
            ADD_FAILURE() << what << " made " << stack->index() - index << " steps\n" << done;
            return;
        }
        made.resize(size_t(index - base + 1));
        made.push_back(after);
        // Undo at once, and Redo.
        stack->undo();
        if (!expectAt("Undo of", what))
            return;
        stack->redo();
        if (!expectAt("Redo of", what))
            return;
    }
    // Every step undone, then redone.
    while (stack->index() > base) {
        const std::string text = stack->undoText().toStdString();
        stack->undo();
        if (!expectAt("undoing everything: Undo of", text))
            return;
    }
    while (stack->canRedo()) {
        const std::string text = stack->redoText().toStdString();
        stack->redo();
        if (!expectAt("redoing everything: Redo of", text))
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomHistory, ::testing::Range(1u, historyCount() + 1));

} // namespace
} // namespace NodeUiTest
