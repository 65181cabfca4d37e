// Levels fed one channel (a matte) corrects that channel: into the picture's alpha, into a Join's
// channel and, as grey, into a colour reader; Levels fed colour and Threshold give colour only,
// and a wire from them into a one-channel reader is refused in words that name both ends, on
// every road and in either order. A project written before, whose links into or out of Levels
// and Threshold no longer stand, opens with every link that reads something and names the rest.

#include "effects/EffectTestSupport.h"

#include "effects/NodeFilteredImage.h"
#include "effects/NodeOriginalImage.h"
#include "effects/NodeJoin.h"
#include "effects/NodeSplit.h"
#include "effects/VyxNodeGraph.h"
#include "effects/color/NodeInversion.h"
#include "effects/color/NodeLevels.h"
#include "effects/color/NodeThreshold.h"
#include "nodes/Terminal.h"
#include "nodes/UnrestoredLink.h"
#include "params/ParameterContainer.h"

#include <QDomDocument>
#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace KelVyxNodes;
using EffectTest::EffectHarness;

namespace {

constexpr int kMatteWidth = 6;
constexpr std::array<int, kMatteWidth> kMatteAlpha{0, 60, 100, 150, 200, 255};
// The green channel runs the other way, so a read of the wrong channel shows.
constexpr std::array<int, kMatteWidth> kMatteGreen{255, 200, 150, 100, 60, 0};

QImage mattePicture()
{
    QImage image(kMatteWidth, 1, QImage::Format_ARGB32);
    for (int x = 0; x < kMatteWidth; ++x)
        image.setPixel(x, 0, unsigned(kMatteAlpha[x]) << 24 | unsigned(30 + 40 * x) << 16 | unsigned(kMatteGreen[x]) << 8 | 200u);
    return image;
}

// A setting and, worked out from the stretch and the exponent, what it makes of the channel
// values 0, 60, 100, 150, 200 and 255.
struct MatteSetting
{
    int black;
    int white;
    int gamma;
    std::array<int, kMatteWidth> of; // of each value in kMatteAlpha's order
    int at(int value) const
    {
        for (int i = 0; i < kMatteWidth; ++i) {
            if (kMatteAlpha[i] == value)
                return of[i];
        }
        ADD_FAILURE() << "no worked value for " << value;
        return -1;
    }
};

// 100..200: factor 2.55 (2.5499... in double), truncated: 150 -> 127, 200 -> 254.
// Gamma -50: exponent 2, (v / 255)^2 x 255 rounded half up: 60 -> 14.12 -> 14, 200 -> 156.86 -> 157.
// 50..150, gamma 50: exponent 5 / 55; 60 stretches to 25, (25 / 255)^0.0909 x 255 = 206.5 -> 206;
// 100 to 127 -> 239.3 -> 239; 150 to 254 -> 254.9 -> 255.
const std::array<MatteSetting, 3> kMatteSettings{{
    {100, 200, 0, {0, 0, 0, 127, 254, 254}},
    {0, 255, -50, {0, 14, 39, 88, 157, 255}},
    {50, 150, 50, {0, 206, 239, 255, 255, 255}},
}};

void applyMatte(NodeLevels* levels, MatteSetting const& s)
{
    auto* c = levels->paramContainer();
    ASSERT_EQ(c->setIntParam(QStringLiteral("Black point"), s.black), 0);
    ASSERT_EQ(c->setIntParam(QStringLiteral("White point"), s.white), 0);
    ASSERT_EQ(c->setIntParam(QStringLiteral("Gamma"), s.gamma), 0);
}

int matteLink(KelNodes::Node* a, char const* from, KelNodes::Node* b, char const* to)
{
    return a->connect(QString::fromLatin1(from), b, QString::fromLatin1(to));
}

KelNodes::Terminal* matteTerminal(KelNodes::Node* node, char const* name)
{
    return node->getTerminal(QString::fromLatin1(name));
}

} // namespace

TEST(LevelsMatte, TheSourcesAlphaThroughLevelsMakesTheMatteFollowItsSettings)
{
    for (MatteSetting const& s : kMatteSettings) {
        SCOPED_TRACE(testing::Message() << "black " << s.black << ", white " << s.white << ", gamma " << s.gamma);
        // Both orders: the reader first, and the source first.
        for (bool readerFirst : {true, false}) {
            EffectHarness h(mattePicture());
            auto* levels = h.add<NodeLevels>();
            applyMatte(levels, s);
            if (readerFirst) {
                ASSERT_EQ(h.link(levels, QStringLiteral("out"), h.destination(), QStringLiteral("alpha")), 0);
            }
            ASSERT_EQ(h.link(h.source(), QStringLiteral("alpha"), levels, QStringLiteral("source")), 0);
            if (!readerFirst) {
                ASSERT_EQ(h.link(levels, QStringLiteral("out"), h.destination(), QStringLiteral("alpha")), 0);
            }
            ASSERT_EQ(h.render(), 0);
            for (int x = 0; x < kMatteWidth; ++x) {
                EXPECT_EQ(qAlpha(h.pixel(x, 0)), s.of[x]) << "alpha " << kMatteAlpha[x];
                EXPECT_EQ(h.rgb(x, 0), mattePicture().pixel(x, 0) & 0xFFFFFFu) << "the colour is the source's";
            }
        }
    }
}

TEST(LevelsMatte, AMatteThroughLevelsIsReadAsOneChannelOrAsGrey)
{
    for (MatteSetting const& s : kMatteSettings) {
        SCOPED_TRACE(testing::Message() << "black " << s.black << ", white " << s.white << ", gamma " << s.gamma);
        {
            // Split's green through Levels into a Join's red.
            EffectHarness h(mattePicture());
            auto* split = h.add<NodeSplit>();
            auto* levels = h.add<NodeLevels>();
            auto* join = h.add<NodeJoin>();
            applyMatte(levels, s);
            ASSERT_EQ(h.link(h.source(), QStringLiteral("rgb"), split, QStringLiteral("rgb")), 0);
            ASSERT_EQ(h.link(split, QStringLiteral("g"), levels, QStringLiteral("source")), 0);
            ASSERT_EQ(h.link(levels, QStringLiteral("out"), join, QStringLiteral("r")), 0);
            ASSERT_EQ(h.link(split, QStringLiteral("g"), join, QStringLiteral("g")), 0);
            h.output(join, QStringLiteral("rgb"));
            ASSERT_EQ(h.render(), 0);
            for (int x = 0; x < kMatteWidth; ++x) {
                EXPECT_EQ(qRed(h.pixel(x, 0)), s.at(kMatteGreen[x])) << "green " << kMatteGreen[x];
                EXPECT_EQ(qGreen(h.pixel(x, 0)), kMatteGreen[x]);
            }
        }
        {
            // The source's alpha through Levels into the picture's colour: the corrected matte as grey.
            EffectHarness h(mattePicture());
            auto* levels = h.add<NodeLevels>();
            applyMatte(levels, s);
            ASSERT_EQ(h.link(h.source(), QStringLiteral("alpha"), levels, QStringLiteral("source")), 0);
            h.output(levels, QStringLiteral("out"));
            ASSERT_EQ(h.render(), 0);
            for (int x = 0; x < kMatteWidth; ++x)
                EXPECT_EQ(h.rgb(x, 0), unsigned(s.of[x]) * 0x010101u) << "alpha " << kMatteAlpha[x];
        }
    }
}

TEST(LevelsMatte, ColourOfLevelsOrThresholdIntoAOneChannelReaderIsRefusedInWords)
{
    EffectHarness h(mattePicture());
    auto* levels = h.add<NodeLevels>();
    auto* threshold = h.add<NodeThreshold>();
    auto* join = h.add<NodeJoin>();
    auto* inversion = h.add<NodeInversion>();
    ASSERT_EQ(h.link(h.source(), QStringLiteral("rgb"), levels, QStringLiteral("source")), 0);
    ASSERT_EQ(h.link(h.source(), QStringLiteral("rgb"), threshold, QStringLiteral("source")), 0);
    const QString wiring = EffectTest::wiring(h.graph()).join(QLatin1Char('\n'));
    struct Refused
    {
        KelNodes::Terminal* output;
        KelNodes::Terminal* input;
    };
    const Refused refused[] = {
        {matteTerminal(levels, "out"), matteTerminal(join, "r")},
        {matteTerminal(levels, "out"), matteTerminal(h.destination(), "alpha")},
        {matteTerminal(levels, "out"), matteTerminal(inversion, "in")},
        {matteTerminal(threshold, "out"), matteTerminal(join, "r")},
        {matteTerminal(threshold, "out"), matteTerminal(h.destination(), "alpha")},
        {matteTerminal(threshold, "out"), matteTerminal(inversion, "in")},
    };
    for (Refused const& r : refused) {
        SCOPED_TRACE((r.output->hostNode()->displayName() + QStringLiteral(" to ") + r.input->hostNode()->displayName()
                      + QStringLiteral(" (") + r.input->name() + QStringLiteral(")")).toStdString());
        EXPECT_FALSE(r.input->canConnect(r.output)) << "lit as a target";
        const QString why = r.input->refusal(r.output);
        EXPECT_NE(r.output->connect(r.input), 0);
        EXPECT_TRUE(why.contains(QStringLiteral("\"%1\" (%2)").arg(r.output->hostNode()->displayName(), r.output->name())))
            << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("\"%1\" (%2)").arg(r.input->hostNode()->displayName(), r.input->name())))
            << why.toStdString();
        EXPECT_EQ(EffectTest::wiring(h.graph()).join(QLatin1Char('\n')).toStdString(), wiring.toStdString())
            << "a refused wire changed the links or kinds";
    }
}

TEST(LevelsMatte, ColourIntoALevelsThatFeedsAOneChannelReaderIsRefusedInWords)
{
    EffectHarness h(mattePicture());
    auto* levels = h.add<NodeLevels>();
    ASSERT_EQ(h.link(levels, QStringLiteral("out"), h.destination(), QStringLiteral("alpha")), 0);
    // Fed nothing yet, it may still carry a matte; colour it cannot pass on to the alpha.
    KelNodes::Terminal* colour = matteTerminal(h.source(), "rgb");
    KelNodes::Terminal* source = matteTerminal(levels, "source");
    const QString wiring = EffectTest::wiring(h.graph()).join(QLatin1Char('\n'));
    const QString why = source->refusal(colour);
    EXPECT_NE(colour->connect(source), 0);
    EXPECT_TRUE(why.contains(QStringLiteral("\"%1\" (rgb)").arg(h.source()->displayName()))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("\"%1\" (alpha)").arg(h.destination()->displayName()))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("\"Levels\""))) << why.toStdString();
    EXPECT_EQ(EffectTest::wiring(h.graph()).join(QLatin1Char('\n')).toStdString(), wiring.toStdString());
    // The alpha takes the matte.
    EXPECT_EQ(h.link(h.source(), QStringLiteral("alpha"), levels, QStringLiteral("source")), 0);
}

TEST(LevelsMatte, AnOldProjectOpensWithEveryLinkThatReadsAndNamesTheRest)
{
    // What an earlier version wrote: Levels fed the source's alpha into the picture's alpha (it
    // read the photo's colour there), Levels fed colour into a Join's red and Threshold into an
    // Inversion (both read nothing).
    VyxNodeGraph written;
    QImage picture = mattePicture();
    ASSERT_EQ(written.setUp(&picture), 0);
    auto* matte = new NodeLevels(-1);
    auto* coloured = new NodeLevels(-1);
    auto* threshold = new NodeThreshold(-1);
    auto* join = new NodeJoin(-1);
    auto* inversion = new NodeInversion(-1);
    for (KelNodes::Node* node : std::initializer_list<KelNodes::Node*>{matte, coloured, threshold, join, inversion})
        written.addNode(node, -1);
    applyMatte(matte, kMatteSettings[0]);
    written.destinationNode()->getTerminal(QStringLiteral("alpha"))->disconnectAll();
    ASSERT_EQ(matteLink(written.sourceNode(), "alpha", matte, "source"), 0);
    ASSERT_EQ(matteLink(written.sourceNode(), "rgb", coloured, "source"), 0);
    ASSERT_EQ(matteLink(written.sourceNode(), "rgb", threshold, "source"), 0);
    std::unique_ptr<QDomDocument> document(written.store(written.nodes(), false, true, true));
    ASSERT_TRUE(document);
    QDomElement connections = document->documentElement().firstChildElement(QStringLiteral("connections"));
    ASSERT_FALSE(connections.isNull());
    auto addLink = [&](KelNodes::Node* a, char const* ta, KelNodes::Node* b, char const* tb) {
        QDomElement link = document->createElement(QStringLiteral("connection"));
        link.setAttribute(QStringLiteral("node_uid1"), a->uid());
        link.setAttribute(QStringLiteral("node_uid2"), b->uid());
        link.setAttribute(QStringLiteral("terminal1"), QString::fromLatin1(ta));
        link.setAttribute(QStringLiteral("terminal2"), QString::fromLatin1(tb));
        connections.appendChild(link);
    };
    // The picture's alpha link as the old program wrote it: the picture's uid was the lower.
    addLink(written.destinationNode(), "alpha", matte, "out");
    addLink(coloured, "out", join, "r");
    addLink(threshold, "out", inversion, "in");

    VyxNodeGraph loaded;
    loaded.load(document->documentElement(), true, KelNodes::LoadAllConnections);
    QStringList lost;
    for (KelNodes::UnrestoredLink const& link : loaded.unrestoredLinks())
        lost << link.fromNode + QLatin1Char(' ') + link.fromTerminal + QStringLiteral(" -> ") + link.toNode
                    + QLatin1Char(' ') + link.toTerminal;
    lost.sort();
    EXPECT_EQ(lost.join(QLatin1Char('\n')).toStdString(), "Levels out -> Join r\nThreshold out -> Inversion in");
    // The matte link stands and renders the corrected alpha.
    const QImage rendered = EffectTest::renderedPicture(loaded, &picture);
    ASSERT_FALSE(rendered.isNull());
    for (int x = 0; x < kMatteWidth; ++x)
        EXPECT_EQ(qAlpha(rendered.pixel(x, 0)), kMatteSettings[0].of[x]) << "alpha " << kMatteAlpha[x];
}
