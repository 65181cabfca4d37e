// A matte through Levels, wired with the mouse in the node-graph view: the source's alpha into
// Levels and Levels into the picture's alpha, in either order or dropped on the alpha's link, is
// lit while dragged, made in one Undo step, and the picture's alpha follows Levels' settings.
// Colour into the picture's alpha, a Join's channel or a Levels that feeds the alpha, from
// Levels or Threshold, is unlit, changes nothing, makes no step, and the status bar names both
// ends. A project written before with such links opens with the matte and names the rest.

#include "GraphLinks.h"
#include "LitTerminal.h"
#include "MessageBoxes.h"
#include "WindowUser.h"

#include "ui_MainWindow.h"

#include "app/KelNGObject.h"
#include "app/Renderer.h"
#include "app/TwCore.h"
#include "browser/ImageView.h"
#include "effects/NodeFilteredImage.h"
#include "effects/NodeOriginalImage.h"
#include "effects/VyxNodeGraph.h"
#include "mainwindow/TwMainWindow.h"
#include "nodes/Node.h"
#include "nodes/NodeGraph.h"
#include "nodes/Terminal.h"
#include "nodeui/KelNGNode.h"
#include "nodeui/KelNGNodeGraphView.h"
#include "params/ParameterContainer.h"
#include "style/KelStyleConfig.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QImage>
#include <QStatusBar>
#include <QUndoGroup>
#include <QUndoStack>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace MainWindowTest {
namespace MatteWiresWindow {

using KelNodes::Node;
using KelNodes::Terminal;
using KelVyxNodes::VyxNodeGraph;

// The alpha of the picture's columns, one value a column in turn; the green runs the other way,
// so a Levels that reads colour where it should read the alpha shows.
constexpr int kMatteValues = 6;
constexpr std::array<int, kMatteValues> kMatteAlpha{0, 60, 100, 150, 200, 255};
constexpr std::array<int, kMatteValues> kMatteGreen{255, 200, 150, 100, 60, 0};

// Black point 100, white point 200: the factor 255.0 / 100 is 2.5499... in double, truncated:
// 150 -> 127, 200 and 255 (held at 200) -> 254, 100 and below -> 0.
constexpr int kMatteBlack = 100;
constexpr int kMatteWhite = 200;
constexpr std::array<int, kMatteValues> kMatteStretched{0, 0, 0, 127, 254, 254};

QImage matteSourcePicture()
{
    QImage picture(8 * kMatteValues, 20, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const int i = x % kMatteValues;
            picture.setPixel(x, y, qRgba(40 + 3 * x, kMatteGreen[i], 10 + 9 * y, kMatteAlpha[i]));
        }
    }
    return picture;
}

class MatteWires : public WindowUser
{
protected:
    void SetUp() override
    {
        WindowUser::SetUp();
        QDir(dir.path()).mkpath(QStringLiteral("pictures"));
        const QString path = dir.filePath(QStringLiteral("pictures/matte.png"));
        ASSERT_TRUE(matteSourcePicture().save(path));
        window->imageChangedInBrowser(path);
        settle();
        ASSERT_EQ(core()->sourceImage()->size(), matteSourcePicture().size());
        pressGraphView();
    }

    // An effect holding a Split and nodes of `types`, shown, the picture's alpha free.
    void showEffect(QStringList const& types)
    {
        SplitEffect shown;
        ASSERT_NO_FATAL_FAILURE(showSplitEffect(QStringLiteral("Matte"), types, shown));
        graph = shown.graph;
        nodes = shown.nodes;
        source = graph->sourceNode();
        picture = graph->destinationNode();
    }

    static Terminal* end(Node* node, char const* name) { return node->getTerminal(QLatin1String(name)); }

    QUndoStack* history() const { return window->undoGroup()->activeStack(); }

    struct Drag
    {
        bool lit = false;
        bool made = false;
    };

    // Presses on the output, drags the wire over the input (where it is seen lit or not) and
    // lets go.
    Drag drag(Terminal* output, Terminal* input)
    {
        Drag result;
        const QPoint from = atTerminal(output->hostNode(), output);
        const QPoint to = atTerminal(input->hostNode(), input);
        viewMouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        viewMouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        viewMouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        viewMouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        result.lit = litTerminal(input);
        viewMouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        settle();
        result.made = output->isConnectedTo(input);
        return result;
    }

    // A wire the user means to make: lit, made, one step. The links before it are kept, for
    // the steps to be undone.
    void drawLit(Terminal* output, Terminal* input)
    {
        SCOPED_TRACE(output->hostNode()->displayName().toStdString() + " (" + output->name().toStdString() + ") to "
                     + input->hostNode()->displayName().toStdString() + " (" + input->name().toStdString() + ")");
        QUndoStack* stack = history();
        ASSERT_NE(stack, nullptr);
        const int step = stack->index();
        linksBefore.push_back(GraphLinks::text(core()->rootGraph()));
        const Drag dragged = drag(output, input);
        EXPECT_TRUE(dragged.lit) << "the input was not lit";
        ASSERT_TRUE(dragged.made) << "the wire was not made: " << window->statusBar()->currentMessage().toStdString();
        EXPECT_EQ(stack->index(), step + 1) << "the wire is not one step";
        EXPECT_EQ(stack->count(), step + 1);
        linksAfter.push_back(GraphLinks::text(core()->rootGraph()));
    }

    // Each wire drawn taken back by one Undo and brought back by one Redo.
    void expectOneStepEach()
    {
        for (size_t i = linksBefore.size(); i-- > 0;) {
            undoInWindow();
            EXPECT_EQ(GraphLinks::text(core()->rootGraph()), linksBefore.at(i)) << "wire " << i << " undone";
        }
        for (size_t i = 0; i < linksAfter.size(); ++i) {
            redoInWindow();
            EXPECT_EQ(GraphLinks::text(core()->rootGraph()), linksAfter.at(i)) << "wire " << i << " redone";
        }
    }

    // The picture the window shows, once it is at rest; null when it did not render.
    QImage shownPicture()
    {
        finishRenders();
        if (!core()->renderer()->completedSucceeded())
            return {};
        return core()->resultImage()->convertToFormat(QImage::Format_ARGB32);
    }

    // The picture's alpha, column by column, is `alphaOf` the source's alpha there.
    void expectAlpha(std::array<int, kMatteValues> const& alphaOf, char const* when)
    {
        SCOPED_TRACE(when);
        const QImage shown = shownPicture();
        ASSERT_FALSE(shown.isNull()) << "no picture: " << core()->renderer()->failureReason().toStdString();
        ASSERT_EQ(shown.size(), matteSourcePicture().size());
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const int wanted = alphaOf[x % kMatteValues];
                if (qAlpha(shown.pixel(x, y)) != wanted && differing++ < 6)
                    ADD_FAILURE() << "at (" << x << ", " << y << ") alpha " << qAlpha(shown.pixel(x, y)) << ", not "
                                  << wanted << " (the source's " << kMatteAlpha[x % kMatteValues] << ")";
            }
        }
        EXPECT_EQ(differing, 0);
    }

    // Black and white points typed into the Levels node's own editors.
    void typeSettings(Node* levels)
    {
        QAbstractSpinBox* black = currentNodeEditor(levels, parameterOf(levels, QStringLiteral("Black point")));
        QAbstractSpinBox* white = currentNodeEditor(levels, parameterOf(levels, QStringLiteral("White point")));
        ASSERT_TRUE(black && white);
        type(black, kMatteBlack);
        type(white, kMatteWhite);
    }

    // A wire that must be refused: unlit, and let go it changes no link, kind, step or picture;
    // the status bar says why, past the render. The words.
    std::string refuse(Terminal* output, Terminal* input)
    {
        const QImage before = shownPicture();
        const std::string links = GraphLinks::text(core()->rootGraph());
        const std::string kinds = GraphLinks::kindsText(core()->rootGraph());
        QUndoStack* stack = history();
        if (!stack) {
            ADD_FAILURE() << "no history";
            return {};
        }
        const int step = stack->index();
        const int steps = stack->count();
        window->statusBar()->clearMessage();
        const Drag dragged = drag(output, input);
        EXPECT_FALSE(dragged.lit) << "a refused wire lit its input";
        EXPECT_FALSE(dragged.made) << "the wire was made";
        EXPECT_EQ(history(), stack);
        EXPECT_TRUE(stack->index() == step && stack->count() == steps) << "Edit > Undo offers "
                                                                        << stack->undoText().toStdString();
        EXPECT_EQ(GraphLinks::text(core()->rootGraph()), links);
        EXPECT_EQ(GraphLinks::kindsText(core()->rootGraph()), kinds);
        EXPECT_TRUE(shownPicture() == before) << "the picture changed";
        const std::string words = window->statusBar()->currentMessage().toStdString();
        // Both ends' nodes, and why.
        for (Terminal* side : {output, input})
            EXPECT_NE(words.find('"' + side->hostNode()->displayName().toStdString() + '"'), std::string::npos) << words;
        EXPECT_NE(words.find("one channel"), std::string::npos) << words;
        return words;
    }

    static void expectNamed(std::string const& words, char const* named)
    {
        EXPECT_NE(words.find(named), std::string::npos) << "not named: " << named << "\n" << words;
    }

    void newProject()
    {
        discardingEveryEdit([this] { EXPECT_TRUE(window->on_actionNew_triggered()); });
        linksBefore.clear();
        linksAfter.clear();
    }

    VyxNodeGraph* graph = nullptr;
    QList<Node*> nodes;
    Node* source = nullptr;
    Node* picture = nullptr;
    std::vector<std::string> linksBefore;
    std::vector<std::string> linksAfter;
};

// The identity: Levels as it comes (0..255, gamma 0) passes the alpha on as it is.
constexpr std::array<int, kMatteValues> kMatteUnchanged = kMatteAlpha;

TEST_F(MatteWires, TheSourcesAlphaThroughLevelsIsThePicturesMatteOnEveryRoad)
{
    enum Road { LevelsFedFirst, PictureFedFirst, DroppedOnTheAlphasLink };
    for (Road road : {LevelsFedFirst, PictureFedFirst, DroppedOnTheAlphasLink}) {
        SCOPED_TRACE(road == LevelsFedFirst    ? "the Levels fed first"
                     : road == PictureFedFirst ? "the picture's alpha fed first"
                                               : "dropped on the alpha's link from the source");
        ASSERT_NO_FATAL_FAILURE(showEffect({QStringLiteral("operator.levels")}));
        Node* levels = nodes.at(0);
        switch (road) {
        case LevelsFedFirst:
            ASSERT_NO_FATAL_FAILURE(drawLit(end(source, "alpha"), end(levels, "source")));
            ASSERT_NO_FATAL_FAILURE(drawLit(end(levels, "out"), end(picture, "alpha")));
            break;
        case PictureFedFirst:
            ASSERT_NO_FATAL_FAILURE(drawLit(end(levels, "out"), end(picture, "alpha")));
            ASSERT_NO_FATAL_FAILURE(drawLit(end(source, "alpha"), end(levels, "source")));
            break;
        case DroppedOnTheAlphasLink:
            ASSERT_NO_FATAL_FAILURE(drawLit(end(source, "alpha"), end(picture, "alpha")));
            ASSERT_NO_FATAL_FAILURE(drawLit(end(source, "alpha"), end(levels, "source")));
            ASSERT_NO_FATAL_FAILURE(drawLit(end(levels, "out"), end(picture, "alpha")));
            EXPECT_FALSE(end(source, "alpha")->isConnectedTo(end(picture, "alpha"))) << "the drop kept the old link";
            break;
        }
        ASSERT_TRUE(end(source, "alpha")->isConnectedTo(end(levels, "source")));
        ASSERT_TRUE(end(levels, "out")->isConnectedTo(end(picture, "alpha")));
        ASSERT_NO_FATAL_FAILURE(expectAlpha(kMatteUnchanged, "Levels as it comes"));
        ASSERT_NO_FATAL_FAILURE(expectOneStepEach());
        ASSERT_NO_FATAL_FAILURE(expectAlpha(kMatteUnchanged, "the wires undone and redone"));
        ASSERT_NO_FATAL_FAILURE(typeSettings(levels));
        ASSERT_NO_FATAL_FAILURE(expectAlpha(kMatteStretched, "black point 100, white point 200"));
        EXPECT_TRUE(renderedApart(projectBytes()).convertToFormat(QImage::Format_ARGB32) == shownPicture())
            << "the picture is not the one the saved project renders";
        newProject();
    }
}

// Levels fed colour and Threshold (fed colour too) into the picture's alpha, free or linked, and
// Threshold into a Join's red; the source's colour into a Levels that feeds the picture's alpha,
// fed nothing or the matte.
TEST_F(MatteWires, ColourIntoAOneChannelReaderIsUnlitAndRefusedInWordsNamingBothEnds)
{
    ASSERT_NO_FATAL_FAILURE(showEffect({QStringLiteral("operator.levels"), QStringLiteral("operator.threshold"),
                                        QStringLiteral("operator.join"), QStringLiteral("operator.levels")}));
    Node* coloured = nodes.at(0);
    Node* threshold = nodes.at(1);
    Node* join = nodes.at(2);
    Node* matte = nodes.at(3);
    ASSERT_NO_FATAL_FAILURE(drawLit(end(source, "rgb"), end(coloured, "source")));
    ASSERT_NO_FATAL_FAILURE(drawLit(end(source, "rgb"), end(threshold, "source")));
    for (bool alphaLinked : {false, true}) {
        SCOPED_TRACE(alphaLinked ? "the picture's alpha linked from the source's" : "the picture's alpha free");
        if (alphaLinked) {
            ASSERT_NO_FATAL_FAILURE(drawLit(end(source, "alpha"), end(picture, "alpha")));
        }
        {
            SCOPED_TRACE("Levels fed colour to the picture's alpha");
            expectNamed(refuse(end(coloured, "out"), end(picture, "alpha")), "\"Filtered Image\" (alpha)");
        }
        {
            SCOPED_TRACE("Threshold to the picture's alpha");
            EXPECT_EQ(refuse(end(threshold, "out"), end(picture, "alpha")),
                      "\"Threshold\" (out) gives colour, and \"Filtered Image\" (alpha) takes one channel.");
        }
    }
    {
        SCOPED_TRACE("Threshold to a Join's red");
        EXPECT_EQ(refuse(end(threshold, "out"), end(join, "r")),
                  "\"Threshold\" (out) gives colour, and \"Join\" (r) takes one channel.");
    }
    // A Levels that feeds the picture's alpha, fed nothing and then the matte.
    ASSERT_NO_FATAL_FAILURE(drawLit(end(matte, "out"), end(picture, "alpha")));
    for (bool fed : {false, true}) {
        SCOPED_TRACE(fed ? "the Levels fed the source's alpha" : "the Levels fed nothing");
        if (fed) {
            ASSERT_NO_FATAL_FAILURE(drawLit(end(source, "alpha"), end(matte, "source")));
        }
        const std::string words = refuse(end(source, "rgb"), end(matte, "source"));
        expectNamed(words, "\"Original Image\" (rgb)");
        // Fed, the Levels' input takes either kind: what refuses colour is the alpha it feeds.
        if (fed)
            expectNamed(words, "\"Filtered Image\" (alpha)");
    }
}

// What an earlier version wrote: Levels fed the source's alpha into the picture's alpha, Levels
// fed colour into a Join's red and Threshold into an Inversion's channel.
TEST_F(MatteWires, AnOldProjectOpensWithTheMatteAndNamesTheLinksLost)
{
    core()->cancelRender();
    VyxNodeGraph* old = core()->rootGraph()->addSubGraph(-1);
    ASSERT_NE(old, nullptr);
    old->setName(QStringLiteral("Old"));
    old->setUp(core()->sourceImage(), nullptr, nullptr, false);
    Node* matte = old->addNode(QStringLiteral("operator.levels"), -1);
    Node* coloured = old->addNode(QStringLiteral("operator.levels"), -1);
    Node* threshold = old->addNode(QStringLiteral("operator.threshold"), -1);
    Node* join = old->addNode(QStringLiteral("operator.join"), -1);
    Node* inversion = old->addNode(QStringLiteral("operator.inversion"), -1);
    ASSERT_TRUE(matte && coloured && threshold && join && inversion);
    ASSERT_EQ(matte->paramContainer()->setIntParam(QStringLiteral("Black point"), kMatteBlack), 0);
    ASSERT_EQ(matte->paramContainer()->setIntParam(QStringLiteral("White point"), kMatteWhite), 0);
    end(old->destinationNode(), "alpha")->disconnectAll();
    ASSERT_EQ(end(old->sourceNode(), "alpha")->connect(end(matte, "source")), 0);
    ASSERT_EQ(end(matte, "out")->connect(end(old->destinationNode(), "alpha")), 0);
    ASSERT_EQ(end(old->sourceNode(), "rgb")->connect(end(coloured, "source")), 0);
    ASSERT_EQ(end(old->sourceNode(), "rgb")->connect(end(threshold, "source")), 0);
    ASSERT_NE(core()->addObjectFromNodeGraph(old), nullptr);
    settle();
    ASSERT_NO_FATAL_FAILURE(expectAlpha(kMatteStretched, "made"));
    const QString saved = dir.filePath(QStringLiteral("saved.vyxsg"));
    ASSERT_NO_FATAL_FAILURE(saveProjectAs(saved));

    // The two links the earlier version also wrote, beside the matte's.
    QDomDocument document;
    {
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_TRUE(document.setContent(file.readAll()));
    }
    QDomElement matteLink;
    const QDomNodeList all = document.elementsByTagName(QStringLiteral("connection"));
    for (int i = 0; i < all.size() && matteLink.isNull(); ++i) {
        const QDomElement c = all.at(i).toElement();
        for (int e : {1, 2}) {
            const QString own = QString::number(e);
            if (c.attribute(QStringLiteral("node_uid") + own).toInt() == matte->uid()
                && c.attribute(QStringLiteral("terminal") + own) == QLatin1String("out"))
                matteLink = c;
        }
    }
    ASSERT_FALSE(matteLink.isNull()) << "the file names no link from the matte's Levels";
    auto addLink = [&](Node* from, char const* output, Node* to, char const* input) {
        QDomElement link = document.createElement(QStringLiteral("connection"));
        link.setAttribute(QStringLiteral("node_uid1"), from->uid());
        link.setAttribute(QStringLiteral("node_uid2"), to->uid());
        link.setAttribute(QStringLiteral("terminal1"), QString::fromLatin1(output));
        link.setAttribute(QStringLiteral("terminal2"), QString::fromLatin1(input));
        matteLink.parentNode().appendChild(link);
    };
    addLink(coloured, "out", join, "r");
    addLink(threshold, "out", inversion, "in");
    const QString written = dir.filePath(QStringLiteral("written.vyxsg"));
    {
        QFile file(written);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(document.toByteArray(4));
    }
    newProject();
    ASSERT_TRUE(core()->objectList().isEmpty());

    {
        MessageBoxes told({}, QMessageBox::Ok, true);
        answerFileDialog(written);
        window->form()->actionOpen->trigger();
        settle();
        ASSERT_EQ(told.texts.size(), 1) << told.texts.join(QLatin1Char('\n')).toStdString();
        QStringList lines = told.texts.first().section(QStringLiteral("\n\n"), 1).split(QLatin1Char('\n'));
        lines.sort();
        EXPECT_EQ(lines.join(QLatin1Char('\n')).toStdString(),
                  "The link from \"Levels\" (out) [its (source) fed by \"Original Image\" (rgb)] to \"Join\" (r) could "
                  "not be made again: the two do not take the same kind of value.\n"
                  "The link from \"Threshold\" (out) to \"Inversion\" (in) could not be made again: the two do not take "
                  "the same kind of value.");
    }
    ASSERT_EQ(core()->projectName(), written);
    KelNGObject* opened = objectNamed(QStringLiteral("Old"));
    ASSERT_NE(opened, nullptr);
    auto* effect = dynamic_cast<VyxNodeGraph*>(opened->graph());
    ASSERT_NE(effect, nullptr);
    Terminal* alpha = end(effect->destinationNode(), "alpha");
    ASSERT_EQ(alpha->numConnections(), 1);
    Node* levels = alpha->connectedToHost(0);
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->displayName(), QStringLiteral("Levels"));
    EXPECT_TRUE(end(effect->sourceNode(), "alpha")->isConnectedTo(end(levels, "source")));
    Node* openedJoin = nodeOfType(opened, QStringLiteral("operator.join"));
    Node* openedInversion = nodeOfType(opened, QStringLiteral("operator.inversion"));
    ASSERT_TRUE(openedJoin && openedInversion);
    EXPECT_EQ(end(openedJoin, "r")->numConnections(), 0);
    EXPECT_EQ(end(openedInversion, "in")->numConnections(), 0);
    ASSERT_NO_FATAL_FAILURE(expectAlpha(kMatteStretched, "opened"));
    EXPECT_EQ(window->imageView()->message(), QString());
}

} // namespace MatteWiresWindow
} // namespace MainWindowTest
