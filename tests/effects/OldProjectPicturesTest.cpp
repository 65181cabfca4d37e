// A project written before the kinds followed the links opens with the picture its writer saw:
// where its links cannot all stand, the one cut is a link whose reader read nothing then (a
// Levels' colour into the picture's alpha, which kept its own), and the Open box names it.

#include "EffectTestSupport.h"

#include "effects/VyxNodeGraph.h"
#include "nodes/Node.h"
#include "nodes/Terminal.h"
#include "nodes/UnrestoredLink.h"
#include "params/ParameterContainer.h"

#include <QDomDocument>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace KelVyxNodes;
using KelNodes::Node;
using KelNodes::Terminal;

namespace OldProjectPictures {

std::string named(QList<KelNodes::UnrestoredLink> const& links)
{
    QStringList lines;
    for (KelNodes::UnrestoredLink const& link : links)
        lines << QStringLiteral("%1 (%2) -> %3 (%4)").arg(link.fromNode, link.fromTerminal, link.toNode, link.toTerminal);
    return lines.join(QLatin1Char('\n')).toStdString();
}

bool linked(Node* from, char const* output, Node* to, char const* input)
{
    Terminal* out = from ? from->getTerminal(QLatin1String(output)) : nullptr;
    Terminal* in = to ? to->getTerminal(QLatin1String(input)) : nullptr;
    return out && in && out->isConnectedTo(in);
}

// One old project: an effect whose picture's colour reads `colour` (node, terminal) and whose
// alpha the old program let `alpha` (node, terminal) feed, though it found nothing to read there.
struct OldProject
{
    std::unique_ptr<QDomDocument> written; // the file as the old program wrote it
    std::unique_ptr<QDomDocument> seen;    // the same without the link that fed nothing
};

// The old program wrote a node's section and a link as the program writes them now (Levels and
// Threshold write their parameters only, as they always did); the one link no longer drawable,
// into the picture's alpha, is written into the file as the old program listed it.
void write(VyxNodeGraph& drawn, Node* picture, Node* alphaFrom, char const* alphaTerminal, OldProject& project)
{
    project.seen.reset(drawn.store(drawn.nodes(), false, true, true));
    ASSERT_TRUE(project.seen);
    project.written = std::make_unique<QDomDocument>(project.seen->cloneNode(true).toDocument());
    QDomElement links = project.written->documentElement().firstChildElement(QStringLiteral("connections"));
    ASSERT_FALSE(links.isNull());
    QDomElement alpha = project.written->createElement(QStringLiteral("connection"));
    alpha.setAttribute(QStringLiteral("node_uid1"), picture->uid());
    alpha.setAttribute(QStringLiteral("node_uid2"), alphaFrom->uid());
    alpha.setAttribute(QStringLiteral("terminal1"), QStringLiteral("alpha"));
    alpha.setAttribute(QStringLiteral("terminal2"), QLatin1String(alphaTerminal));
    links.appendChild(alpha);
}

Node* added(VyxNodeGraph& graph, char const* type)
{
    Node* node = graph.addNode(QLatin1String(type), -1);
    EXPECT_NE(node, nullptr) << type;
    return node;
}

void setLevels(Node* levels)
{
    KelUtils::ParameterContainer* c = levels->paramContainer();
    ASSERT_EQ(c->setIntParam(QStringLiteral("Black point"), 30), 0);
    ASSERT_EQ(c->setIntParam(QStringLiteral("White point"), 190), 0);
}

struct Shape
{
    char const* name;
    // Draws the effect as the program draws it now, and says which node fed the alpha.
    std::function<Node*(VyxNodeGraph&)> draw;
    char const* alphaTerminal;
    char const* cut; // the link the Open box names
};

TEST(OldProjectPictures, ALevelsOrThresholdThatFedThePicturesAlphaNothingLosesThatLinkAndThePictureIsTheWritersOwn)
{
    const QImage photo = EffectTest::makeTranslucentGradientImage(9, 6, 200, 0, 0);
    const std::vector<Shape> shapes{
        {"colour -> Levels -> alpha",
         [](VyxNodeGraph& g) {
             Node* levels = added(g, "operator.levels");
             setLevels(levels);
             EXPECT_EQ(g.sourceNode()->connect(QStringLiteral("rgb"), levels, QStringLiteral("source")), 0);
             EXPECT_EQ(levels->connect(QStringLiteral("out"), g.destinationNode(), QStringLiteral("rgb")), 0);
             return levels;
         },
         "out", "Levels (out) -> Filtered Image (alpha)"},
        {"Inversion's colour -> Levels -> alpha",
         [](VyxNodeGraph& g) {
             Node* inversion = added(g, "operator.inversion");
             Node* levels = added(g, "operator.levels");
             setLevels(levels);
             EXPECT_EQ(g.sourceNode()->connect(QStringLiteral("rgb"), inversion, QStringLiteral("inRgb")), 0);
             EXPECT_EQ(inversion->connect(QStringLiteral("outRgb"), levels, QStringLiteral("source")), 0);
             EXPECT_EQ(inversion->connect(QStringLiteral("outRgb"), g.destinationNode(), QStringLiteral("rgb")), 0);
             return levels;
         },
         "out", "Levels (out) -> Filtered Image (alpha)"},
        {"Threshold -> Levels -> alpha",
         [](VyxNodeGraph& g) {
             Node* threshold = added(g, "operator.threshold");
             Node* levels = added(g, "operator.levels");
             setLevels(levels);
             EXPECT_EQ(g.sourceNode()->connect(QStringLiteral("rgb"), threshold, QStringLiteral("source")), 0);
             EXPECT_EQ(threshold->connect(QStringLiteral("out"), levels, QStringLiteral("source")), 0);
             EXPECT_EQ(levels->connect(QStringLiteral("out"), g.destinationNode(), QStringLiteral("rgb")), 0);
             return levels;
         },
         "out", "Levels (out) -> Filtered Image (alpha)"},
        {"colour -> Threshold -> alpha",
         [](VyxNodeGraph& g) {
             Node* threshold = added(g, "operator.threshold");
             EXPECT_EQ(g.sourceNode()->connect(QStringLiteral("rgb"), threshold, QStringLiteral("source")), 0);
             EXPECT_EQ(threshold->connect(QStringLiteral("out"), g.destinationNode(), QStringLiteral("rgb")), 0);
             return threshold;
         },
         "out", "Threshold (out) -> Filtered Image (alpha)"},
    };
    for (Shape const& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // The project: one effect between the photo and the picture shown.
        VyxNodeGraph drawn;
        ASSERT_EQ(drawn.setUp(&photo), 0);
        VyxNodeGraph* effect = drawn.addSubGraph(-1);
        ASSERT_NE(effect, nullptr);
        ASSERT_EQ(effect->setUp(&photo), 0);
        ASSERT_EQ(drawn.sourceNode()->connect(QStringLiteral("rgb"), effect, QStringLiteral("rgbIn")), 0);
        ASSERT_EQ(drawn.sourceNode()->connect(QStringLiteral("alpha"), effect, QStringLiteral("alphaIn")), 0);
        ASSERT_EQ(effect->connect(QStringLiteral("rgbOut"), drawn.destinationNode(), QStringLiteral("rgb")), 0);
        ASSERT_EQ(effect->connect(QStringLiteral("alphaOut"), drawn.destinationNode(), QStringLiteral("alpha")), 0);
        effect->destinationNode()->getTerminal(QStringLiteral("alpha"))->disconnectAll();
        Node* alphaFrom = shape.draw(*effect);
        ASSERT_NE(alphaFrom, nullptr);
        OldProject project;
        ASSERT_NO_FATAL_FAILURE(write(drawn, effect->destinationNode(), alphaFrom, shape.alphaTerminal, project));

        // What the old program showed: the picture's colour as drawn, its alpha the photo's own.
        VyxNodeGraph seen;
        seen.load(project.seen->documentElement(), true, KelNodes::LoadAllConnections);
        ASSERT_EQ(named(seen.unrestoredLinks()), "");
        const QImage expected = EffectTest::renderedPicture(seen, &photo);
        ASSERT_FALSE(expected.isNull());

        VyxNodeGraph opened;
        opened.load(project.written->documentElement(), true, KelNodes::LoadAllConnections);
        EXPECT_EQ(named(opened.unrestoredLinks()), shape.cut);
        EXPECT_EQ(EffectTest::wiring(&opened).join(QLatin1Char('\n')).toStdString(),
                  EffectTest::wiring(&seen).join(QLatin1Char('\n')).toStdString())
            << "every link but the alpha's kept, with the kinds it has when drawn";
        const QImage shown = EffectTest::renderedPicture(opened, &photo);
        ASSERT_FALSE(shown.isNull());
        ASSERT_EQ(shown.size(), expected.size());
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                ASSERT_EQ(shown.pixel(x, y), expected.pixel(x, y)) << "at " << x << "," << y;
                ASSERT_EQ(qAlpha(shown.pixel(x, y)), 200) << "at " << x << "," << y;
            }
        }
    }
}

} // namespace OldProjectPictures
