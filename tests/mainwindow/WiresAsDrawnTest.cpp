// Wires drawn with the mouse in the node-graph view: the links a user ends with do not hang on
// the order the wires were drawn in nor on whether a wire was dropped on a linked input; a node
// that re-kinds its terminals reads what its wire shows. A wire the program would refuse is not
// offered while it hovers, and let go there it changes nothing and the status bar says why.
// Projects written by the program before the kinds followed the links open with their picture.

#include "GraphLinks.h"
#include "MessageBoxes.h"
#include "WindowUser.h"

#include "app/KelNGObject.h"
#include "app/Renderer.h"
#include "app/TwCore.h"
#include "effects/NodeFilteredImage.h"
#include "effects/NodeOriginalImage.h"
#include "effects/VyxNodeGraph.h"
#include "mainwindow/TwMainWindow.h"
#include "nodes/Node.h"
#include "nodes/NodeGraph.h"
#include "nodes/Terminal.h"
#include "nodeui/KelNGNode.h"
#include "nodeui/KelNGNodeGraphView.h"
#include "ui_MainWindow.h"

#include <QFile>
#include <QStatusBar>
#include <QTest>
#include <QUndoGroup>
#include <QUndoStack>

namespace MainWindowTest {
namespace WiresAsDrawnWindow {

using KelNodes::Node;
using KelNodes::Terminal;
using KelVyxNodes::VyxNodeGraph;

// The types that re-kind their terminals and read an input.
QStringList const kReaders{QStringLiteral("operator.blur"), QStringLiteral("operator.emboss"),
                           QStringLiteral("operator.sharpen")};

class WiresAsDrawn : public WindowUser
{
protected:
    void SetUp() override
    {
        WindowUser::SetUp();
        pressGraphView();
    }

    // An effect holding a Split fed the source's colour, a reader of `type` and a Join, shown in
    // the node-graph view; the picture's alpha is free.
    void showEffect(QString const& type)
    {
        SplitEffect shown;
        ASSERT_NO_FATAL_FAILURE(showSplitEffect(QStringLiteral("Wires"), {type, QStringLiteral("operator.join")}, shown));
        graph = shown.graph;
        split = shown.split;
        reader = shown.nodes.at(0);
        join = shown.nodes.at(1);
    }

    static bool linked(Node* from, char const* output, Node* to, char const* input)
    {
        Terminal* out = from ? from->getTerminal(QLatin1String(output)) : nullptr;
        Terminal* in = to ? to->getTerminal(QLatin1String(input)) : nullptr;
        return out && in && out->isConnectedTo(in);
    }

    void draw(Node* from, char const* output, Node* to, char const* input)
    {
        dragWire(atTerminal(from, QLatin1String(output)), atTerminal(to, QLatin1String(input)));
        settle();
    }

    // A wire the program refuses: nothing changes, no step is made, and the status bar says why.
    void drawRefused(Node* from, char const* output, Node* to, char const* input)
    {
        const State before = state();
        QUndoStack* stack = window->undoGroup()->activeStack();
        const int steps = stack ? stack->count() : 0;
        window->statusBar()->clearMessage();
        draw(from, output, to, input);
        EXPECT_FALSE(linked(from, output, to, input));
        EXPECT_EQ(stack ? stack->count() : 0, steps) << "a refused wire made a step";
        expectAs(before, "a refused wire");
        EXPECT_FALSE(window->statusBar()->currentMessage().isEmpty()) << "the status bar says nothing";
    }

    using State = ProjectState;
    State state() { return projectState(); }
    void expectAs(State const& expected, char const* when) { expectProjectAs(expected, when); }

    // The picture shown is the one the project renders when saved and read again.
    void expectPictureAsSaved()
    {
        const State now = state();
        ASSERT_FALSE(now.picture.isNull()) << core()->renderer()->failureReason().toStdString();
        EXPECT_TRUE(renderedApart(projectBytes()).convertToFormat(QImage::Format_ARGB32) == now.picture)
            << "the picture is not the one the saved project renders";
    }

    void newProject()
    {
        discardingEveryEdit([this] { EXPECT_TRUE(window->on_actionNew_triggered()); });
    }

    VyxNodeGraph* graph = nullptr;
    Node* split = nullptr;
    Node* reader = nullptr;
    Node* join = nullptr;
};

// Split's red through the reader into a Join of Split's green and blue, the Join as the picture;
// then the source's colour dropped on the reader's input. Or the colour drawn into the free
// reader first, then the reader into the Join's red. Neither road ends with both links.
TEST_F(WiresAsDrawn, TheSourcesColourIntoAReaderOfAJoinsRedIsRefusedOnEitherRoad)
{
    for (QString const& type : kReaders) {
        for (bool dropped : {true, false}) {
            SCOPED_TRACE(type.toStdString() + (dropped ? ", dropped on the linked input" : ", drawn into the free input first"));
            ASSERT_NO_FATAL_FAILURE(showEffect(type));
            Node* source = graph->sourceNode();
            draw(split, "g", join, "g");
            draw(split, "b", join, "b");
            draw(join, "rgb", graph->destinationNode(), "rgb");
            ASSERT_TRUE(linked(join, "rgb", graph->destinationNode(), "rgb"));
            if (dropped) {
                draw(split, "r", reader, "in");
                draw(reader, "out", join, "r");
                ASSERT_TRUE(linked(reader, "out", join, "r"));
                drawRefused(source, "rgb", reader, "in");
                EXPECT_TRUE(linked(split, "r", reader, "in"));
            } else {
                draw(source, "rgb", reader, "in");
                ASSERT_TRUE(linked(source, "rgb", reader, "in"));
                drawRefused(reader, "out", join, "r");
            }
            EXPECT_FALSE(linked(source, "rgb", reader, "in") && linked(reader, "out", join, "r"));
            expectPictureAsSaved();
            newProject();
        }
    }
}

// Split's green through the reader to the picture's alpha, then the source's colour dropped on
// the reader's input; or the colour first, then the reader to the picture's alpha.
TEST_F(WiresAsDrawn, TheSourcesColourIntoAReaderOfThePicturesAlphaIsRefusedOnEitherRoad)
{
    for (QString const& type : kReaders) {
        for (bool dropped : {true, false}) {
            SCOPED_TRACE(type.toStdString() + (dropped ? ", dropped on the linked input" : ", drawn into the free input first"));
            ASSERT_NO_FATAL_FAILURE(showEffect(type));
            Node* source = graph->sourceNode();
            Node* picture = graph->destinationNode();
            if (dropped) {
                draw(split, "g", reader, "in");
                draw(reader, "out", picture, "alpha");
                ASSERT_TRUE(linked(reader, "out", picture, "alpha"));
                drawRefused(source, "rgb", reader, "in");
                EXPECT_TRUE(linked(split, "g", reader, "in"));
            } else {
                draw(source, "rgb", reader, "in");
                ASSERT_TRUE(linked(source, "rgb", reader, "in"));
                drawRefused(reader, "out", picture, "alpha");
            }
            EXPECT_FALSE(linked(source, "rgb", reader, "in") && linked(reader, "out", picture, "alpha"));
            expectPictureAsSaved();
            newProject();
        }
    }
}

// The source's alpha into the reader and the reader to the picture's alpha: made in either
// order, with the same kinds and picture.
TEST_F(WiresAsDrawn, TheSourcesAlphaThroughAReaderToThePicturesAlphaIsMadeInEitherOrder)
{
    for (QString const& type : kReaders) {
        // The projects differ by their uids only: compared by the reader's kinds and the picture.
        QImage pictures[2];
        QString kinds[2];
        for (bool alphaFirst : {true, false}) {
            SCOPED_TRACE(type.toStdString() + (alphaFirst ? ", the source's alpha first" : ", the picture's alpha first"));
            ASSERT_NO_FATAL_FAILURE(showEffect(type));
            Node* source = graph->sourceNode();
            Node* picture = graph->destinationNode();
            if (alphaFirst) {
                draw(source, "alpha", reader, "in");
                draw(reader, "out", picture, "alpha");
            } else {
                draw(reader, "out", picture, "alpha");
                draw(source, "alpha", reader, "in");
            }
            EXPECT_TRUE(linked(source, "alpha", reader, "in"));
            EXPECT_TRUE(linked(reader, "out", picture, "alpha"));
            kinds[alphaFirst ? 0 : 1] = QStringLiteral("%1/%2").arg(reader->getTerminal(QStringLiteral("in"))->inputMask())
                                            .arg(reader->getTerminal(QStringLiteral("out"))->outputMask());
            pictures[alphaFirst ? 0 : 1] = state().picture;
            expectPictureAsSaved();
            newProject();
        }
        EXPECT_EQ(kinds[0].toStdString(), kinds[1].toStdString());
        EXPECT_FALSE(pictures[0].isNull());
        EXPECT_TRUE(pictures[0] == pictures[1]) << "the pictures differ";
    }
}

// While a wire the program would refuse hovers over an input, the input is not offered; one it
// would take is. Let go on the refused one, the status bar names what does not go together.
TEST_F(WiresAsDrawn, ARefusedWireIsNotOfferedWhileItHoversAndLetGoTheStatusBarSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(showEffect(QStringLiteral("operator.blur")));
    Node* source = graph->sourceNode();
    draw(split, "r", reader, "in");
    draw(reader, "out", join, "r");
    ASSERT_TRUE(linked(reader, "out", join, "r"));
    KelNGNode* item = KelNGNode::itemOf(reader);
    ASSERT_NE(item, nullptr);
    Terminal* input = reader->getTerminal(QStringLiteral("in"));

    // The source's alpha may take the red's place: offered.
    const QPoint alpha = atTerminal(source, QStringLiteral("alpha"));
    const QPoint target = atTerminal(reader, QStringLiteral("in"));
    viewMouse(QEvent::MouseMove, alpha, Qt::NoButton, Qt::NoButton);
    viewMouse(QEvent::MouseButtonPress, alpha, Qt::LeftButton, Qt::LeftButton);
    viewMouse(QEvent::MouseMove, (alpha + target) / 2, Qt::NoButton, Qt::LeftButton);
    viewMouse(QEvent::MouseMove, target, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(item->highlightedTerminal(), input) << "a wire the program takes is not offered";
    viewMouse(QEvent::MouseMove, alpha, Qt::NoButton, Qt::LeftButton);
    viewMouse(QEvent::MouseButtonRelease, alpha, Qt::LeftButton, Qt::NoButton);
    settle();
    ASSERT_TRUE(linked(split, "r", reader, "in"));

    // The source's colour may not: the reader feeds the Join's red.
    const State before = state();
    window->statusBar()->clearMessage();
    const QPoint colour = atTerminal(source, QStringLiteral("rgb"));
    viewMouse(QEvent::MouseMove, colour, Qt::NoButton, Qt::NoButton);
    viewMouse(QEvent::MouseButtonPress, colour, Qt::LeftButton, Qt::LeftButton);
    viewMouse(QEvent::MouseMove, (colour + target) / 2, Qt::NoButton, Qt::LeftButton);
    viewMouse(QEvent::MouseMove, target, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(item->highlightedTerminal(), nullptr) << "a wire the program refuses is offered";
    viewMouse(QEvent::MouseButtonRelease, target, Qt::LeftButton, Qt::NoButton);
    settle();
    expectAs(before, "the refused wire let go");
    const std::string said = window->statusBar()->currentMessage().toStdString();
    EXPECT_NE(said.find("colour"), std::string::npos) << said;
    EXPECT_NE(said.find("one channel"), std::string::npos) << said;
    EXPECT_NE(said.find("\"Join\" (r)"), std::string::npos) << said;
}

// A project written by the program before, where a node fed Split's green fed both Emboss and
// the effect's picture: it opens with the picture link and renders.
TEST_F(WiresAsDrawn, AnOldProjectOfAChannelNodeFeedingThePictureOpensWithItsPicture)
{
    for (char const* name : {"channel-frame-emboss.vyxsg", "channel-blur-emboss.vyxsg"}) {
        SCOPED_TRACE(name);
        // A copy: the window may write beside the file it opened.
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(QStringLiteral(VYX_TEST_DATA_DIR "/projects/") + QString::fromLatin1(name), path));
        newProject();
        {
            MessageBoxes boxes({}, QMessageBox::Ok, true);
            answerFileDialog(path);
            window->form()->actionOpen->trigger();
            settle();
        }
        KelNGObject* opened = objectNamed(QStringLiteral("Channel"));
        ASSERT_NE(opened, nullptr);
        auto* effect = dynamic_cast<VyxNodeGraph*>(opened->graph());
        ASSERT_NE(effect, nullptr);
        Terminal* pictureColour = effect->destinationNode()->getTerminal(QStringLiteral("rgb"));
        ASSERT_EQ(pictureColour->numConnections(), 1) << "the picture link was broken";
        finishRenders();
        EXPECT_TRUE(core()->renderer()->completedSucceeded()) << core()->renderer()->failureReason().toStdString();
        expectPictureAsSaved();
    }
}

// Projects in the shape the program wrote before the kinds followed the links, where a node fed
// Split's green fed both the effect's picture's colour and its alpha: opened through the window,
// the picture keeps its colour link and renders.
TEST_F(WiresAsDrawn, AnOldProjectOfAChannelNodeFeedingThePicturesColourAndAlphaOpensAndRenders)
{
    for (char const* name : {"channel-frame-picture.vyxsg", "channel-blur-picture.vyxsg"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(QStringLiteral(VYX_TEST_DATA_DIR "/projects/") + QString::fromLatin1(name), path));
        newProject();
        {
            MessageBoxes boxes({}, QMessageBox::Ok, true);
            answerFileDialog(path);
            window->form()->actionOpen->trigger();
            settle();
        }
        KelNGObject* opened = objectNamed(QStringLiteral("Channel"));
        ASSERT_NE(opened, nullptr);
        auto* effect = dynamic_cast<VyxNodeGraph*>(opened->graph());
        ASSERT_NE(effect, nullptr);
        ASSERT_EQ(effect->destinationNode()->getTerminal(QStringLiteral("rgb"))->numConnections(), 1)
            << "the picture's colour link was broken";
        finishRenders();
        EXPECT_TRUE(core()->renderer()->completedSucceeded()) << core()->renderer()->failureReason().toStdString();
        expectPictureAsSaved();
    }
}

} // namespace WiresAsDrawnWindow
} // namespace MainWindowTest
