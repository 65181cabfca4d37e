// A file whose links no kind can all serve (a project the program wrote before the kinds followed
// the links, or a hand-made one) loses the link that costs the least: never the effect's picture
// where another choice serves, and a link whose reader read something before one whose reader
// did not.

#include "EffectTestSupport.h"

#include "effects/NodeFilteredImage.h"
#include "effects/NodeOriginalImage.h"
#include "effects/VyxNodeGraph.h"
#include "nodes/Node.h"
#include "nodes/NodeDescriptor.h"
#include "nodes/Terminal.h"
#include "nodes/UnrestoredLink.h"

#include <QDomDocument>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

using namespace KelVyxNodes;
using KelNodes::Node;
using KelNodes::Terminal;

namespace UnservedLinks {

std::string named(QList<KelNodes::UnrestoredLink> const& links)
{
    QStringList lines;
    for (KelNodes::UnrestoredLink const& link : links)
        lines << QStringLiteral("%1 (%2) -> %3 (%4)").arg(link.fromNode, link.fromTerminal, link.toNode, link.toTerminal);
    return lines.join(QLatin1Char('\n')).toStdString();
}

Node* ofType(KelNodes::NodeGraph const* graph, QString const& type)
{
    for (Node* node : graph->nodes()) {
        if (node->descriptor() && node->descriptor()->typeId == type)
            return node;
    }
    return nullptr;
}

bool linked(Node* from, char const* output, Node* to, char const* input)
{
    Terminal* out = from ? from->getTerminal(QLatin1String(output)) : nullptr;
    Terminal* in = to ? to->getTerminal(QLatin1String(input)) : nullptr;
    return out && in && out->isConnectedTo(in);
}

// The projects an earlier program wrote: Split's green into the node, the node into Emboss and
// into the effect's picture. The link from Split is the one broken, and the picture renders.
TEST(UnservedLinks, AnOldProjectKeepsThePictureLinkOfAChannelNodeAndBreaksItsSource)
{
    const QImage picture = EffectTest::makeGradientImage(8, 5);
    for (char const* name : {"channel-frame-emboss.vyxsg", "channel-blur-emboss.vyxsg"}) {
        SCOPED_TRACE(name);
        QFile file(QStringLiteral(VYX_TEST_DATA_DIR "/projects/") + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QDomDocument document;
        ASSERT_TRUE(document.setContent(file.readAll()));
        VyxNodeGraph root;
        root.load(document.documentElement(), true, KelNodes::LoadAllConnections);
        VyxNodeGraph* effect = nullptr;
        for (Node* node : root.nodes()) {
            if (!effect)
                effect = dynamic_cast<VyxNodeGraph*>(node);
        }
        ASSERT_NE(effect, nullptr);
        Node* split = ofType(effect, QStringLiteral("operator.split"));
        Node* emboss = ofType(effect, QStringLiteral("operator.emboss"));
        Terminal* pictureColour = effect->destinationNode()->getTerminal(QStringLiteral("rgb"));
        ASSERT_TRUE(split && emboss);
        ASSERT_EQ(pictureColour->numConnections(), 1) << named(root.unrestoredLinks());
        Node* middle = pictureColour->connectedToHost(0);
        EXPECT_TRUE(linked(middle, "out", emboss, "in"));
        EXPECT_FALSE(linked(split, "g", middle, "in"));
        EXPECT_EQ(named(root.unrestoredLinks()), "Split (g) -> " + middle->displayName().toStdString() + " (in)");
        EXPECT_FALSE(EffectTest::renderedPicture(root, &picture).isNull());
    }
}

// Projects in the shape an earlier program wrote: Split's green into the node, the node into the
// picture's colour and its alpha. The node cannot give both: the alpha's link goes with Split's,
// as without its colour the effect would not render.
TEST(UnservedLinks, AnOldProjectOfAChannelNodeFeedingThePicturesColourAndAlphaKeepsItsColour)
{
    const QImage picture = EffectTest::makeTranslucentGradientImage(8, 5, 40, 20, 9);
    for (char const* name : {"channel-frame-picture.vyxsg", "channel-blur-picture.vyxsg"}) {
        SCOPED_TRACE(name);
        QFile file(QStringLiteral(VYX_TEST_DATA_DIR "/projects/") + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QDomDocument document;
        ASSERT_TRUE(document.setContent(file.readAll()));
        VyxNodeGraph root;
        root.load(document.documentElement(), true, KelNodes::LoadAllConnections);
        VyxNodeGraph* effect = nullptr;
        for (Node* node : root.nodes()) {
            if (!effect)
                effect = dynamic_cast<VyxNodeGraph*>(node);
        }
        ASSERT_NE(effect, nullptr);
        Node* split = ofType(effect, QStringLiteral("operator.split"));
        Terminal* pictureColour = effect->destinationNode()->getTerminal(QStringLiteral("rgb"));
        Terminal* pictureAlpha = effect->destinationNode()->getTerminal(QStringLiteral("alpha"));
        ASSERT_NE(split, nullptr);
        ASSERT_EQ(pictureColour->numConnections(), 1) << named(root.unrestoredLinks());
        Node* middle = pictureColour->connectedToHost(0);
        EXPECT_EQ(pictureAlpha->numConnections(), 0);
        EXPECT_FALSE(linked(split, "g", middle, "in"));
        const std::string node = middle->displayName().toStdString();
        EXPECT_EQ(named(root.unrestoredLinks()),
                  "Split (g) -> " + node + " (in)\n" + node + " (out) -> Filtered Image (alpha)");
        EXPECT_FALSE(EffectTest::renderedPicture(root, &picture).isNull());
    }
}

// Split's green through Blur into Join's red and through Sharpen into the picture's colour (a
// hand-made file): the link between Blur and Sharpen is the one broken, as one link costs less
// than Split's and Join's, and the picture keeps its link.
TEST(UnservedLinks, AHandMadeFileLosesTheOneLinkBetweenTheNodesThatFeedAChannelAndThePicture)
{
    const QImage picture = EffectTest::makeGradientImage(8, 5);
    VyxNodeGraph drawn;
    ASSERT_EQ(drawn.setUp(&picture), 0);
    Node* split = drawn.addNode(QStringLiteral("operator.split"), -1);
    Node* blur = drawn.addNode(QStringLiteral("operator.blur"), -1);
    Node* sharpen = drawn.addNode(QStringLiteral("operator.sharpen"), -1);
    Node* join = drawn.addNode(QStringLiteral("operator.join"), -1);
    ASSERT_TRUE(split && blur && sharpen && join);
    drawn.destinationNode()->getTerminal(QStringLiteral("alpha"))->disconnectAll();
    ASSERT_EQ(drawn.sourceNode()->connect(QStringLiteral("rgb"), split, QStringLiteral("rgb")), 0);
    ASSERT_EQ(split->connect(QStringLiteral("g"), blur, QStringLiteral("in")), 0);
    ASSERT_EQ(blur->connect(QStringLiteral("out"), join, QStringLiteral("r")), 0);
    ASSERT_EQ(blur->connect(QStringLiteral("out"), sharpen, QStringLiteral("in")), 0);
    ASSERT_EQ(sharpen->connect(QStringLiteral("out"), drawn.destinationNode(), QStringLiteral("alpha")), 0);
    std::unique_ptr<QDomDocument> stored(drawn.store(drawn.nodes(), false, true, true));
    ASSERT_TRUE(stored);
    // By hand: Sharpen's link goes to the picture's colour instead.
    bool edited = false;
    QDomElement links = stored->documentElement().firstChildElement(QStringLiteral("connections"));
    for (QDomElement c = links.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        for (char const* side : {"terminal1", "terminal2"}) {
            if (c.attribute(QLatin1String(side)) == QLatin1String("alpha")
                && c.attribute(QLatin1String(side == std::string("terminal1") ? "terminal2" : "terminal1")) == QLatin1String("out")) {
                c.setAttribute(QLatin1String(side), QStringLiteral("rgb"));
                edited = true;
            }
        }
    }
    ASSERT_TRUE(edited);

    VyxNodeGraph loaded;
    loaded.load(stored->documentElement(), true, KelNodes::LoadAllConnections);
    // The picture's colour reads one link: the source's, which the file lists first, is named too.
    EXPECT_EQ(named(loaded.unrestoredLinks()),
              "Original Image (rgb) -> Filtered Image (rgb)\nBlur (out) -> Sharpen (in)");
    Node* loadedSplit = loaded.findNode(split->uid(), true);
    Node* loadedBlur = loaded.findNode(blur->uid(), true);
    Node* loadedSharpen = loaded.findNode(sharpen->uid(), true);
    Node* loadedJoin = loaded.findNode(join->uid(), true);
    EXPECT_TRUE(linked(loadedSplit, "g", loadedBlur, "in"));
    EXPECT_TRUE(linked(loadedBlur, "out", loadedJoin, "r"));
    EXPECT_TRUE(linked(loadedSharpen, "out", loaded.destinationNode(), "rgb"));
    EXPECT_FALSE(EffectTest::renderedPicture(loaded, &picture).isNull());
}

// Blur stored as giving colour, fed Split's green, read by two Inversions' colour and Join's red
// (a hand-made file): the Inversions read Blur's colour, Join read nothing. Split's link and
// Join's go, not the two that were read.
TEST(UnservedLinks, ALinkWhoseReaderReadNothingGoesBeforeTwoThatWereRead)
{
    VyxNodeGraph drawn;
    Node* split = drawn.addNode(QStringLiteral("operator.split"), -1);
    Node* blur = drawn.addNode(QStringLiteral("operator.blur"), -1);
    Node* join = drawn.addNode(QStringLiteral("operator.join"), -1);
    Node* first = drawn.addNode(QStringLiteral("operator.inversion"), -1);
    Node* second = drawn.addNode(QStringLiteral("operator.inversion"), -1);
    ASSERT_TRUE(split && blur && join && first && second);
    ASSERT_EQ(split->connect(QStringLiteral("g"), blur, QStringLiteral("in")), 0);
    ASSERT_EQ(blur->connect(QStringLiteral("out"), join, QStringLiteral("r")), 0);
    ASSERT_EQ(blur->connect(QStringLiteral("out"), first, QStringLiteral("in")), 0);
    ASSERT_EQ(blur->connect(QStringLiteral("out"), second, QStringLiteral("in")), 0);
    std::unique_ptr<QDomDocument> stored(drawn.store(drawn.nodes(), false, true, true));
    ASSERT_TRUE(stored);
    // By hand: Blur gives colour, and the Inversions read it.
    QDomNodeList kinds = stored->elementsByTagName(QStringLiteral("termflags"));
    ASSERT_EQ(kinds.size(), 1);
    kinds.at(0).toElement().setAttribute(QStringLiteral("out"), QStringLiteral("5"));
    const QStringList inversions{QString::number(first->uid()), QString::number(second->uid())};
    int edited = 0;
    QDomElement links = stored->documentElement().firstChildElement(QStringLiteral("connections"));
    for (QDomElement c = links.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        for (int side : {1, 2}) {
            if (inversions.contains(c.attribute(QStringLiteral("node_uid%1").arg(side)))) {
                c.setAttribute(QStringLiteral("terminal%1").arg(side), QStringLiteral("inRgb"));
                ++edited;
            }
        }
    }
    ASSERT_EQ(edited, 2);

    VyxNodeGraph loaded;
    loaded.load(stored->documentElement(), true, KelNodes::LoadAllConnections);
    EXPECT_EQ(named(loaded.unrestoredLinks()), "Split (g) -> Blur (in)\nBlur (out) -> Join (r)");
    Node* loadedBlur = loaded.findNode(blur->uid(), true);
    EXPECT_TRUE(linked(loadedBlur, "out", loaded.findNode(first->uid(), true), "inRgb"));
    EXPECT_TRUE(linked(loadedBlur, "out", loaded.findNode(second->uid(), true), "inRgb"));
}

} // namespace UnservedLinks
