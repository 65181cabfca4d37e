/*
 * Drives the main window as a user would, for the window tests built on MainWindowFixture.
 * Builders put ready-made effects into the root graph. Helpers then act through the window:
 * clicking rows and nodes, dragging wires and nodes with synthesized mouse events, moving keys on
 * the timeline ruler, and triggering Undo, Redo, New and Close with the boxes answered. Most of
 * them end with settle(). SetUp runs prepareWindow, which caches the timeline and its frame field;
 * startWithStoreTemplates and restart rebuild the window and run it again. finishRenders waits
 * until rendering is at rest, and projectState and the project readers rely on that. TearDown
 * deletes the template store files that were not in the snapshot taken by startWithStoreTemplates.
 */
#include "WindowUser.h"

#include "GraphLinks.h"

#include "app/TemplateStoreTestSupport.h"

#include "ui_MainWindow.h"
#include "ui_ObjectEditor.h"
#include "ui_ProjectBrowser.h"

#include "app/KelNGObject.h"
#include "app/Renderer.h"
#include "app/StoragePaths.h"
#include "app/TwCore.h"
#include "app/TwNodeGraphIOCallbacks.h"
#include "effects/NodeFilteredImage.h"
#include "effects/NodeOriginalImage.h"
#include "effects/VyxNodeGraph.h"
#include "mainwindow/TwMainWindow.h"
#include "mainwindow/TwObjectEditor.h"
#include "mainwindow/TwProjectBrowser.h"
#include "nodes/Node.h"
#include "nodes/NodeDescriptor.h"
#include "nodes/NodeGraph.h"
#include "nodes/Terminal.h"
#include "nodeui/KelNGNode.h"
#include "nodeui/KelNGNodeGraphView.h"
#include "nodeui/KelParamAtom.h"
#include "nodeui/KelParamCrucial.h"
#include "nodeui/KelTimeline.h"
#include "nodeui/KelTimelineWidget.h"
#include "nodeui/NodeDockTabWidget.h"
#include "params/NumGroupParameter.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QUuid>
#include <QDomDocument>
#include <QGraphicsPixmapItem>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QLineF>

#include <algorithm>
#include <cmath>
#include <memory>

namespace MainWindowTest {

using Ints = KelUtils::NumGroupParameter<int>;

void WindowUser::SetUp()
{
    MainWindowFixture::SetUp();
    // A fatal assertion inside prepareWindow only returns from prepareWindow. Wrapped here, it
    // ends SetUp too, and gtest then skips the test body.
    ASSERT_NO_FATAL_FAILURE(prepareWindow());
}

void WindowUser::TearDown()
{
    MainWindowFixture::TearDown();
    // The store outlives the test: the next one starts with the templates there were before
    // (none of this test's files, nor of the templates it made).
    for (auto it = m_storeBefore.cbegin(); it != m_storeBefore.cend(); ++it) {
        // Only folders in the snapshot are touched: with no call to startWithStoreTemplates the
        // map is empty and nothing is removed. Files listed in the snapshot stay, and every other
        // file in those folders goes.
        QDir const folder(it.key());
        for (QString const& name : folder.entryList(QDir::Files)) {
            if (!it.value().contains(name))
                QFile::remove(folder.filePath(name));
        }
    }
}

void WindowUser::prepareWindow()
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    // The ruler in the place the image browser shares with it.
    window->form()->actionToggleBrowser->setChecked(false);
    settle();
    timeline = window->timeline();
    // shownFrame reads this spin box. A timeline without a child of that object name fails the
    // setup here, not at first use.
    frameField = timeline->findChild<QSpinBox*>(QStringLiteral("currentFrameSB"));
    ASSERT_NE(frameField, nullptr);
}

KelNGObject* WindowUser::addKeyedHsvEffect(QString const& name)
{
    // Each builder cancels the render before it touches the root graph, and settles only after
    // addObjectFromNodeGraph has made the object.
    core()->cancelRender();
    KelVyxNodes::VyxNodeGraph* graph = core()->rootGraph()->addSubGraph(-1);
    graph->setName(name);
    graph->setUp(core()->sourceImage(), nullptr, nullptr, false);
    KelNodes::Node* node = graph->addNode(QStringLiteral("operator.hsv"), -1);
    EXPECT_NE(node, nullptr);
    // A missing node was already recorded by the EXPECT above; the caller gets null and no object
    // is made.
    if (!node)
        return nullptr;
    graph->sourceNode()->connect(QStringLiteral("rgb"), node, QStringLiteral("rgb"));
    node->connect(QStringLiteral("out rgb"), graph->destinationNode(), QStringLiteral("rgb"));
    KelUtils::IParameterContainer* container = node->paramContainer();
    auto* hue = dynamic_cast<Ints*>(container->getParamByName(QStringLiteral("Hue")));
    EXPECT_NE(hue, nullptr);
    // Two keys on Hue: 250 at frame 0 and 120 at frame 30. For each, the container is first moved
    // to that frame, then the value is set and keyed there.
    for (auto [frame, value] : {std::pair{0, 250}, std::pair{30, 120}}) {
        container->setCurrentFrame(frame);
        hue->setValue(value);
        container->setKeyframeAt(frame);
    }
    // The graph's own container is put back at frame 0, the first key, before the object is made
    // from it.
    graph->paramContainer()->setCurrentFrame(0);
    KelNGObject* object = core()->addObjectFromNodeGraph(graph);
    settle();
    return object;
}

KelNGObject* WindowUser::addConstEffect(QString const& name)
{
    core()->cancelRender();
    KelVyxNodes::VyxNodeGraph* graph = core()->rootGraph()->addSubGraph(-1);
    graph->setName(name);
    graph->setUp(core()->sourceImage(), nullptr, nullptr, false);
    KelNodes::Node* node = graph->addNode(QStringLiteral("generator.const"), -1);
    EXPECT_NE(node, nullptr);
    // Unconnected: its panel edits the single value.
    KelNGObject* object = core()->addObjectFromNodeGraph(graph);
    settle();
    return object;
}

KelNGObject* WindowUser::addNestEffect(QString const& name)
{
    core()->cancelRender();
    KelVyxNodes::VyxNodeGraph* nest = core()->rootGraph()->addSubGraph(-1);
    nest->setName(name);
    nest->setUp(core()->sourceImage(), nullptr, nullptr, false);
    // The input is emptied before it is linked, so it ends with this one link, and connect must
    // return 0. addNarrowingEffect uses the same helper.
    auto link = [](KelNodes::Node* from, char const* out, KelNodes::Node* to, char const* in) {
        to->getTerminal(QLatin1String(in))->disconnectAll();
        EXPECT_EQ(from->connect(QLatin1String(out), to, QLatin1String(in)), 0) << out << " -> " << in;
    };
    auto inversion = [&](KelNodes::NodeGraph* graph) {
        KelNodes::Node* node = graph->addNode(QStringLiteral("operator.inversion"), -1);
        EXPECT_NE(node, nullptr);
        return node;
    };
    // An effect is a subgraph of the nest holding one inversion between its own source and
    // destination. The subgraph also stands as a node in the nest, with rgbIn and rgbOut as
    // terminals.
    auto effect = [&](QString const& effectName) {
        KelVyxNodes::VyxNodeGraph* inner = nest->addSubGraph(-1);
        inner->setName(effectName);
        inner->setUp(core()->sourceImage(), nullptr, nullptr, false);
        KelNodes::Node* node = inversion(inner);
        link(inner->sourceNode(), "rgb", node, "inRgb");
        link(node, "outRgb", inner->destinationNode(), "rgb");
        return inner;
    };
    KelVyxNodes::VyxNodeGraph* inner = effect(QStringLiteral("Inner"));
    KelNodes::Node* reader = inversion(nest);
    KelNodes::Node* first = inversion(nest);
    KelNodes::Node* second = inversion(nest);
    KelVyxNodes::VyxNodeGraph* later = effect(QStringLiteral("Later"));
    KelNodes::Node* max = nest->addNode(QStringLiteral("operator.Maths.max"), -1);
    if (!reader || !first || !second || !max)
        return nullptr;
    // Inner and Later get their names from the effect helper; of the plain nodes, only Reader is
    // named. The undo tests find Inner and Later by name.
    reader->setName(QStringLiteral("Reader"));
    // The wiring: source → Inner → Reader → Max rgbIn1, and source → first → second → Later → Max
    // rgbIn2, then Max → destination. So both effects lie on separate paths into Max.
    link(nest->sourceNode(), "rgb", inner, "rgbIn");
    link(inner, "rgbOut", reader, "inRgb");
    link(nest->sourceNode(), "rgb", first, "inRgb");
    link(first, "outRgb", second, "inRgb");
    link(second, "outRgb", later, "rgbIn");
    link(reader, "outRgb", max, "rgbIn1");
    link(later, "rgbOut", max, "rgbIn2");
    link(max, "rgbOut", nest->destinationNode(), "rgb");
    KelNGObject* object = core()->addObjectFromNodeGraph(nest);
    settle();
    return object;
}

void WindowUser::showSplitEffect(QString const& name, QStringList const& types, SplitEffect& shown)
{
    // Reset first: a fatal assertion below returns at once, leaving `shown` holding only what was
    // made up to that point. Callers need ASSERT_NO_FATAL_FAILURE to stop there themselves.
    shown = SplitEffect();
    core()->cancelRender();
    KelVyxNodes::VyxNodeGraph* graph = core()->rootGraph()->addSubGraph(-1);
    ASSERT_NE(graph, nullptr);
    graph->setName(name);
    graph->setUp(core()->sourceImage(), nullptr, nullptr, false);
    shown.graph = graph;
    shown.split = graph->addNode(QStringLiteral("operator.split"), -1);
    ASSERT_NE(shown.split, nullptr);
    // One node per type id, in the given order, none of them linked; a type that makes no node
    // fails the call.
    for (QString const& type : types) {
        shown.nodes.append(graph->addNode(type, -1));
        ASSERT_NE(shown.nodes.constLast(), nullptr);
    }
    // The destination keeps no alpha input; the one link made below is rgb, source to split.
    graph->destinationNode()->getTerminal(QStringLiteral("alpha"))->disconnectAll();
    shown.object = core()->addObjectFromNodeGraph(graph);
    ASSERT_NE(shown.object, nullptr);
    settle();
    clickRow(shown.object);
    ASSERT_EQ(window->objectEditorGraphView()->graph(), static_cast<KelNodes::NodeGraph*>(graph));
    // The wire is drawn through the view, so the graph must already be the one shown: the click on
    // the row and the check above see to that.
    dragWire(atTerminal(graph->sourceNode(), QStringLiteral("rgb")), atTerminal(shown.split, QStringLiteral("rgb")));
    settle();
    ASSERT_TRUE(graph->sourceNode()->getTerminal(QStringLiteral("rgb"))->isConnectedTo(
        shown.split->getTerminal(QStringLiteral("rgb"))));
}

WindowUser::ProjectState WindowUser::projectState()
{
    // Links, kinds and picture are read only once no render is pending or running, so they all
    // come from the same settled project.
    finishRenders();
    const bool rendered = core()->renderer()->completedSucceeded();
    return {GraphLinks::text(core()->rootGraph()), GraphLinks::kindsText(core()->rootGraph()),
            rendered ? core()->resultImage()->convertToFormat(QImage::Format_ARGB32) : QImage()};
}

void WindowUser::expectProjectAs(ProjectState const& expected, char const* when)
{
    SCOPED_TRACE(when);
    const ProjectState now = projectState();
    EXPECT_EQ(now.links, expected.links);
    EXPECT_EQ(now.kinds, expected.kinds);
    // Rendering success is not compared on its own. Two failed renders give two null QImages,
    // which compare equal, so a project that fails before and after still matches.
    EXPECT_TRUE(now.picture == expected.picture) << "the picture differs";
}

KelNGObject* WindowUser::addNarrowingEffect(QString const& name)
{
    core()->cancelRender();
    KelVyxNodes::VyxNodeGraph* effect = core()->rootGraph()->addSubGraph(-1);
    effect->setName(name);
    effect->setUp(core()->sourceImage(), nullptr, nullptr, false);
    // Layout: Grayscale out3d → Trigonometric in → Max rgbIn1, source → Max rgbIn2, Max →
    // destination, and source → first → second → Box. Box is an empty subgraph named "Box".
    KelNodes::Node* grey = effect->addNode(QStringLiteral("operator.grayscale"), -1);
    KelNodes::Node* curve = effect->addNode(QStringLiteral("operator.Maths.trigonometric"), -1);
    KelNodes::Node* max = effect->addNode(QStringLiteral("operator.Maths.max"), -1);
    KelNodes::Node* first = effect->addNode(QStringLiteral("operator.inversion"), -1);
    KelNodes::Node* second = effect->addNode(QStringLiteral("operator.inversion"), -1);
    KelVyxNodes::VyxNodeGraph* box = effect->addSubGraph(-1);
    if (!grey || !curve || !max || !first || !second || !box)
        return nullptr;
    box->setName(QStringLiteral("Box"));
    box->setUp(core()->sourceImage(), nullptr, nullptr, false);
    KelNodes::Node* source = effect->sourceNode();
    auto link = [](KelNodes::Node* from, char const* out, KelNodes::Node* to, char const* in) {
        to->getTerminal(QLatin1String(in))->disconnectAll();
        EXPECT_EQ(from->connect(QLatin1String(out), to, QLatin1String(in)), 0) << out << " -> " << in;
    };
    link(source, "rgb", grey, "rgb");
    link(grey, "out3d", curve, "in");
    link(curve, "out", max, "rgbIn1");
    link(source, "rgb", max, "rgbIn2");
    link(max, "rgbOut", effect->destinationNode(), "rgb");
    link(source, "rgb", first, "inRgb");
    link(first, "outRgb", second, "inRgb");
    link(second, "outRgb", box, "rgbIn");
    // Its eye closed: a render skips it until the user opens it.
    effect->paramContainer()->setIntParam(QStringLiteral("disable"), 1, 0);
    // The undo tests set "disable" back to 0 before they render this effect.
    KelNGObject* object = core()->addObjectFromNodeGraph(effect);
    settle();
    return object;
}

KelNGObject* WindowUser::objectNamed(QString const& name) const
{
    // The first object, in the core's list order, whose graph's displayName matches; objects
    // without a graph are passed over.
    for (KelNGObject* object : core()->objectList()) {
        if (object->graph() && object->graph()->displayName() == name)
            return object;
    }
    return nullptr;
}

KelNodes::Node* WindowUser::nodeOfType(KelNGObject* object, QString const& typeId)
{
    if (!object || !object->graph())
        return nullptr;
    // Only the nodes the object's graph returns from nodes() are searched. The first with the type
    // id wins, and a node without a descriptor is passed over.
    for (KelNodes::Node* node : object->graph()->nodes()) {
        if (node->descriptor() && node->descriptor()->typeId == typeId)
            return node;
    }
    return nullptr;
}

KelUtils::Parameter* WindowUser::parameterOf(KelNodes::Node* node, QString const& name)
{
    return node ? node->paramContainer()->getParamByName(name) : nullptr;
}

bool WindowUser::inGraphView() const
{
    return window->isNodeGraphViewMode();
}

void WindowUser::pressImageView()
{
    window->form()->actionImageView->trigger();
    settle();
}

void WindowUser::pressGraphView()
{
    window->form()->actionNodeGraphView->trigger();
    settle();
}

namespace {

void clickItem(QTreeWidget* rows, QTreeWidgetItem* row, int column)
{
    // These are fatal assertions in a void helper: a failure returns from clickItem only, and the
    // calling click still settles.
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(rows->isVisible());
    rows->scrollToItem(row);
    const QRect cell = rows->visualItemRect(row);
    // The click lands 10 pixels into the column and on the row's vertical centre. For example, a
    // column starting at x 120 and a row centred at y 45 give a click at 130,45.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(rows->columnViewportPosition(column) + 10, cell.center().y()));
}

} // namespace

void WindowUser::clickRow(KelNGObject* object)
{
    ASSERT_NE(object, nullptr);
    // The row is the object's item in the object editor's tree in graph view, and in the project
    // browser's tree otherwise. Both clicks fall in column 1, while template rows take column 0.
    if (inGraphView())
        clickItem(window->objectEditor()->form()->treeWidget, object->objectEditorItem, 1);
    else
        clickItem(window->projectBrowser()->form()->treeWidget, object->projectBrowserItem, 1);
    settle();
}

void WindowUser::clickTemplateRow(KelNGObject* templateObject)
{
    ASSERT_NE(templateObject, nullptr);
    clickItem(window->objectEditor()->form()->templatesTreeWidget, templateObject->templateTreeItem, 0);
    settle();
}

void WindowUser::clickNode(KelNodes::Node* node)
{
    KelNGNodeGraphView* view = window->objectEditorGraphView();
    KelNGNode* item = KelNGNode::itemOf(node);
    ASSERT_TRUE(item && item->pixmapItem());
    ASSERT_EQ(item->pixmapItem()->scene(), view->scene());
    // The scroll comes before the mapping, so `at` is the pixmap's centre in viewport coordinates
    // as shown after scrolling.
    view->ensureVisible(item->pixmapItem());
    const QPoint at = view->mapFromScene(item->pixmapItem()->sceneBoundingRect().center());
    // The press takes what the last move passed over, so the pointer first moves onto the node.
    hoverOver(at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    settle();
}

void WindowUser::hoverOver(QPoint at)
{
    // The view follows the pointer: what it last passed over is what a press takes.
    QWidget* viewport = window->objectEditorGraphView()->viewport();
    // The event is sent, not posted, so the view has seen it before this returns; no settle is
    // needed.
    QMouseEvent hover(QEvent::MouseMove, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &hover);
}

bool WindowUser::dragNodeOnto(KelNodes::Node* node, KelNodes::Node* effect, Carry carry)
{
    KelNGNodeGraphView* view = window->objectEditorGraphView();
    KelNGNode* item = KelNGNode::itemOf(node);
    KelNGNode* onto = KelNGNode::itemOf(effect);
    // Nothing has been pressed yet, so a false here leaves the view unchanged.
    if (!item || !onto || !item->pixmapItem() || !onto->pixmapItem() || item->pixmapItem()->scene() != view->scene() ||
        onto->pixmapItem()->scene() != view->scene())
        return false;
    view->ensureVisible(onto->pixmapItem());
    view->ensureVisible(item->pixmapItem());
    // A node's grab point is 60,10 in its pixmap's own coordinates, mapped to the viewport.
    auto title = [view](KelNGNode* each) { return view->mapFromScene(each->pixmapItem()->mapToScene(QPointF(60, 10))); };
    // view->items lists items from the top of the stacking order down, so this gives the node
    // drawn topmost at the point.
    auto topAt = [view](QPoint at) -> KelNGNode* {
        for (QGraphicsItem* under : view->items(at)) {
            if (KelNGNode* each = KelNGNode::fromSceneItem(under))
                return each;
        }
        return nullptr;
    };
    const QPoint from = title(item);
    const QPoint to = title(onto);
    QWidget* viewport = view->viewport();
    // Refused before any press when the two grab points coincide, either lies outside the
    // viewport, or another node covers either one.
    if (from == to || !viewport->rect().contains(from) || !viewport->rect().contains(to) || topAt(from) != item ||
        topAt(to) != onto)
        return false;
    hoverOver(from);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    // The press selects the carried node, and the node drawn selected before sinks to the others'
    // level: only now is it known what lies on top at the drop point, under the carried node.
    auto topBelowCarried = [view, item](QPoint at) -> KelNGNode* {
        for (QGraphicsItem* under : view->items(at)) {
            KelNGNode* each = KelNGNode::fromSceneItem(under);
            if (each && each != item)
                return each;
        }
        return nullptr;
    };
    // Something other than the effect lies on top at the drop point, so the node is let go where
    // it was taken, without a move, and the call reports false.
    if (topBelowCarried(to) != onto) {
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, from);
        settle();
        return false;
    }
    if (carry == Carry::InSmallMoves) {
        // The node follows the pointer and lies under it after every move.
        constexpr double kStep = 8.0;
        // One move per 8 pixels, rounded up. From 100,50 to 160,130 is 100 pixels, giving 13
        // moves, each at from + (to - from) * move / 13, and the last lands on `to` exactly.
        const int moves = std::max(1, int(std::ceil(QLineF(from, to).length() / kStep)));
        for (int move = 1; move <= moves; ++move)
            QTest::mouseMove(viewport, from + (to - from) * move / moves);
    } else {
        // At this move the node still lies where it was taken: under the pointer is the effect.
        QTest::mouseMove(viewport, to);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
    settle();
    return true;
}

QPoint WindowUser::atTerminal(KelNodes::Node* node, KelNodes::Terminal* terminal) const
{
    KelNGNode* item = KelNGNode::itemOf(node);
    EXPECT_TRUE(item && terminal) << "the view shows no such terminal";
    // QPoint(-1, -1) comes with a recorded failure when the node has no item, the terminal is
    // null, or the item has no pixmap.
    if (!item || !terminal || !item->pixmapItem())
        return QPoint(-1, -1);
    // Not scrolled into sight: a point outside the viewport still reaches the scene, and a
    // scroll would move the other end of a wire already worked out.
    return window->objectEditorGraphView()->mapFromScene(item->rectForTerminal(terminal).center());
}

QPoint WindowUser::atTerminal(KelNodes::Node* node, QString const& name) const
{
    // A null node gives a null terminal and so the failure and -1,-1 above.
    return atTerminal(node, node ? node->getTerminal(name) : nullptr);
}

void WindowUser::viewMouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) const
{
    QWidget* viewport = window->objectEditorGraphView()->viewport();
    // The event is sent straight to the viewport, in viewport coordinates, and is handled before
    // this returns.
    QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &event);
}

void WindowUser::dragWire(QPoint from, QPoint to) const
{
    // A move with no button comes first, since the view takes what the pointer last passed over.
    // The midpoint move means a move always falls between the press and the end. From 10,20 to
    // 110,60 passes 60,40. No checks are made and nothing settles; callers settle after.
    viewMouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    viewMouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    viewMouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    viewMouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    viewMouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

void WindowUser::clickShowProject()
{
    QTest::mouseClick(window->objectEditor()->form()->projectRadioButton, Qt::LeftButton);
    settle();
}

void WindowUser::clickShowTemplates()
{
    QTest::mouseClick(window->objectEditor()->form()->templatesRadioButton, Qt::LeftButton);
    settle();
}

void WindowUser::type(QAbstractSpinBox* editor, int value)
{
    // The number is typed as decimal text through typeValue, and the window settles after it.
    typeValue(editor, QString::number(value));
    settle();
}

QAbstractSpinBox* WindowUser::currentNodeEditor(KelNodes::Node* node, KelUtils::Parameter* parameter)
{
    KelNGNode* item = KelNGNode::itemOf(node);
    // Null when the node has no item or the editor it shows for the parameter is not a spin box.
    return item ? qobject_cast<QAbstractSpinBox*>(item->editorFor(parameter)) : nullptr;
}

QAbstractSpinBox* WindowUser::shownImportantEditor(KelUtils::Parameter* parameter) const
{
    // The panel depends on the mode: the node dock's panel in graph view, the project browser's
    // otherwise. The spin box is that of the first atom holding the parameter.
    KelParamCrucial* panel = inGraphView() ? window->nodeDock()->objectCrucialWidget()
                                           : window->projectBrowser()->crucialPanel();
    if (!panel)
        return nullptr;
    for (KelParamAtom* atom : panel->atoms()) {
        if (atom->parameter() == parameter)
            return qobject_cast<QAbstractSpinBox*>(atom->editorFor(0));
    }
    return nullptr;
}

void WindowUser::goTo(int frame)
{
    ASSERT_NO_FATAL_FAILURE(goToFrame(frame));
}

int WindowUser::shownFrame() const
{
    return frameField->value();
}

bool WindowUser::clickTimelineButton(const char* name)
{
    auto* button = timeline->findChild<QToolButton*>(QLatin1String(name));
    // False, with nothing clicked, when no tool button has that object name or it is disabled.
    if (!button || !button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    return true;
}

int WindowUser::rulerX(int frame) const
{
    KelTimelineWidget* ruler = timeline->ruler();
    // The x the ruler draws a frame at, truncated before adding 3. With the first visible frame 0
    // and 10 pixels per frame, frame 4 gives 40 + 7 = 47, then 50.
    return int((frame - ruler->firstVisibleFrame()) * ruler->pixelsPerFrame() + 7) + 3;
}

void WindowUser::moveOnRuler(int frame, Qt::MouseButtons buttons)
{
    KelTimelineWidget* ruler = timeline->ruler();
    const QPointF at(rulerX(frame), 5);
    QMouseEvent event(QEvent::MouseMove, at, ruler->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(ruler, &event);
}

bool WindowUser::dragKey(int from, int to)
{
    KelTimelineWidget* ruler = timeline->ruler();
    // The drag must start at or after the first visible frame and end at or before the last.
    if (!ruler->isVisible() || from < ruler->firstVisibleFrame() || to > ruler->lastVisibleFrame())
        return false;
    moveOnRuler(from, Qt::NoButton);
    // The hover must find a key at `from`; otherwise nothing is pressed.
    if (ruler->hoveredKey() != from)
        return false;
    QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(rulerX(from), 5));
    const int step = to > from ? 1 : -1;
    // One move per frame after `from`, up to and including `to`: 3 to 6 moves at 4, 5, 6, and 6 to
    // 3 at 5, 4, 3. When from equals to, step is -1 and the loop ends at once.
    for (int frame = from + step; frame != to + step; frame += step)
        moveOnRuler(frame, Qt::LeftButton);
    QTest::mouseRelease(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(rulerX(to), 5));
    // The button-free move at `to` ends the drag as the user's hover would.
    moveOnRuler(to, Qt::NoButton);
    settle();
    return true;
}

namespace {

// Delivers every event posted before the call (and what the event loop has due).
void deliverPostedEvents()
{
    bool reached = false;
    // The queued call is posted after every event already waiting, and posted events arrive in
    // order. Once it has run, all of them have been delivered.
    QMetaObject::invokeMethod(qApp, [&reached] { reached = true; }, Qt::QueuedConnection);
    for (int round = 0; round < 100 && !reached; ++round)
        QCoreApplication::processEvents();
    EXPECT_TRUE(reached) << "an event posted to the window was never delivered";
}

} // namespace

void WindowUser::finishRenders()
{
    // A render's end is posted from its thread and announced (previews drawn, the picture
    // shown) only when the event loop delivers it; that may start the next render or post more.
    // At rest: rounds in a row that began with no render pending and started none.
    constexpr int kRoundsAtRest = 3;
    constexpr int kMaxRounds = 2000;
    Renderer* renderer = core()->renderer();
    int atRest = 0;
    // Stops after three still rounds in a row, or gives up after 2000.
    for (int round = 0; round < kMaxRounds && atRest < kRoundsAtRest; ++round) {
        // A row setting's render starts on the window's timer: its timeout is the event waited
        // for, which comes.
        while (window->isSettingRenderDue())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const quint64 generation = renderer->generation();
        // Read before waiting: a render asked for before this point counts as movement in this
        // round.
        const bool pending = core()->isRenderPending() || window->isSettingRenderDue();
        // Once its thread has ended, a run's end is in the event queue.
        renderer->wait();
        deliverPostedEvents();
        // A round is still only if nothing was pending before or after and no render started in
        // it. A render ending that starts another raises the generation and resets the count to 0.
        const bool still = !pending && !core()->isRenderPending() && renderer->generation() == generation;
        atRest = still ? atRest + 1 : 0;
    }
    EXPECT_EQ(atRest, kRoundsAtRest) << "the window keeps rendering: it never came to rest";
}

QByteArray WindowUser::projectBytes() const
{
    // Read while no render reads the graph, without asking for one: a render the window missed
    // stays missed.
    core()->renderer()->wait();
    // The same store call as readBack's second pass, so the two byte arrays can be compared.
    KelNodes::NodeGraph* graph = core()->rootGraph();
    TwNodeGraphIOCallbacks callbacks(core(), false);
    TwNodeGraphIOCallbacks::Scope hooks(graph, &callbacks, true, false);
    std::unique_ptr<QDomDocument> document(graph->store(graph->nodes(), true, true, false));
    // Empty when store gives no document; indentation is 4 spaces.
    return document ? document->toByteArray(4) : QByteArray();
}

bool WindowUser::readApart(QByteArray const& project, KelVyxNodes::VyxNodeGraph& root) const
{
    QDomDocument document;
    // False only when the bytes are not an XML document; what load makes of it is not checked
    // here.
    if (!document.setContent(project))
        return false;
    TwNodeGraphIOCallbacks callbacks(core(), false);
    TwNodeGraphIOCallbacks::Scope hooks(&root, &callbacks, false, true);
    root.load(document.documentElement(), true, KelNodes::LoadAllConnections, nullptr, nullptr);
    return true;
}

QImage WindowUser::renderedApart(QByteArray const& project) const
{
    // A graph of its own, read from the saved project as Open reads it, rendered on this thread.
    KelVyxNodes::VyxNodeGraph root(nullptr);
    // An image is returned only if parsing, setUp (which must return 0) and filter (which must not
    // be negative) all succeed; any failure gives a null image.
    if (!readApart(project, root))
        return {};
    QImage const source = *core()->sourceImage();
    if (root.setUp(&source, nullptr, nullptr, false) != 0)
        return {};
    // The nodes are ordered for rendering before filter runs them.
    root.sortForRender();
    if (root.filter(nullptr) < 0)
        return {};
    return root.resultImage();
}

ProjectReadBack WindowUser::readBack(QByteArray const& project) const
{
    KelVyxNodes::VyxNodeGraph root(nullptr);
    if (!readApart(project, root))
        return {"the project is no document", false};
    TwNodeGraphIOCallbacks callbacks(core(), false);
    TwNodeGraphIOCallbacks::Scope hooks(&root, &callbacks, true, false);
    // The graph read back is stored again and compared with the bytes it was read from by
    // ProjectReadBack::of. A null document compares as empty bytes.
    std::unique_ptr<QDomDocument> again(root.store(root.nodes(), true, true, false));
    return ProjectReadBack::of(project, again ? again->toByteArray(4) : QByteArray());
}

void WindowUser::saveProjectAs(QString path)
{
    // The window's own save path, with no file dialog.
    ASSERT_TRUE(window->saveNodeGraph(core()->rootGraph(), path));
    settle();
}

void WindowUser::startWithStoreTemplates(QStringList const& names)
{
    // What the store held when the test first touched it comes back at its end.
    for (QString const& folder : {StoragePaths::objectTemplatesFolder(), StoragePaths::objectIconsFolder()}) {
        // Only the first call records a folder, so later calls in the same test keep the earliest
        // listing, and TearDown goes back to it.
        if (!m_storeBefore.contains(folder))
            m_storeBefore.insert(folder, QDir(folder).entryList(QDir::Files));
    }
    for (QString const& name : names) {
        // Each name gets a new uuid and its own file, so two templates of one name are two files.
        const QString uuid = QUuid::createUuid().toString();
        ASSERT_TRUE(StoreTest::writeFile(StoragePaths::objectTemplatePath(uuid),
                                         StoreTest::templateDocument({uuid, name})));
    }
    // The store reads its files when the window is made.
    discardProject();
    // The old window is discarded and destroyed before the new one is made, so the new window's
    // store reads the files just written.
    window.reset();
    window = std::make_unique<TwMainWindow>(nullptr);
    settle();
    ASSERT_NO_FATAL_FAILURE(prepareWindow());
}

void WindowUser::restart()
{
    // The close answers every question with Discard; a window that stays open fails the test here.
    ASSERT_TRUE(closeWindow());
    window.reset();
    window = std::make_unique<TwMainWindow>(nullptr);
    settle();
    ASSERT_NO_FATAL_FAILURE(prepareWindow());
}

void WindowUser::undoInWindow()
{
    // A fatal failure when the action is disabled returns before triggering it; undo in the undo
    // tests then stops its round.
    ASSERT_TRUE(window->undoAction()->isEnabled());
    window->undoAction()->trigger();
    settle();
}

void WindowUser::redoInWindow()
{
    ASSERT_TRUE(window->redoAction()->isEnabled());
    window->redoAction()->trigger();
    settle();
}

void WindowUser::discardingEveryEdit(std::function<void()> const& step)
{
    // The project's question and the templates' question: each answered Discard.
    QTimer answer;
    answer.setInterval(10);
    // A modal box runs its own event loop, so this 10 ms timer still fires while `step` is blocked
    // in it.
    QObject::connect(&answer, &QTimer::timeout, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Discard is pressed if the box has it, otherwise No, otherwise the box is closed with
        // Discard as its result.
        QAbstractButton* discard = box->button(QMessageBox::Discard);
        if (!discard)
            discard = box->button(QMessageBox::No);
        if (discard)
            discard->click();
        else
            box->done(QMessageBox::Discard);
    });
    answer.start();
    step();
    // The timer lives only for the step: a box shown later is left for the test.
    answer.stop();
    settle();
}

bool WindowUser::closeWindow()
{
    bool closed = false;
    // Whatever close() returns, reached with every question answered Discard.
    discardingEveryEdit([&] { closed = window->close(); });
    return closed;
}

} // namespace MainWindowTest
