// Every sequence of up to three steps a user takes with wires over the source, a Split, two nodes
// that re-kind their terminals, a Join, an Inversion and the picture (or the source, a Convert 3D
// to 1D fed its colour, two such nodes and the picture): a wire drawn into a free input, dropped
// on a linked one, or picked up. Whether a step is taken depends only on the links that would
// stand after it; a refused one changes nothing; the same links always carry the same kinds; a
// step undone gives back the links and kinds before it; every node that re-kinds reads a kind its
// wire's terminal offers and offers its readers one they take; and the picture of each state is
// the one the project renders when saved and loaded again.

#include "EffectTestSupport.h"
#include "OutputPromise.h"
#include "OutputRoads.h"
#include "RekindingTypes.h"
#include "SanitizedSweep.h"

#include "effects/BaseGeneratorNode.h"
#include "effects/color/NodeConvert3Dto1D.h"
#include "effects/NodeFilteredImage.h"
#include "effects/NodeOriginalImage.h"
#include "effects/NodeTypeRegistry.h"
#include "effects/VyxNodeGraph.h"
#include "io/XmlDocumentWriter.h"
#include "nodes/KindSettling.h"
#include "nodes/Node.h"
#include "nodes/Terminal.h"

#include <QDomDocument>
#include <QHash>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include <bitset>
#include <cstdio>
#include <memory>

using namespace KelVyxNodes;
using KelNodes::Node;
using KelNodes::Terminal;

namespace WireRoads {

constexpr int kMaxSteps = 3;

using Links = std::bitset<256>; // output index * 16 + input index
constexpr int kRow = 16;

QString wiring(KelNodes::NodeGraph const* graph)
{
    return EffectTest::wiring(graph).join(QLatin1Char('\n'));
}

unsigned int carried(BaseGeneratorNode const* node)
{
    return (node->toBase3DGenerator() ? 4u : 0u) | (node->toBase1DGenerator() ? 2u : 0u);
}

// What a re-kinding node may read through a wire: what the terminal shows, and the colour a
// Convert 3D to 1D also offers behind its one channel to a reader that takes either kind.
unsigned int offeredThrough(Terminal const* peer)
{
    const bool convert = dynamic_cast<NodeConvert3Dto1D const*>(peer->hostNode()) != nullptr;
    return (peer->outputMask() & 6u) | (convert ? 4u : 0u);
}

// The nodes around the two re-kinding ones; or, for Tone, around one: a Levels and a Threshold
// beside the source's alpha and a Split's channel, read by a Join's "r", a mixer's one-channel
// input, a Blend's "opacity" and the picture.
enum class Shape { SplitJoin, Convert, Tone };

class Scene
{
public:
    Scene(QImage const* picture, QString const& first, QString const& second, Shape shape)
    {
        EXPECT_EQ(m_root.setUp(picture), 0);
        Node* source = m_root.sourceNode();
        Node* destination = m_root.destinationNode();
        Node* a = m_root.addNode(first, -1);
        Node* b = shape == Shape::Tone ? nullptr : m_root.addNode(second, -1);
        QList<Node*> nodes{source};
        Node* split = nullptr;
        if (shape == Shape::SplitJoin) {
            split = m_root.addNode(QStringLiteral("operator.split"), -1);
            nodes << split << a << b << m_root.addNode(QStringLiteral("operator.join"), -1)
                  << m_root.addNode(QStringLiteral("operator.inversion"), -1) << destination;
        } else if (shape == Shape::Tone) {
            split = m_root.addNode(QStringLiteral("operator.split"), -1);
            Node* threshold = m_root.addNode(QStringLiteral("operator.threshold"), -1);
            Node* mixer = m_root.addNode(QStringLiteral("operator.weightmix"), -1);
            Node* blend = m_root.addNode(QStringLiteral("operator.blend"), -1);
            Node* join = m_root.addNode(QStringLiteral("operator.join"), -1);
            Node* levels = m_root.addNode(QStringLiteral("operator.levels"), -1);
            nodes << split << levels << a << threshold << join << mixer << blend << destination;
            // Only these terminals take steps; Split and Threshold read the source throughout.
            m_only = {{split, QStringLiteral("g")},       {threshold, QStringLiteral("out")},
                      {join, QStringLiteral("r")},        {mixer, QStringLiteral("in1 1d")},
                      {blend, QStringLiteral("opacity")}, {destination, QStringLiteral("rgb")},
                      {destination, QStringLiteral("alpha")}, {source, QStringLiteral("rgb")},
                      {source, QStringLiteral("alpha")}};
            EXPECT_EQ(source->getTerminal(QStringLiteral("rgb"))->connect(threshold->getTerminal(QStringLiteral("source"))), 0);
        } else {
            // The Convert reads the source's colour throughout: only its output takes steps.
            m_convert = m_root.addNode(QStringLiteral("operator.convert3dto1d"), -1);
            nodes << m_convert << a << b << destination;
        }
        for (Node* node : std::as_const(nodes)) {
            EXPECT_NE(node, nullptr);
            if (!node)
                continue;
            for (Terminal* t : node->terminalList()) {
                if (t->hostNode() != node || !wanted(node, t))
                    continue;
                if (t->isOutput())
                    m_outputs.append(t);
                if (t->isInput())
                    m_inputs.append(t);
            }
        }
        EXPECT_LE(m_outputs.size() * kRow, 256);
        EXPECT_LE(m_inputs.size(), kRow);
        // The picture starts as the source's colour, its alpha free; Split reads the source.
        destination->getTerminal(QStringLiteral("alpha"))->disconnectAll();
        Terminal* colour = source->getTerminal(QStringLiteral("rgb"));
        if (!colour->isConnectedTo(destination->getTerminal(QStringLiteral("rgb"))))
            EXPECT_EQ(colour->connect(destination->getTerminal(QStringLiteral("rgb"))), 0);
        EXPECT_EQ(colour->connect((split ? split : m_convert)->getTerminal(QStringLiteral("rgb"))), 0);
    }

    // The terminals the steps use: a re-kinding node's own two, of a Split's or a Join's
    // channels, alike but for the channel, two, and the Convert's output.
    bool wanted(Node* node, Terminal* t) const
    {
        if (!m_only.isEmpty() && !dynamic_cast<BaseGeneratorNode*>(node))
            return m_only.contains(qMakePair(node, t->name()));
        if (auto* generator = dynamic_cast<BaseGeneratorNode*>(node))
            return t == generator->inputTerminal() || t == generator->outputTerminal();
        if (node == m_convert)
            return t->isOutput();
        return t->name() != QLatin1String("b") && t->name() != QLatin1String("gray");
    }

    VyxNodeGraph& root() { return m_root; }
    QList<Terminal*> const& outputs() const { return m_outputs; }
    QList<Terminal*> const& inputs() const { return m_inputs; }

    Links links() const
    {
        Links links;
        for (int i = 0; i < m_inputs.size(); ++i) {
            for (Terminal const* peer : m_inputs.at(i)->connections()) {
                const int o = int(m_outputs.indexOf(const_cast<Terminal*>(peer)));
                EXPECT_GE(o, 0);
                if (o >= 0)
                    links.set(std::size_t(o * kRow + i));
            }
        }
        return links;
    }

    QByteArray kinds() const
    {
        QByteArray bytes;
        for (QList<Terminal*> const* list : {&m_outputs, &m_inputs}) {
            for (Terminal const* t : *list) {
                bytes.append(char(t->inputMask()));
                bytes.append(char(t->outputMask()));
            }
        }
        return bytes;
    }

    // Makes exactly `wanted` stand again, as an undo step does.
    QList<KelNodes::KindSettling::Unserved> restore(Links const& wanted)
    {
        const Links now = links();
        KelNodes::KindSettling settling;
        for (int o = 0; o < m_outputs.size(); ++o) {
            for (int i = 0; i < m_inputs.size(); ++i) {
                const std::size_t bit = std::size_t(o * kRow + i);
                if (now.test(bit) && !wanted.test(bit))
                    m_outputs.at(o)->disconnect(m_inputs.at(i));
            }
        }
        for (int o = 0; o < m_outputs.size(); ++o) {
            for (int i = 0; i < m_inputs.size(); ++i) {
                const std::size_t bit = std::size_t(o * kRow + i);
                if (!now.test(bit) && wanted.test(bit))
                    EXPECT_EQ(m_outputs.at(o)->connect(m_inputs.at(i)), 0);
            }
        }
        return settling.settle();
    }

    // Each re-kinding node reads a kind its wire's terminal offers and gives its readers one they
    // take; every other input reads its wire's own value of a kind the terminal shows and it takes.
    void expectReadsWhatWiresOffer() const
    {
        for (Node* node : m_root.nodes()) {
            auto* generator = dynamic_cast<BaseGeneratorNode*>(node);
            if (!generator) {
                for (Terminal const* input : node->terminalList()) {
                    if (input->hostNode() != node || !input->isInput())
                        continue;
                    for (Terminal const* peer : input->connections()) {
                        const unsigned int kinds = input->kindsFrom(peer) & 6u;
                        EXPECT_NE(kinds, 0u) << node->displayName().toStdString() << " (" << input->name().toStdString() << ")";
                        bool read = false;
                        for (unsigned int kind : {2u, 4u})
                            read = read || ((kinds & kind) && OutputPromise::gives(peer, kind));
                        EXPECT_TRUE(read) << node->displayName().toStdString() << " (" << input->name().toStdString()
                                          << ") reads nothing of its own through " << peer->name().toStdString();
                    }
                }
                continue;
            }
            const unsigned int kind = generator->kindRead();
            if (Terminal* in = generator->inputTerminal()) {
                for (Terminal const* peer : in->connections()) {
                    EXPECT_EQ(kind & ~offeredThrough(peer), 0u)
                        << node->displayName().toStdString() << " reads through " << peer->name().toStdString();
                    EXPECT_NE(kind, 0u) << node->displayName().toStdString() << " reads nothing";
                    EXPECT_TRUE(kind == 0u || OutputPromise::gives(peer, kind) || !(peer->outputMask() & kind))
                        << node->displayName().toStdString() << " reads another terminal's value";
                }
            }
            if (Terminal* out = generator->outputTerminal()) {
                const unsigned int given = kind ? generator->kindsGivenReading(kind) : out->outputMask() & 6u;
                for (Terminal const* reader : out->connections())
                    EXPECT_NE(given & reader->inputMask(), 0u)
                        << node->displayName().toStdString() << " feeds " << reader->name().toStdString();
                OutputPromise::expectGivesWhatItShows(out);
            }
        }
    }

private:
    VyxNodeGraph m_root;
    Node* m_convert = nullptr;
    QSet<QPair<Node*, QString>> m_only;
    QList<Terminal*> m_outputs;
    QList<Terminal*> m_inputs;
};

struct LinksHash
{
    std::size_t operator()(Links const& links) const { return std::hash<Links>()(links); }
};

struct Sweep
{
    QImage picture = EffectTest::makeTranslucentGradientImage(5, 4, 70, 31, 13);
    long long sequences = 0;
    long long refused = 0;
    long long undone = 0;
    long long states = 0;
    std::unique_ptr<Scene> scene;
    std::unordered_map<Links, bool, LinksHash> verdicts;
    std::unordered_map<Links, QByteArray, LinksHash> kindsOf;

    void run(QString const& first, QString const& second, Shape shape = Shape::SplitJoin)
    {
        scene = std::make_unique<Scene>(&picture, first, second, shape);
        verdicts.clear();
        kindsOf.clear();
        walk(0);
    }

    // What would stand after a wire from output `o` to input `i`: the input's link and, for an
    // output of one link, the output's, give way to it.
    Links afterWire(Links links, int o, int i) const
    {
        for (int other = 0; other < scene->outputs().size(); ++other)
            links.reset(std::size_t(other * kRow + i));
        if (!scene->outputs().at(o)->allowsManyLinks()) {
            for (int other = 0; other < scene->inputs().size(); ++other)
                links.reset(std::size_t(o * kRow + other));
        }
        links.set(std::size_t(o * kRow + i));
        return links;
    }

    void checkState(Links const& links)
    {
        const QByteArray kinds = scene->kinds();
        auto seen = kindsOf.find(links);
        if (seen != kindsOf.end()) {
            EXPECT_TRUE(seen->second == kinds) << "the same links with other kinds:\n"
                                               << wiring(&scene->root()).toStdString();
            return;
        }
        kindsOf.emplace(links, kinds);
        ++states;
        scene->expectReadsWhatWiresOffer();
        // Saved and loaded again: the same links, kinds and picture.
        const QString wired = wiring(&scene->root());
        const QImage before = EffectTest::renderedPicture(scene->root(), &picture);
        std::unique_ptr<QDomDocument> stored(scene->root().store(scene->root().nodes(), false, true, true));
        ASSERT_TRUE(stored);
        VyxNodeGraph loaded;
        EXPECT_EQ(loaded.load(stored->documentElement(), true, KelNodes::LoadAllConnections), 0);
        EXPECT_TRUE(loaded.unrestoredLinks().isEmpty());
        EXPECT_EQ(wiring(&loaded).toStdString(), wired.toStdString());
        EXPECT_EQ(EffectTest::renderedPicture(loaded, &picture), before);
        // Read back whole: saved again, the same bytes.
        std::unique_ptr<QDomDocument> again(loaded.store(loaded.nodes(), false, true, true));
        ASSERT_TRUE(again);
        EXPECT_EQ(KelUtils::XmlDocumentWriter::toBytes(*again).toStdString(),
                  KelUtils::XmlDocumentWriter::toBytes(*stored).toStdString())
            << "saved again after a load, the document is not the same";
    }

    void walk(int depth)
    {
        const Links links = scene->links();
        const QByteArray kinds = scene->kinds();
        checkState(links);
        if (depth == kMaxSteps || ::testing::Test::HasFailure())
            return;
        const int outputs = int(scene->outputs().size());
        const int inputs = int(scene->inputs().size());
        // Each wire from an output to an input not linked to it yet, then each input's link picked up.
        for (int step = 0; step < outputs * inputs + inputs; ++step) {
            const bool pickUp = step >= outputs * inputs;
            const int o = pickUp ? -1 : step / inputs;
            const int i = pickUp ? step - outputs * inputs : step % inputs;
            Terminal* input = scene->inputs().at(i);
            Links wanted = links;
            if (pickUp) {
                if (input->numConnections() == 0)
                    continue;
                for (int other = 0; other < outputs; ++other)
                    wanted.reset(std::size_t(other * kRow + i));
            } else {
                if (links.test(std::size_t(o * kRow + i)))
                    continue;
                wanted = afterWire(links, o, i);
            }
            ++sequences;
            SCOPED_TRACE(pickUp ? "the link into " + input->hostNode()->displayName().toStdString() + " ("
                                      + input->name().toStdString() + ") picked up"
                                : scene->outputs().at(o)->hostNode()->displayName().toStdString() + " ("
                                      + scene->outputs().at(o)->name().toStdString() + ") to "
                                      + input->hostNode()->displayName().toStdString() + " ("
                                      + input->name().toStdString() + ")");
            bool taken = true;
            if (pickUp)
                input->disconnectAll();
            else
                taken = scene->outputs().at(o)->connect(input) == 0;
            const Links after = scene->links();
            if (taken) {
                EXPECT_TRUE(after == wanted) << "the links that stand are not those the wire leaves";
            } else {
                ++refused;
                // Said in words that name what was weighed, never a bare verdict.
                const QString why = input->refusal(scene->outputs().at(o));
                EXPECT_TRUE(why.contains(QLatin1Char('"'))) << "refused with the words: " << why.toStdString();
                EXPECT_EQ(scene->outputs().at(o)->refusal(input).toStdString(), why.toStdString())
                    << "drawn from the other end, the same wire is told otherwise";
                EXPECT_FALSE(why.startsWith(QStringLiteral("No kind serves"))) << why.toStdString();
                EXPECT_TRUE(after == links) << "a refused wire changed the links";
                EXPECT_TRUE(scene->kinds() == kinds) << "a refused wire changed the kinds";
            }
            auto verdict = verdicts.find(wanted);
            if (verdict != verdicts.end())
                EXPECT_EQ(verdict->second, taken) << "the same links were " << (taken ? "refused" : "made")
                                                  << " on another road:\n"
                                                  << wiring(&scene->root()).toStdString();
            else
                verdicts.emplace(wanted, taken);
            if (!taken)
                continue;
            walk(depth + 1);
            // Undone: the links and kinds from before, nothing left unserved.
            ++undone;
            EXPECT_TRUE(scene->restore(links).isEmpty());
            EXPECT_TRUE(scene->links() == links) << "undone, the links are not those before";
            EXPECT_TRUE(scene->kinds() == kinds) << "undone, the kinds are not those before";
            if (::testing::Test::HasFailure())
                return;
        }
    }
};

// With VYX_FULL_KIND_SWEEP=1, every ordered pair of the types; else six pairs that hold each type
// once, a node that reads an input before and after one that only gives one (one of them under
// the sanitizers).
TEST(WireRoads, EverySequenceOfUpToThreeWireStepsDependsOnlyOnTheLinksLeft)
{
    QStringList types = RekindingTypes::withInversion();
    types.removeAll(QStringLiteral("operator.inversion"));
    const bool full = qEnvironmentVariableIntValue("VYX_FULL_KIND_SWEEP") == 1;
    Sweep sweep;
    int pairs = 0;
    for (int a = 0; a < types.size(); ++a) {
        for (int b = 0; b < types.size(); ++b) {
            const QList<QPair<int, int>> some{{0, 6}, {7, 1}, {2, 8}, {9, 3}, {4, 10}, {5, 0}};
            const int place = int(some.indexOf(qMakePair(a, b)));
            if (!full && (place < 0 || !SanitizedSweep::takes(place, 6)))
                continue;
            SCOPED_TRACE((types.at(a) + QStringLiteral(" and ") + types.at(b)).toStdString());
            sweep.run(types.at(a), types.at(b));
            ++pairs;
            if (::testing::Test::HasFailure())
                return;
        }
    }
    std::printf("%d pairs of types: %lld steps walked (%lld refused, %lld undone), %lld states saved and loaded\n",
                pairs, sweep.sequences, sweep.refused, sweep.undone, sweep.states);
}

// Convert 3D to 1D's one channel, which it also offers as a colour to a reader that takes either
// kind: drawn into a free node that feeds the picture's colour or dropped on its linked input,
// the same links are made or refused. Each type first beside the next one and beside one six
// further on: two that read an input, and one that reads before and after one that only gives.
TEST(WireRoads, AConvert3DTo1DIsWeighedByWhatItOffersOnEveryRoad)
{
    QStringList types = RekindingTypes::withInversion();
    types.removeAll(QStringLiteral("operator.inversion"));
    const int count = int(types.size());
    Sweep sweep;
    int pairs = 0;
    for (int place = 0; place < 2 * count; ++place) {
        const int a = place / 2;
        const int b = (a + (place % 2 == 0 ? 1 : 6)) % count;
        if (!SanitizedSweep::takes(place, 5))
            continue;
        SCOPED_TRACE((types.at(a) + QStringLiteral(" and ") + types.at(b)).toStdString());
        sweep.run(types.at(a), types.at(b), Shape::Convert);
        ++pairs;
        if (::testing::Test::HasFailure())
            return;
    }
    std::printf("%d pairs of types: %lld steps walked (%lld refused, %lld undone), %lld states saved and loaded\n",
                pairs, sweep.sequences, sweep.refused, sweep.undone, sweep.states);
}

// Levels, which reads either kind and gives a channel it reads as grey too, and Threshold, which
// gives colour only, beside the source's alpha, a Split's channel and a node that re-kinds its
// terminals, read by a Join's "r", a mixer's one-channel input, a Blend's "opacity" and the
// picture: every sequence of up to three wire steps.
TEST(WireRoads, LevelsAndThresholdAreWeighedByWhatTheyReadAndGiveOnEveryRoad)
{
    QStringList types = RekindingTypes::withInversion();
    types.removeAll(QStringLiteral("operator.inversion"));
    // A node that reads an input, and one that only gives (two of each beyond the sanitizers, the
    // first of those that read under them).
    const QList<int> some{1, 7, 3, 9};
    Sweep sweep;
    int scenes = 0;
    for (int place = 0; place < some.size(); ++place) {
        if (!SanitizedSweep::takes(place, 4))
            continue;
        const QString type = types.at(some.at(place));
        SCOPED_TRACE(type.toStdString());
        sweep.run(type, type, Shape::Tone);
        ++scenes;
        if (::testing::Test::HasFailure())
            return;
    }
    std::printf("%d scenes: %lld steps walked (%lld refused, %lld undone), %lld states saved and loaded\n",
                scenes, sweep.sequences, sweep.refused, sweep.undone, sweep.states);
}

// Every output of every built-in type into each node that re-kinds its terminals: made or refused
// alike on every road, by what the output offers a reader that takes either kind.
TEST(WireRoads, EveryTypesOutputIsWeighedByWhatItOffersOnEveryRoad)
{
    int weighed = 0;
    for (KelNodes::NodeDescriptor const* type : NodeTypeRegistry::builtIns()) {
        weighed += OutputRoads::expectWeighedAlike(type);
        if (::testing::Test::HasFailure())
            return;
    }
    std::printf("%d wires weighed on three roads\n", weighed);
}

} // namespace WireRoads
