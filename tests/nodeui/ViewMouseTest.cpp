// The graph view under the mouse and keys: wires made, picked up and discarded, toggles,
// node drags and their stored places, group drops, context menus, Break Connections, deletion.

#include "ViewTestSupport.h"

#include "nodes/Terminal.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <string>

using namespace ViewTest;

namespace {

// Two nodes side by side, A's output linkable to B's input; the receiver of wire signals
// does what the main window's command does on its first redo.
class ViewMouse : public ::testing::Test
{
protected:
    // A sits at (20,20) and B at (320,20). Each wire signal logs "make" or "break" before anything
    // else. While receive is true it also adds the wire to the view or disconnects it, so a test
    // sees both the signal order and its effect on the model. Every objectGraphChanged logs
    // "changed".
    void SetUp() override
    {
        a = h.add(ColourInOut, QStringLiteral("A"), QPointF(20, 20));
        b = h.add(ColourInOut, QStringLiteral("B"), QPointF(320, 20));
        QObject::connect(&h.view, &KelNGNodeGraphView::nodeConnectionChangedInGraphView,
                         [this](KelNGNodeGraphView* view, KelNGNodeConnection* wire, bool made) {
                             log << (made ? "make" : "break");
                             if (!receive)
                                 return;
                             if (made)
                                 view->addConnection(wire);
                             else
                                 wire->disconnect();
                         });
        QObject::connect(&h.view, &KelNGNodeGraphView::objectGraphChanged, [this] { log << "changed"; });
    }
    // A's output is its terminal 1, B's input its terminal 0; the wire tests below check that
    // pairing.
    bool linked() const { return a->terminal(1)->isConnectedTo(b->terminal(0)); }

    ViewHarness h;
    ProbeNode* a = nullptr;
    ProbeNode* b = nullptr;
    QStringList log;
    bool receive = true;
};

} // namespace

// Both drag directions must end in the same single wire whose source is A's output. The log must
// hold exactly one "make" then "changed", and both highlights must be cleared on release.
TEST_F(ViewMouse, WireToACompatibleTerminalIsMadeOnceFromTheOutputEnd)
{
    h.view.setObject(&h.graph);
    // From the output to the input, and turned around when dragged from the input.
    for (bool fromOutput : {true, false}) {
        const QPoint start = fromOutput ? h.atTerminal(a, 0, true) : h.atTerminal(b, 0, false);
        const QPoint end = fromOutput ? h.atTerminal(b, 0, false) : h.atTerminal(a, 0, true);
        log.clear();
        h.press(start);
        h.drag(end);
        // During the drag the terminal under the mouse at the far end is the highlighted one.
        EXPECT_EQ(h.item(fromOutput ? b : a)->highlightedTerminal(), fromOutput ? b->terminal(0) : a->terminal(1));
        h.release(end);
        EXPECT_EQ(log, (QStringList{"make", "changed"}));
        EXPECT_TRUE(linked());
        ASSERT_EQ(h.view.connections().size(), 1);
        KelNGNodeConnection* wire = h.view.connections().first();
        EXPECT_EQ(wire->sourceTerminal(), a->terminal(1));
        EXPECT_EQ(wire->lineItem()->connectingLine().begin().x(), 20 + 148 + 4);
        EXPECT_EQ(h.item(a)->highlightedTerminal(), nullptr);
        EXPECT_EQ(h.item(b)->highlightedTerminal(), nullptr);
        // Unlinking and rebuilding the items lets the second pass start from no link and no wire.
        a->disconnect(b);
        h.view.updateGraph();
    }
}

// The last move the view saw lay elsewhere (moves merged while the window was busy, or the
// items rebuilt after it): the press on a terminal still starts a wire, and one on a body a drag.
TEST_F(ViewMouse, PressDecidesByWhatLiesUnderItNotByTheLastMoveSeen)
{
    h.view.setObject(&h.graph);
    const QPoint body = h.at(a, QPointF(70, 8));
    for (bool rebuilt : {false, true}) {
        SCOPED_TRACE(rebuilt ? "items rebuilt after the move" : "moves merged");
        log.clear();
        h.hover(rebuilt ? h.atTerminal(a, 0, true) : body);
        if (rebuilt)
            h.view.updateGraph();
        const QPoint start = h.atTerminal(a, 0, true);
        const QPoint end = h.atTerminal(b, 0, false);
        // The press is sent alone, so the last move the view saw is still the hovered point, not
        // the press point.
        h.send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        h.drag(end);
        h.release(end);
        EXPECT_EQ(log, (QStringList{"make", "changed"}));
        EXPECT_TRUE(linked());
        // An unchanged stored place shows that the press started a wire and did not carry A.
        EXPECT_EQ(storedPlace(a), QPointF(20, 20)) << "the node was carried instead";
        a->disconnect(b);
        h.view.updateGraph();
    }
    // A press on the body after a move over a terminal carries the node.
    h.hover(h.atTerminal(a, 0, true));
    h.send(QEvent::MouseButtonPress, body, Qt::LeftButton, Qt::LeftButton);
    h.drag(body + QPoint(0, 40));
    h.release(body + QPoint(0, 40));
    EXPECT_FALSE(linked());
    EXPECT_EQ(h.view.connections().size(), 0);
    // The body press carried A 40 pixels down: (20,20) became (20,60).
    EXPECT_EQ(KelNGNode::itemOf(a)->pixmapItem()->pos(), QPointF(20, 60));
}

TEST_F(ViewMouse, WireReleasedAnywhereElseIsDiscardedWithAGraphChange)
{
    // C's one input is the terminal A's output cannot link to; it is the incompatible case.
    ProbeNode* channel = h.add({{"mask", 2, 0}}, QStringLiteral("C"), QPointF(20, 300));
    h.view.setObject(&h.graph);
    struct Case { const char* name; QPoint target; };
    const QList<Case> cases = {
        {"empty space", QPoint(700, 500)},
        {"same node", h.atTerminal(a, 0, false)},
        {"incompatible terminal", h.atTerminal(channel, 0, false)},
    };
    // Each release point must give "changed" alone, without "make", and leave no wire, no link and
    // no highlight.
    for (Case const& c : cases) {
        log.clear();
        h.press(h.atTerminal(a, 0, true));
        h.drag(c.target);
        EXPECT_EQ(h.item(channel)->highlightedTerminal(), nullptr) << c.name;
        h.release(c.target);
        EXPECT_EQ(log, QStringList{"changed"}) << c.name;
        EXPECT_TRUE(h.view.connections().isEmpty()) << c.name;
        EXPECT_FALSE(linked()) << c.name;
        EXPECT_EQ(h.item(a)->highlightedTerminal(), nullptr) << c.name;
        // Only the view's wire items remain: the node pictures.
        EXPECT_EQ(h.view.graphScene()->items().size(), 3) << c.name;
    }
}

// A press on a linked input breaks the link at once, before any move: "break" is logged, and the
// model and the view both lose the wire.
TEST_F(ViewMouse, PressOnALinkedInputPicksTheWireUpAtOnce)
{
    ASSERT_EQ(a->connect(QStringLiteral("out"), b, QStringLiteral("in")), 0);
    h.view.setObject(&h.graph);
    KelNGNodeConnection* wire = h.view.connections().value(0);
    h.press(h.atTerminal(b, 0, false));
    EXPECT_EQ(log, QStringList{"break"});
    EXPECT_FALSE(linked());
    EXPECT_TRUE(h.view.connections().isEmpty());
    // The loose end starts where the wire was; moving away lets it follow the mouse.
    h.drag(QPoint(600, 400));
    // The wire object lives on as a loose end whose far end follows the mouse in scene
    // coordinates.
    EXPECT_EQ(wire->lineItem()->connectingLine().end(), h.view.mapToScene(QPoint(600, 400)));
    h.release(QPoint(600, 400));
    // The discarded loose end still reports a graph change on release.
    EXPECT_EQ(log, (QStringList{"break", "changed"}));
    EXPECT_FALSE(linked());
    EXPECT_EQ(h.item(b)->highlightedTerminal(), nullptr);

    // Picked up and dropped back on the same input: linked again.
    ASSERT_EQ(a->connect(QStringLiteral("out"), b, QStringLiteral("in")), 0);
    // The link was made in the model, so the items must be rebuilt before the view draws its wire.
    h.view.updateGraph();
    h.press(h.atTerminal(b, 0, false));
    h.drag(QPoint(600, 400));
    h.drag(h.atTerminal(b, 0, false));
    h.release(h.atTerminal(b, 0, false));
    EXPECT_TRUE(linked());
    EXPECT_EQ(h.view.connections().size(), 1);
}

// The toggle starts expanded. The first press and release, one pixel apart, leave it so. The exact
// click collapses it. The wire's end then moves to the terminal's new rect, at B's top 20 plus the
// picture height minus 16.
TEST_F(ViewMouse, ClickFlipsAToggleAndMovesItsWires)
{
    ASSERT_EQ(a->connect(QStringLiteral("out"), b, QStringLiteral("in")), 0);
    h.view.setObject(&h.graph);
    KelNGNodeConnection* wire = h.view.connections().value(0);
    const QPoint toggle = h.at(b, QPointF(140, 10));
    // Moving by one pixel between press and release is no click.
    h.press(toggle);
    h.release(toggle + QPoint(1, 0));
    EXPECT_TRUE(h.item(b)->terminalsExpanded());
    h.press(toggle);
    h.release(toggle);
    EXPECT_FALSE(h.item(b)->terminalsExpanded());
    EXPECT_EQ(wire->destinationRect(), h.item(b)->rectForTerminal(b->terminal(0)));
    EXPECT_EQ(wire->destinationRect().y(), 20 + h.item(b)->pixmapHeight() - 16);
}

// A click sends no nodePositionsChanged. A drag stops at the scene's left and top edges. Release
// sends one signal with the view as its first argument and stores the place.
TEST_F(ViewMouse, DraggedNodeStopsAtTheEdgesAndDragsAndReorderingStoreThePlaces)
{
    ASSERT_EQ(a->connect(QStringLiteral("out"), b, QStringLiteral("in")), 0);
    h.view.setObject(&h.graph);
    QSignalSpy moved(&h.view, &KelNGNodeGraphView::nodePositionsChanged);
    KelNGNodeConnection* wire = h.view.connections().value(0);
    const QPoint body = h.at(b, QPointF(60, 10));
    h.press(body);
    h.release(body);
    EXPECT_EQ(moved.count(), 0) << "a click moves nothing";
    h.press(body);
    h.drag(body + QPoint(-1000, 30));
    // x stops at 0 instead of 320-1000, and y is 20+30 = 50.
    EXPECT_EQ(h.item(b)->pixmapItem()->pos(), QPointF(0, 50));
    EXPECT_EQ(wire->destinationRect().topLeft(), QPointF(6, 76));
    h.drag(body + QPoint(-100, -1000));
    // x is 320-100 = 220, and y stops at 0 instead of going below it.
    EXPECT_EQ(h.item(b)->pixmapItem()->pos(), QPointF(220, 0));
    h.release(body + QPoint(-100, -1000));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.first().at(0).value<KelNGNodeGraphView*>(), &h.view);
    EXPECT_EQ(storedPlace(b), QPointF(220, 0));

    // "Reorder Nodes" stores and reports; the layout of a rebuild does not report.
    h.view.action(QStringLiteral("reorder"))->trigger();
    ASSERT_EQ(moved.count(), 2);
    EXPECT_EQ(storedPlace(b).x(), 20.0 + 194);
    // Taking away A's stored x makes the rebuild lay A out anew; the count staying at 2 shows that
    // this layout is not reported.
    a->paramContainer()->auxData().remove(QStringLiteral("posX"));
    h.view.updateGraph();
    EXPECT_EQ(moved.count(), 2);
}

// A group placed at (20,300) takes the drop of a node. A plain node does not, and a wire released
// over the group's body moves nothing.
TEST_F(ViewMouse, NodeDroppedOntoAGroupAsksToMoveIntoIt)
{
    KelVyxNodes::VyxNodeGraph* group = h.graph.addSubGraph(-1);
    place(group, QPointF(20, 300));
    h.view.setObject(&h.graph);
    QList<QPair<KelNodes::Node*, KelNodes::Node*>> dropped;
    QObject::connect(&h.view, &KelNGNodeGraphView::nodeDragAndDrop,
                     [&](KelNGNodeGraphView*, KelNodes::Node* node, KelNodes::Node* into) {
                         dropped.append(qMakePair(node, into));
                     });
    // Onto a plain node: nothing.
    QPoint body = h.at(a, QPointF(60, 10));
    h.press(body);
    // The same point is sent twice so the carried node lies under the mouse before the release, as
    // in the group case below.
    h.drag(h.at(b, QPointF(60, 30)));
    h.drag(h.at(b, QPointF(60, 30)));
    h.release(h.at(b, QPointF(60, 30)));
    EXPECT_EQ(dropped.count(), 0);
    // Onto the group.
    body = h.at(a, QPointF(60, 10));
    h.press(body);
    // The node follows the mouse and lies under it at the next move.
    h.drag(h.at(group, QPointF(70, 10)));
    h.drag(h.at(group, QPointF(70, 10)));
    h.release(h.at(group, QPointF(70, 10)));
    // Exactly one drop is asked for, naming the carried node and the group.
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.first().first, static_cast<KelNodes::Node*>(a));
    EXPECT_EQ(dropped.first().second, static_cast<KelNodes::Node*>(group));
    // A wire released over the group's body moves nothing.
    h.press(h.atTerminal(b, 0, true));
    h.drag(h.at(group, QPointF(70, 10)));
    h.release(h.at(group, QPointF(70, 10)));
    EXPECT_EQ(dropped.count(), 1);
}

// The carried group must land on whichever neighbour the mouse is released over, whether the drag
// is one jump or many small moves.
TEST_F(ViewMouse, TheGroupCarriedGoesIntoTheGroupDroppedOnWhateverTheSizeOfTheMoves)
{
    // Three groups in a row; the middle one is carried onto the one listed before it or after it.
    KelVyxNodes::VyxNodeGraph* earlier = h.graph.addSubGraph(-1);
    KelVyxNodes::VyxNodeGraph* carried = h.graph.addSubGraph(-1);
    KelVyxNodes::VyxNodeGraph* later = h.graph.addSubGraph(-1);
    const QPointF home(260, 300);
    place(earlier, QPointF(20, 300));
    place(carried, home);
    place(later, QPointF(500, 300));
    h.view.setObject(&h.graph);
    QList<QPair<KelNodes::Node*, KelNodes::Node*>> dropped;
    QObject::connect(&h.view, &KelNGNodeGraphView::nodeDragAndDrop,
                     [&](KelNGNodeGraphView*, KelNodes::Node* node, KelNodes::Node* into) {
                         dropped.append(qMakePair(node, into));
                     });
    for (bool oneLongMove : {true, false}) {
        for (KelNodes::Node* onto : {static_cast<KelNodes::Node*>(earlier), static_cast<KelNodes::Node*>(later)}) {
            SCOPED_TRACE(std::string(oneLongMove ? "one long move" : "many small moves")
                         + (onto == earlier ? " onto the earlier group" : " onto the later group"));
            // The carried item goes back home before each case, so every case starts from the same
            // place.
            h.item(carried)->pixmapItem()->setPos(home);
            dropped.clear();
            const QPoint from = h.at(carried, QPointF(70, 10));
            const QPoint to = h.at(onto, QPointF(70, 10));
            h.press(from);
            // A fast hand, or moves merged while the window was busy: the pointer is over the
            // other group before the carried one has followed it.
            const int steps = oneLongMove ? 1 : (to - from).manhattanLength() / 4;
            for (int step = 1; step <= steps; ++step)
                h.drag(from + (to - from) * step / steps);
            h.release(to);
            ASSERT_EQ(dropped.count(), 1);
            EXPECT_EQ(dropped.first().first, static_cast<KelNodes::Node*>(carried));
            EXPECT_EQ(dropped.first().second, onto);
            // After the drop the hovered node is still the carried group's item.
            EXPECT_EQ(h.view.hoverNode(), h.item(carried));
        }
    }
}

TEST_F(ViewMouse, ContextMenuPerCase)
{
    // Node S is the one whose Delete entry must come out disabled below.
    ProbeNode* fixed = h.add(ColourInOut, QStringLiteral("S"), QPointF(20, 300), false, true);
    ASSERT_EQ(a->connect(QStringLiteral("out"), b, QStringLiteral("in")), 0);
    // Writes separators as "-" and disabled actions with " (off)", then deletes the menu, since
    // each call here takes ownership of the menu it is given.
    auto entries = [](QMenu* menu) {
        QStringList list;
        for (QAction* action : menu->actions()) {
            list << (action->isSeparator() ? QStringLiteral("-")
                                           : action->text() + (action->isEnabled() ? "" : " (off)"));
        }
        delete menu;
        return list;
    };
    const QStringList onNode = {"-", "Reorder Nodes", "-", "Delete"};
    struct Case { const char* name; int kind; bool graph; QStringList empty; };
    // Menus over empty space depend on the view kind and on whether a graph is shown.
    for (Case c : {Case{"kind 0 without graph", 0, false, {"-", "Reorder Nodes"}},
                   Case{"kind 1 without graph", 1, false, {}},
                   Case{"kind 2 without graph", 2, false, {}},
                   Case{"kind 1 with graph", 1, true, {"-", "Reorder Nodes"}}}) {
        h.view.viewKind = c.kind;
        h.view.setObject(c.graph ? &h.graph : nullptr);
        EXPECT_EQ(entries(h.view.createContextMenu(QPoint(780, 580))), c.empty) << c.name;
    }
    h.view.viewKind = 1;
    h.view.setObject(&h.graph);
    EXPECT_EQ(entries(h.view.createContextMenu(h.at(a, QPointF(60, 10)))), onNode);
    // A menu opened on a node selects that node.
    EXPECT_EQ(h.view.selectedNode(), h.item(a));
    EXPECT_EQ(entries(h.view.createContextMenu(h.at(fixed, QPointF(60, 10)))),
              (QStringList{"-", "Reorder Nodes", "-", "Delete (off)"}));
    // On a linked terminal: Break Connections alone, the selection stays.
    h.hover(h.atTerminal(b, 0, false));
    EXPECT_EQ(entries(h.view.createContextMenu(h.atTerminal(b, 0, false))),
              QStringList{"Break Connections"});
    // The selection stays with S, which the menu before this one selected.
    EXPECT_EQ(h.view.selectedNode(), h.item(fixed));
    // A real right press runs the menu and leaves the view usable.
    h.press(h.at(a, QPointF(60, 10)), Qt::RightButton);
    EXPECT_EQ(h.view.selectedNode(), h.item(a));
}

TEST_F(ViewMouse, BreakConnectionsSignalsEachWireAndAGraphChange)
{
    // One output on F feeds both B and C, so one Break Connections has two wires to break.
    ProbeNode* fan = h.add({{"out", 0, 5}}, QStringLiteral("F"), QPointF(20, 300));
    ProbeNode* c = h.add(ColourInOut, QStringLiteral("C"), QPointF(620, 20));
    ASSERT_EQ(fan->connect(QStringLiteral("out"), b, QStringLiteral("in")), 0);
    ASSERT_EQ(fan->connect(QStringLiteral("out"), c, QStringLiteral("in")), 0);
    h.view.setObject(&h.graph);
    ASSERT_EQ(h.view.connections().size(), 2);
    h.hover(h.atTerminal(fan, 0, true));
    // The menu is built only so the action aims at the hovered terminal; it is freed at once.
    delete h.view.createContextMenu(h.atTerminal(fan, 0, true));
    h.view.action(QStringLiteral("breakConnections"))->trigger();
    // One "break" per wire, then a single "changed" for all of them.
    EXPECT_EQ(log, (QStringList{"break", "break", "changed"}));
    EXPECT_TRUE(h.view.connections().isEmpty());
    EXPECT_EQ(fan->terminal(0)->numConnections(), 0);
    EXPECT_EQ(h.view.hoverTerminal(), nullptr);

    // A link the view draws no wire for is skipped without a signal.
    log.clear();
    // The link is made in the model without rebuilding the items, so the view has no wire for it.
    ASSERT_EQ(fan->connect(QStringLiteral("out"), b, QStringLiteral("in")), 0);
    h.hover(h.atTerminal(fan, 0, true));
    delete h.view.createContextMenu(h.atTerminal(fan, 0, true));
    h.view.action(QStringLiteral("breakConnections"))->trigger();
    EXPECT_TRUE(log.isEmpty());
}

// Deletion is only asked for, through signals: a static node is never asked for. For A the delete
// signal comes before the selection is cleared. With nothing selected the action does nothing.
TEST_F(ViewMouse, DeleteKeysAndTheDeleteAction)
{
    ProbeNode* fixed = h.add(ColourInOut, QStringLiteral("S"), QPointF(20, 300), false, true);
    h.view.setObject(&h.graph);
    QStringList order;
    QObject::connect(&h.view, &KelNGNodeGraphView::deleteNodeFromGraphView,
                     [&](KelNGNodeGraphView*, KelNodes::Node* node) { order << "delete " + node->name(); });
    QObject::connect(&h.view, &KelNGNodeGraphView::selectedNodeChanged,
                     [&](KelNGNode* node) { order << (node ? "select" : "select none"); });
    h.view.setSelectedNode(h.item(fixed));
    order.clear();
    QTest::keyClick(&h.view, Qt::Key_Backspace);
    EXPECT_TRUE(order.isEmpty()) << "a static node is not deleted";
    h.view.setSelectedNode(h.item(a));
    order.clear();
    QTest::keyClick(&h.view, Qt::Key_Delete);
    EXPECT_EQ(order, (QStringList{"delete A", "select none"}));
    EXPECT_EQ(h.view.selectedNode(), nullptr);
    // The node stays in the graph until a receiver of the signal removes it.
    EXPECT_EQ(a->parentGraph(), &h.graph) << "the view deletes no node itself";
    order.clear();
    h.view.action(QStringLiteral("delete"))->trigger();
    EXPECT_TRUE(order.isEmpty());
}

TEST_F(ViewMouse, ItemsDeletedDuringAWireDragAreLetGo)
{
    h.view.setObject(&h.graph);
    // In the first pass the target's item is deleted mid-drag, in the second the source's.
    for (bool deleteTarget : {true, false}) {
        ProbeNode* from = deleteTarget ? a : b;
        ProbeNode* to = deleteTarget ? b : a;
        // The rebuild restores the item the previous pass deleted.
        h.view.updateGraph();
        h.press(h.atTerminal(from, 0, deleteTarget));
        h.drag(h.atTerminal(to, 0, !deleteTarget));
        const QPoint end = h.atTerminal(to, 0, !deleteTarget);
        // The core deletes a node's item when the node leaves its graph.
        delete h.item(deleteTarget ? to : from);
        h.drag(end);
        h.release(end);
        EXPECT_FALSE(linked());
        // The drag is let go without a link, but still ends with a graph change.
        EXPECT_TRUE(log.endsWith("changed"));
        EXPECT_TRUE(h.view.connections().isEmpty());
    }
}
