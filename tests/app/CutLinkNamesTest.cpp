// The links an old project names that cannot be made again are listed with a mark for each node
// that shares its name with another in its effect (two Levels): the mark holds of that node alone,
// and a refusal that names the node after the project opened gives it the same mark.

#include "app/UnrestoredLinksText.h"
#include "effects/NodeFilteredImage.h"
#include "effects/NodeOriginalImage.h"
#include "effects/VyxNodeGraph.h"
#include "nodes/Node.h"
#include "nodes/Terminal.h"

#include <QDomDocument>
#include <QDomElement>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace {

using KelNodes::Node;
using KelNodes::Terminal;
using KelVyxNodes::VyxNodeGraph;

Terminal* endOf(Node* node, char const* name)
{
    return node ? node->getTerminal(QString::fromLatin1(name)) : nullptr;
}

void addLink(QDomDocument& document, Node const* from, char const* output, Node const* to, char const* input)
{
    QDomElement links = document.documentElement().firstChildElement(QStringLiteral("connections"));
    QDomElement link = document.createElement(QStringLiteral("connection"));
    link.setAttribute(QStringLiteral("node_uid1"), from->uid());
    link.setAttribute(QStringLiteral("node_uid2"), to->uid());
    link.setAttribute(QStringLiteral("terminal1"), QString::fromLatin1(output));
    link.setAttribute(QStringLiteral("terminal2"), QString::fromLatin1(input));
    links.appendChild(link);
}

} // namespace

// One Levels reads the photo, the other an Inversion of it; an earlier program wrote a link from
// each into a Join's channels, which a Levels fed colour cannot feed. Both links are cut, and the
// two lines tell the two Levels apart by the input of their own and what feeds it.
TEST(CutLinkNames, AnOldProjectsTwoLevelsThatLostALinkAreToldApart)
{
    QImage photo(6, 4, QImage::Format_ARGB32);
    photo.fill(0xC0336699u);
    VyxNodeGraph drawn;
    ASSERT_EQ(drawn.setUp(&photo), 0);
    Node* inversion = drawn.addNode(QStringLiteral("operator.inversion"), -1);
    Node* first = drawn.addNode(QStringLiteral("operator.levels"), -1);
    Node* second = drawn.addNode(QStringLiteral("operator.levels"), -1);
    Node* join = drawn.addNode(QStringLiteral("operator.join"), -1);
    ASSERT_TRUE(inversion && first && second && join);
    Node* photoNode = drawn.sourceNode();
    ASSERT_EQ(endOf(photoNode, "rgb")->connect(endOf(inversion, "inRgb")), 0);
    ASSERT_EQ(endOf(photoNode, "rgb")->connect(endOf(first, "source")), 0);
    ASSERT_EQ(endOf(inversion, "outRgb")->connect(endOf(second, "source")), 0);
    std::unique_ptr<QDomDocument> document(drawn.store(drawn.nodes(), false, true, true));
    ASSERT_TRUE(document);
    addLink(*document, first, "out", join, "r");
    addLink(*document, second, "out", join, "g");

    VyxNodeGraph opened;
    opened.load(document->documentElement(), true, KelNodes::LoadAllConnections);
    ASSERT_EQ(opened.unrestoredLinks().size(), 2);
    const QStringList lines = UnrestoredLinksText::lines(opened.unrestoredLinks()).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0).toStdString(),
              "The link from \"Levels\" (out) [its (source) fed by \"Original Image\" (rgb)] to \"Join\" (r) could not be "
              "made again: the two do not take the same kind of value.");
    EXPECT_EQ(lines.at(1).toStdString(),
              "The link from \"Levels\" (out) [its (source) fed by \"Inversion\" (outRgb)] to \"Join\" (g) could not be "
              "made again: the two do not take the same kind of value.");

    // Each mark holds of its Levels alone, as the project opened.
    Node* openedFirst = opened.findNode(first->uid(), true);
    Node* openedSecond = opened.findNode(second->uid(), true);
    Node* openedInversion = opened.findNode(inversion->uid(), true);
    ASSERT_TRUE(openedFirst && openedSecond && openedInversion);
    EXPECT_TRUE(endOf(opened.sourceNode(), "rgb")->isConnectedTo(endOf(openedFirst, "source")));
    EXPECT_FALSE(endOf(opened.sourceNode(), "rgb")->isConnectedTo(endOf(openedSecond, "source")));
    EXPECT_TRUE(endOf(openedInversion, "outRgb")->isConnectedTo(endOf(openedSecond, "source")));
    EXPECT_FALSE(endOf(openedInversion, "outRgb")->isConnectedTo(endOf(openedFirst, "source")));

    // A refusal that names the first Levels later marks it the same way.
    const QString refusal = endOf(opened.destinationNode(), "alpha")->refusal(endOf(openedFirst, "out"));
    EXPECT_NE(refusal.indexOf(QStringLiteral("\"Levels\" (out) [its (source) fed by \"Original Image\" (rgb)]")), -1)
        << refusal.toStdString();
}
