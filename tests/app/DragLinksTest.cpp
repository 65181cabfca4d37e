// An effect dragged onto a sibling effect keeps every link nobody touched: a link across the
// dragged effect's edge (into a member the effect lists as its own terminal), whichever of the two
// was added first, and the link of the dragged effect's last node, an effect whose output feeds
// its picture. The drag joins the two effects' last nodes only where that replaces no link, and
// its Undo gives back exactly the links of before, its Redo those of after.

#include "UndoTestSupport.h"

#include "GraphLinks.h"

#include "app/TwCmdNodeDragAndDrop.h"
#include "nodes/Terminal.h"

#include <QSet>

#include <string>

using namespace UndoTest;

namespace {

using KelNodes::Node;
using KelVyxNodes::VyxNodeGraph;

std::string listed(QSet<QString> const& links)
{
    QStringList sorted(links.cbegin(), links.cend());
    sorted.sort();
    return sorted.join(QLatin1Char('\n')).toStdString();
}

class DragLinks : public UndoFixture
{
protected:
    void SetUp() override
    {
        UndoFixture::SetUp();
        holder = addObject(QStringLiteral("Holder"));
        holderGraph = dynamic_cast<VyxNodeGraph*>(holder->graph());
        ASSERT_NE(holderGraph, nullptr);
    }

    // An effect inside the holder holding nodes of these types, in this order.
    KelNGObject* addBox(QString const& name, QStringList const& types, VyxNodeGraph* parent = nullptr)
    {
        core->cancelRender();
        VyxNodeGraph* graph = (parent ? parent : holderGraph)->addSubGraph(-1);
        graph->setName(name);
        graph->setUp(core->sourceImage(), nullptr, nullptr, false);
        for (QString const& type : types)
            EXPECT_NE(graph->addNode(type, -1), nullptr) << type.toStdString();
        return new KelNGObject(graph);
    }

    QSet<QString> links() const
    {
        const QStringList all = GraphLinks::of(root());
        return QSet<QString>(all.cbegin(), all.cend());
    }

    // Drags `dragged` onto `target` as one step and checks that it went, that every link of
    // before stands, that a link made joins the two effects' last nodes' own terminals, and
    // that Undo and Redo give back the links of before and after exactly.
    void expectDragKeepsEveryLink(KelNGObject* dragged, KelNGObject* target)
    {
        core->cancelRender();
        const QSet<QString> before = links();
        const int steps = core->undoStack()->index();
        auto* command = new TwCmdNodeDragAndDrop(core.get(), root(), dragged->graph(), target->graph());
        const std::string refusal =
            TwCmdNodeDragAndDrop::refusal(core.get(), dragged->graph(), target->graph()).toStdString();
        core->undoStack()->push(command);
        ASSERT_EQ(core->undoStack()->index(), steps + 1) << "the drag was refused: " << refusal;
        ASSERT_EQ(dragged->graph()->parentGraph(), target->graph());
        const QSet<QString> after = links();
        EXPECT_EQ(listed(before - after), "") << "links the drag replaced";
        const QSet<QString> made = after - before;
        EXPECT_LE(made.size(), 1) << listed(made);
        if (!made.isEmpty()) {
            // Both ends are the two last nodes' own terminals, as the link names its terminals'
            // hosts: not a member's that an effect lists on its edge.
            const QString from = QString::number(command->linkSourceUid()) + QLatin1Char('.');
            const QString to = QString::number(command->linkTargetUid()) + QLatin1Char('.');
            const QStringList ends = made.cbegin()->split(QStringLiteral(" - "));
            ASSERT_EQ(ends.size(), 2);
            EXPECT_TRUE((ends.at(0).startsWith(from) && ends.at(1).startsWith(to))
                        || (ends.at(0).startsWith(to) && ends.at(1).startsWith(from)))
                << made.cbegin()->toStdString() << " joins other nodes than " << command->linkSourceUid() << " and "
                << command->linkTargetUid();
        }

        core->undoStack()->undo();
        EXPECT_EQ(dragged->graph()->parentGraph(), static_cast<KelNodes::NodeGraph*>(holderGraph));
        EXPECT_EQ(listed(links()), listed(before)) << "Undo";
        core->undoStack()->redo();
        EXPECT_EQ(listed(links()), listed(after)) << "Redo";
        core->undoStack()->undo();
        EXPECT_EQ(listed(links()), listed(before)) << "Undo after Redo";
    }

    KelNGObject* holder = nullptr;
    VyxNodeGraph* holderGraph = nullptr;
};

// Frame's "outer", outside the effect, feeds Levels' "white point" and Emboss inside it: the
// effect lists those inputs as its own, and Emboss, its last node, would take the first.
Node* feedAcrossTheEdge(VyxNodeGraph* holderGraph, KelNGObject* box)
{
    Node* frame = holderGraph->addNode(QStringLiteral("operator.frame"), -1);
    Node* levels = nullptr;
    Node* emboss = nullptr;
    for (Node* node : box->graph()->nodes()) {
        if (node->descriptor() && node->descriptor()->typeId == QLatin1String("operator.levels"))
            levels = node;
        if (node->descriptor() && node->descriptor()->typeId == QLatin1String("operator.emboss"))
            emboss = node;
    }
    EXPECT_TRUE(frame && levels);
    if (!frame || !levels)
        return nullptr;
    EXPECT_EQ(frame->connect(QStringLiteral("outer"), levels, QStringLiteral("white point")), 0);
    if (emboss)
        EXPECT_EQ(frame->connect(QStringLiteral("outer"), emboss, QStringLiteral("in")), 0);
    return frame;
}

} // namespace

TEST_F(DragLinks, ALinkAcrossTheDraggedEffectsEdgeStandsWhenTheLaterEffectIsDragged)
{
    KelNGObject* box0 = addBox(QStringLiteral("Box0"), {QStringLiteral("operator.sharpen")});
    KelNGObject* box2 = addBox(QStringLiteral("Box2"), {QStringLiteral("operator.levels"), QStringLiteral("operator.emboss")});
    ASSERT_NE(feedAcrossTheEdge(holderGraph, box2), nullptr);
    expectDragKeepsEveryLink(box2, box0);
}

TEST_F(DragLinks, ALinkAcrossTheDraggedEffectsEdgeStandsWhenTheEarlierEffectIsDragged)
{
    KelNGObject* box0 = addBox(QStringLiteral("Box0"), {QStringLiteral("operator.levels"), QStringLiteral("operator.emboss")});
    KelNGObject* box2 = addBox(QStringLiteral("Box2"), {QStringLiteral("operator.sharpen")});
    ASSERT_NE(feedAcrossTheEdge(holderGraph, box0), nullptr);
    expectDragKeepsEveryLink(box0, box2);
}

TEST_F(DragLinks, LinksAcrossBothEffectsEdgesStandWhicheverIsDragged)
{
    for (bool laterDragged : {true, false}) {
        SCOPED_TRACE(laterDragged ? "the later effect dragged" : "the earlier effect dragged");
        KelNGObject* box0 = addBox(QStringLiteral("Box0"), {QStringLiteral("operator.levels"), QStringLiteral("operator.emboss")});
        KelNGObject* box2 = addBox(QStringLiteral("Box2"), {QStringLiteral("operator.levels"), QStringLiteral("operator.emboss")});
        ASSERT_NE(feedAcrossTheEdge(holderGraph, box0), nullptr);
        ASSERT_NE(feedAcrossTheEdge(holderGraph, box2), nullptr);
        if (laterDragged)
            expectDragKeepsEveryLink(box2, box0);
        else
            expectDragKeepsEveryLink(box0, box2);
    }
}

// The dragged effect's last node is an effect whose output, which feeds one wire, feeds a Blend
// outside: a link from it into the dragged effect's members would take that one away.
TEST_F(DragLinks, TheLinkOutOfTheDraggedEffectsLastNodeStands)
{
    KelNGObject* box0 = addBox(QStringLiteral("Box0"), {QStringLiteral("operator.sharpen")});
    KelNGObject* box2 = addBox(QStringLiteral("Box2"), {QStringLiteral("operator.sharpen")});
    auto* box2Graph = dynamic_cast<VyxNodeGraph*>(box2->graph());
    ASSERT_NE(box2Graph, nullptr);
    KelNGObject* inner = addBox(QStringLiteral("Inner"), {QStringLiteral("operator.emboss")}, box2Graph);
    Node* frame = holderGraph->addNode(QStringLiteral("operator.frame"), -1);
    Node* blend = holderGraph->addNode(QStringLiteral("operator.blend"), -1);
    ASSERT_TRUE(frame && blend);
    Node* sharpen = box2Graph->nodes().at(2);
    Node* emboss = inner->graph()->nodes().at(2);
    ASSERT_EQ(frame->connect(QStringLiteral("outer"), sharpen, QStringLiteral("in")), 0);
    ASSERT_EQ(frame->connect(QStringLiteral("outer"), emboss, QStringLiteral("in")), 0);
    ASSERT_EQ(inner->graph()->connect(QStringLiteral("rgbOut"), blend, QStringLiteral("foreground")), 0);
    box2Graph->sortNodes();
    ASSERT_EQ(box2Graph->nodes().last(), static_cast<Node*>(inner->graph()));
    expectDragKeepsEveryLink(box2, box0);
}

// An effect of the project dragged onto another: the first one's last node, a Sharpen that feeds
// nothing, is joined to the other's, a Blend, on its first free input; the Blend's linked
// foreground is passed over. Undo takes away that link alone.
TEST_F(DragLinks, TheTwoEffectsLastNodesAreJoinedOnAFreeInput)
{
    KelNGObject* first = addObject(QStringLiteral("First"));
    KelNGObject* second = addObject(QStringLiteral("Second"));
    core->cancelRender();
    Node* sharpen = first->graph()->addNode(QStringLiteral("operator.sharpen"), -1);
    ASSERT_EQ(blurOf(first)->connect(QStringLiteral("out"), sharpen, QStringLiteral("in")), 0);
    Node* blend = second->graph()->addNode(QStringLiteral("operator.blend"), -1);
    ASSERT_EQ(blurOf(second)->connect(QStringLiteral("out"), blend, QStringLiteral("foreground")), 0);
    const QSet<QString> before = links();

    auto* command = new TwCmdNodeDragAndDrop(core.get(), root(), first->graph(), second->graph());
    core->undoStack()->push(command);
    ASSERT_EQ(first->graph()->parentGraph(), second->graph());
    EXPECT_EQ(command->linkSourceUid(), sharpen->uid());
    EXPECT_EQ(command->linkTargetUid(), blend->uid());
    EXPECT_TRUE(sharpen->getTerminal(QStringLiteral("out"))->isConnectedTo(blend->getTerminal(QStringLiteral("background"))));
    EXPECT_TRUE(blurOf(second)->getTerminal(QStringLiteral("out"))->isConnectedTo(blend->getTerminal(QStringLiteral("foreground"))));
    const QSet<QString> after = links();

    core->undoStack()->undo();
    EXPECT_EQ(listed(links()), listed(before));
    core->undoStack()->redo();
    EXPECT_EQ(listed(links()), listed(after));
}
