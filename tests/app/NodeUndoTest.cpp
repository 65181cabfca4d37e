/*
 * Checks that node commands on the undo stack put the project back exactly. Deleting a node or an
 * inner effect, inserting a node and dragging one into another graph are each undone and redone.
 * After each step the tests look up the node again by its uid and check its parameters, aux data,
 * parent graph, owning object, links and render count. Each test builds its objects through the
 * fixture's helpers, pushes one command onto the core's undo stack, and compares the state after
 * undo and redo with a snapshot taken before the push. TextureNode extends the registered node
 * types so that a string parameter can carry a file's bytes through a deletion.
 */
#include "UndoTestSupport.h"

#include "GraphLinks.h"

#include "app/KelCmdAddNode.h"
#include "app/KelCmdDeleteNode.h"
#include "app/TwCmdDeleteObject.h"
#include "app/TwCmdNodeDragAndDrop.h"
#include "effects/NodeTypeRegistry.h"
#include "effects/VyxNode.h"
#include "nodes/NodeDescriptor.h"
#include "nodes/NodeParameterContainer.h"
#include "nodes/NodeGraphParameterContainer.h"
#include "params/ParameterList.h"
#include "params/StringParameter.h"

#include <QTemporaryDir>
#include <QFile>

using namespace UndoTest;

namespace {

// A node type with a file-name parameter, whose named file travels as embedded data.
class TextureNode : public KelVyxNodes::VyxNode
{
public:
    // The container is keyed by the shared descriptor's typeId. Its single "basic" list holds one
    // string parameter, "texture", bound to m_path, which is what setStringParam("texture") later
    // writes.
    explicit TextureNode(int id)
        : KelVyxNodes::VyxNode(id), m_container(m_descriptor.typeId, QString(), this)
    {
        m_container.paramLists().append(KelUtils::ParameterList{
            QStringLiteral("basic"), true,
            {new KelUtils::StringParameter(QStringLiteral("texture"), QStringLiteral("Texture"),
                                           &m_container, &m_path, true, 1)}});
    }

    // Shared by every TextureNode. Its create member lets a graph build the node from the typeId
    // "test.texture".
    static KelNodes::NodeDescriptor m_descriptor;
    static KelNodes::Node* create(int uid) { return new TextureNode(uid); }

    KelNodes::NodeDescriptor const* descriptor() const override { return &m_descriptor; }
    void* objectPtr() override { return this; }
    KelUtils::ParameterContainer* paramContainer() override { return &m_container; }
    KelUtils::ParameterContainer const* paramContainer() const override { return &m_container; }

private:
    KelNodes::NodeParameterContainer m_container;
    QString m_path;
};

KelNodes::NodeDescriptor TextureNode::m_descriptor{
    QStringLiteral("test.texture"), QUuid(QStringLiteral("6f3c1b52-8a57-4d43-9b1e-0c2d9e1f7a01")),
    QStringLiteral("Texture"), QString(), &TextureNode::create};

// Built once from the registry's list at first call, with TextureNode appended. The list is
// static, so the pointer handed to setNodeTypes stays valid for the rest of the run. Types
// registered after that first call are not seen.
QList<KelNodes::NodeDescriptor const*>* typesWithTexture()
{
    static QList<KelNodes::NodeDescriptor const*> types = [] {
        QList<KelNodes::NodeDescriptor const*> list = *KelVyxNodes::NodeTypeRegistry::list();
        list.append(&TextureNode::m_descriptor);
        return list;
    }();
    return &types;
}

class NodeUndoTest : public UndoFixture
{
};

} // namespace

TEST_F(NodeUndoTest, DeleteAndUndoKeepUidWiresAttributesAndRender)
{
    KelNGObject* object = addObject(QStringLiteral("Soft"));
    auto* graph = dynamic_cast<KelVyxNodes::VyxNodeGraph*>(object->graph());
    KelNodes::Node* blur = blurOf(object);
    const int uid = blur->uid();
    // A parameter value and three aux entries of different types (double, string, bool), so the
    // restore can be checked for each kind of value.
    blur->paramContainer()->setIntParam(QStringLiteral("radius"), 9);
    auto& settings = blur->paramContainer()->auxData();
    settings.insert(QStringLiteral("posX"), 12.5);
    settings.insert(QStringLiteral("customNodeColor"), QStringLiteral("#ff8000"));
    settings.insert(QStringLiteral("terminalsAreExpanded"), false);

    // Both counters are read before the push, so each check below compares against this point
    // rather than against a fixed number.
    const int before = rendersStarted();
    const int finished = window.renderingFinishedCount;
    auto* command = new KelCmdDeleteNode(core.get(), root(), blur);
    EXPECT_EQ(command->text(), QStringLiteral("Delete Blur"));
    core->undoStack()->push(command);
    EXPECT_EQ(countUid(uid), 0);
    EXPECT_GT(rendersStarted(), before);
    settle();
    // The object's chain is broken now, so the render fails, but it ran.
    EXPECT_GT(window.renderingFinishedCount, finished);

    // Undo must also start a render, and this time the restored chain renders successfully, as
    // checked after settle.
    const int beforeUndo = rendersStarted();
    core->undoStack()->undo();
    EXPECT_GT(rendersStarted(), beforeUndo);
    ASSERT_EQ(countUid(uid), 1);
    KelNodes::Node* restored = root()->findNode(uid, true);
    EXPECT_EQ(restored->parentGraph(), graph);
    EXPECT_EQ(restored->paramContainer()->getIntParam(QStringLiteral("radius")), 9);
    EXPECT_TRUE(restored->isConnectedTo(graph->sourceNode()));
    EXPECT_TRUE(restored->isConnectedTo(graph->destinationNode()));
    auto const& back = restored->paramContainer()->auxData();
    EXPECT_DOUBLE_EQ(back.value(QStringLiteral("posX")).toDouble(), 12.5);
    EXPECT_EQ(back.value(QStringLiteral("customNodeColor")).toString(), QStringLiteral("#ff8000"));
    EXPECT_FALSE(back.value(QStringLiteral("terminalsAreExpanded")).toBool());
    // The restore must bring back only the keys that were stored, without filling in others.
    EXPECT_FALSE(back.contains(QStringLiteral("previewIsExpanded")));
    settle();
    EXPECT_TRUE(core->renderer()->completedSucceeded());

    // A second redo and undo shows the command can run again after its first undo, deleting and
    // restoring the same uid.
    core->undoStack()->redo();
    EXPECT_EQ(countUid(uid), 0);
    core->undoStack()->undo();
    EXPECT_EQ(countUid(uid), 1);
}

TEST_F(NodeUndoTest, NodeUndoLeavesTheOwnerGraphAsItIs)
{
    KelNGObject* object = addObject(QStringLiteral("Soft"));
    KelNodes::NodeGraph* graph = object->graph();
    auto* container = static_cast<KelNodes::NodeGraphParameterContainer*>(graph->paramContainer());
    // The owner's position and keyframes are set before the deletion; the undo must leave these
    // values alone.
    container->auxData().insert(QStringLiteral("posX"), 100.0);
    container->addGraphKeyframe(7);
    container->addGraphKeyframe(20);

    core->undoStack()->push(new KelCmdDeleteNode(core.get(), root(), blurOf(object)));
    // The owner moves in the view after the deletion; undo must not move it back.
    container->auxData().insert(QStringLiteral("posX"), 200.0);
    core->undoStack()->undo();

    EXPECT_DOUBLE_EQ(container->auxData().value(QStringLiteral("posX")).toDouble(), 200.0);
    EXPECT_EQ(container->keyframes(), (QList<int>{7, 20}));
    EXPECT_EQ(graph->name(), QStringLiteral("Soft"));
}

TEST_F(NodeUndoTest, EmbeddedDataSurvivesDeletion)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texture.bin"));
    {
        // The file closes at the end of this block, so the bytes are on disk before the parameter
        // is pointed at it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("texture bytes");
    }
    KelNGObject* object = addObject(QStringLiteral("Soft"));
    // The extended type list must be set before addNode, or "test.texture" would not resolve and
    // the assertion below would fail.
    object->graph()->setNodeTypes(typesWithTexture());
    KelNodes::Node* node = object->graph()->addNode(QStringLiteral("test.texture"), -1);
    ASSERT_NE(node, nullptr);
    node->paramContainer()->setStringParam(QStringLiteral("texture"), path);
    const int uid = node->uid();

    core->undoStack()->push(new KelCmdDeleteNode(core.get(), root(), node));
    core->undoStack()->undo();

    KelNodes::Node* restored = root()->findNode(uid, true);
    ASSERT_NE(restored, nullptr);
    KelUtils::Parameter* parameter =
        restored->paramContainer()->getParamByName(QStringLiteral("texture"));
    EXPECT_EQ(restored->paramContainer()->getStringParam(QStringLiteral("texture")), path);
    ASSERT_NE(parameter->embeddedData(), nullptr);
    // The restored parameter carries the file's contents, not just its path.
    EXPECT_EQ(*parameter->embeddedData(), QByteArray("texture bytes"));
}

TEST_F(NodeUndoTest, NodesWithoutObjectAreRemovedAndNeverDuplicated)
{
    addObject(QStringLiteral("Soft"));
    // A plain node of the root graph belongs to no project object.
    KelNodes::Node* loose = root()->addNode(QStringLiteral("operator.blur"), -1);
    const int looseUid = loose->uid();
    core->undoStack()->push(new KelCmdDeleteNode(core.get(), root(), loose));
    EXPECT_EQ(countUid(looseUid), 0);
    core->undoStack()->undo();
    EXPECT_EQ(countUid(looseUid), 1);

    // The node is already in the graph when KelCmdAddNode is pushed. Undo takes it out and redo
    // puts it back.
    KelNodes::Node* inserted = root()->addNode(QStringLiteral("operator.sharpen"), -1);
    const int insertedUid = inserted->uid();
    core->undoStack()->push(new KelCmdAddNode(core.get(), root(), inserted));
    core->undoStack()->undo();
    EXPECT_EQ(countUid(insertedUid), 0);
    core->undoStack()->redo();
    EXPECT_EQ(countUid(insertedUid), 1);
    // The node that was deleted and restored earlier still appears exactly once after the later
    // redo.
    EXPECT_EQ(countUid(looseUid), 1);
}

TEST_F(NodeUndoTest, InsertedNodeReturnsWithoutConnections)
{
    KelNGObject* object = addObject(QStringLiteral("Soft"));
    auto* graph = dynamic_cast<KelVyxNodes::VyxNodeGraph*>(object->graph());
    KelNodes::Node* node = graph->addNode(QStringLiteral("operator.sharpen"), -1);
    node->paramContainer()->auxData().insert(QStringLiteral("posX"), 40.0);
    const int uid = node->uid();

    const int before = rendersStarted();
    auto* command = new KelCmdAddNode(core.get(), root(), node);
    EXPECT_EQ(command->text(), QStringLiteral("Insert Sharpen"));
    core->undoStack()->push(command);
    EXPECT_EQ(countUid(uid), 1);
    // Push, undo and redo each start exactly one render: before + 1, + 2, + 3.
    EXPECT_EQ(rendersStarted(), before + 1);

    // Wired after the insertion; undo and redo give the bare node back.
    graph->sourceNode()->connect(QStringLiteral("rgb"), node, QStringLiteral("in"));
    core->undoStack()->undo();
    EXPECT_EQ(countUid(uid), 0);
    EXPECT_EQ(rendersStarted(), before + 2);
    core->undoStack()->redo();
    EXPECT_EQ(rendersStarted(), before + 3);
    KelNodes::Node* restored = root()->findNode(uid, true);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->parentGraph(), graph);
    // ~0u sets every bit of both masks, so an empty result means no link of any kind.
    EXPECT_TRUE(restored->connectedNodes(~0u, ~0u).isEmpty());
    EXPECT_DOUBLE_EQ(restored->paramContainer()->auxData().value(QStringLiteral("posX")).toDouble(),
                     40.0);
    // Passes if either flag is set.
    EXPECT_TRUE(object->graphChanged() || core->isModified());
}

TEST_F(NodeUndoTest, InnerGraphNodeGetsItsObjectBack)
{
    KelNGObject* object = addObject(QStringLiteral("Outer"));
    KelNGObject* inner = addInnerObject(object, QStringLiteral("Inner"));
    const int uid = inner->graph()->uid();
    const int innerNodes = inner->graph()->numNodes();
    // A link of the graph's own terminal to a node with a higher uid.
    KelNodes::Node* sharpen = object->graph()->addNode(QStringLiteral("operator.sharpen"), -1);
    // connect returns 0 on success, here and in every assertion below.
    ASSERT_EQ(inner->graph()->connect(QStringLiteral("rgbOut"), sharpen, QStringLiteral("in")), 0);
    // The inner graph's uid is below the Sharpen's. The restored link must point to a node with a
    // higher uid than the restored graph's own.
    ASSERT_LT(uid, sharpen->uid());

    core->undoStack()->push(new KelCmdDeleteNode(core.get(), root(), inner->graph()));
    EXPECT_EQ(countUid(uid), 0);
    // Deleting the graph node also removes its object from the outer object's children.
    EXPECT_TRUE(object->getChildObjectList(true).isEmpty());

    core->undoStack()->undo();
    KelNodes::Node* restored = root()->findNode(uid, true);
    ASSERT_NE(restored, nullptr);
    // The restored graph must have a project object again, parented under the outer one.
    KelNGObject* back = KelNGObject::objectOf(restored->toNodeGraph());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(object->getChildObjectList(true), QList<KelNGObject*>{back});
    EXPECT_EQ(back->getRootObject(), object);
    EXPECT_EQ(restored->toNodeGraph()->numNodes(), innerNodes);
    EXPECT_TRUE(restored->isConnectedTo(sharpen));
}

TEST_F(NodeUndoTest, DragObjectIntoAnotherAndBack)
{
    KelNGObject* first = addObject(QStringLiteral("First"));
    KelNGObject* second = addObject(QStringLiteral("Second"));
    KelNGObject* third = addObject(QStringLiteral("Third"));
    // Top-level object uids in order, compared after undo to show First returns to its old place.
    const QList<int> order = objectUids();
    const int firstUid = first->graph()->uid();

    // The first object feeds the second: only unlinked from the chain can it go inside.
    const int before = rendersStarted();
    // First is dropped onto the Blur of Second, which moves First's graph inside Second.
    auto* command = new TwCmdNodeDragAndDrop(core.get(), root(), first->graph(), blurOf(second));
    EXPECT_EQ(command->text(), QStringLiteral("Drag and Drop First"));
    core->undoStack()->push(command);
    EXPECT_GT(rendersStarted(), before);
    EXPECT_EQ(first->graph()->parentGraph(), second->graph());
    // First leaves the top-level list, leaving Second and Third in order.
    EXPECT_EQ(objectUids(), (QList<int>{second->graph()->uid(), third->graph()->uid()}));
    // Once First is unlinked, the root's source must feed Second directly, so the render below
    // succeeds.
    EXPECT_TRUE(root()->sourceNode()->isConnectedTo(second->graph()));
    settle();
    EXPECT_TRUE(core->renderer()->completedSucceeded());

    core->undoStack()->undo();
    KelNodes::Node* moved = root()->findNode(firstUid, true);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->parentGraph(), root());
    // Undo puts First back at its old position in the list and reconnects it to the root's source.
    EXPECT_EQ(objectUids(), order);
    EXPECT_TRUE(root()->sourceNode()->isConnectedTo(moved));
    settle();
    EXPECT_TRUE(core->renderer()->completedSucceeded());

    core->undoStack()->redo();
    EXPECT_EQ(root()->findNode(firstUid, true)->parentGraph(), second->graph());
}

TEST_F(NodeUndoTest, AMoveTheGraphRefusesChangesNothingAndLeavesNoStep)
{
    KelNGObject* outer = addObject(QStringLiteral("Outer"));
    KelNGObject* inner = addInnerObject(outer, QStringLiteral("Inner"));
    auto* graph = dynamic_cast<KelVyxNodes::VyxNodeGraph*>(outer->graph());
    auto* innerGraph = dynamic_cast<KelVyxNodes::VyxNodeGraph*>(inner->graph());
    KelNodes::Node* sharpen = innerGraph->nodes().last();
    // Rendering is stopped while the links are wired, and restarted with core->start() once the
    // chain is complete.
    core->cancelRender();
    // Builds the chain: outer source into Inner, Inner's source into its last node, and that node
    // into Inner's destination.
    ASSERT_EQ(graph->sourceNode()->connect(QStringLiteral("rgb"), innerGraph, QStringLiteral("rgbIn")), 0);
    ASSERT_EQ(innerGraph->sourceNode()->connect(QStringLiteral("rgb"), sharpen, QStringLiteral("in")), 0);
    ASSERT_EQ(sharpen->connect(QStringLiteral("out"), innerGraph->destinationNode(), QStringLiteral("rgb")), 0);
    // The Blur reads Inner's picture: inside Inner it would read itself.
    KelNodes::Node* reader = blurOf(outer);
    ASSERT_EQ(innerGraph->connect(QStringLiteral("rgbOut"), reader, QStringLiteral("in")), 0);
    // The last node of Outer, which a move of one object into another links to that one's.
    KelNodes::Node* last = graph->addNode(QStringLiteral("operator.sharpen"), -1);
    // A node added by addNode ends up last in the node list, which is the case the move below
    // depends on.
    ASSERT_EQ(graph->nodes().last(), last);
    core->start();
    settle();
    ASSERT_TRUE(core->renderer()->completedSucceeded()) << core->renderer()->failureReason().toStdString();
    // Links and stack size are recorded, so the refused move can be shown to change neither.
    const std::string links = GraphLinks::text(root());
    const int steps = core->undoStack()->count();

    core->undoStack()->push(new TwCmdNodeDragAndDrop(core.get(), root(), reader, innerGraph));
    // A move the graph refuses pushes no command, so the count stays the same.
    EXPECT_EQ(core->undoStack()->count(), steps) << "a step that moves nothing";
    EXPECT_EQ(reader->parentGraph(), graph);
    EXPECT_EQ(GraphLinks::text(root()), links);
    settle();
    EXPECT_TRUE(core->renderer()->completedSucceeded()) << core->renderer()->failureReason().toStdString();

    // Where a node can go, it goes, and that is a step.
    core->undoStack()->push(new TwCmdNodeDragAndDrop(core.get(), root(), last, innerGraph));
    EXPECT_EQ(core->undoStack()->count(), steps + 1);
    EXPECT_EQ(last->parentGraph(), static_cast<KelNodes::NodeGraph*>(innerGraph));
}

// A Frame outside an inner effect feeds a Levels inside it, across the effect's edge: deleting
// the Levels, or an effect holding it inside another one, and undoing gives that link back, as it
// gives back the links inside.
TEST_F(NodeUndoTest, ANodeDeletedInsideAnInnerEffectComesBackWithItsLinksAcrossTheEdge)
{
    KelNGObject* outer = addObject(QStringLiteral("Outer"));
    KelNGObject* middle = addInnerObject(outer, QStringLiteral("Middle"));
    auto* middleGraph = dynamic_cast<KelVyxNodes::VyxNodeGraph*>(middle->graph());
    ASSERT_NE(middleGraph, nullptr);
    // A Box effect is nested inside Middle, so Levels is two graphs below Outer.
    KelVyxNodes::VyxNodeGraph* boxGraph = middleGraph->addSubGraph(-1);
    boxGraph->setName(QStringLiteral("Box"));
    boxGraph->setUp(core->sourceImage(), nullptr, nullptr, false);
    // Wrapping Box in a project object lets TwCmdDeleteObject delete it below.
    KelNGObject* box = new KelNGObject(boxGraph);
    core->cancelRender();
    KelNodes::Node* levels = boxGraph->addNode(QStringLiteral("operator.levels"), -1);
    KelNodes::Node* frame = outer->graph()->addNode(QStringLiteral("operator.frame"), -1);
    ASSERT_TRUE(levels && frame);
    ASSERT_EQ(boxGraph->sourceNode()->connect(QStringLiteral("rgb"), levels, QStringLiteral("source")), 0);
    // This link crosses both Box's and Middle's edges, from Outer's Frame to the Levels inside
    // Box.
    ASSERT_EQ(frame->connect(QStringLiteral("outer"), levels, QStringLiteral("white point")), 0);
    const std::string links = GraphLinks::text(root());
    const int levelsUid = levels->uid();

    core->undoStack()->push(new KelCmdDeleteNode(core.get(), root(), levels));
    ASSERT_EQ(countUid(levelsUid), 0);
    core->undoStack()->undo();
    ASSERT_EQ(countUid(levelsUid), 1);
    // The text of every link under the root is compared, so the link across the edge and the links
    // inside Box are all covered.
    EXPECT_EQ(GraphLinks::text(root()), links) << "the Levels deleted and undone";

    const int boxUid = boxGraph->uid();
    // Deleting Box as an object takes the Levels with it, and undo must restore the same links.
    core->undoStack()->push(new TwCmdDeleteObject(core.get(), root(), {box}));
    ASSERT_EQ(countUid(boxUid), 0);
    core->undoStack()->undo();
    ASSERT_EQ(countUid(boxUid), 1);
    EXPECT_EQ(GraphLinks::text(root()), links) << "the effect holding it deleted and undone";
}
