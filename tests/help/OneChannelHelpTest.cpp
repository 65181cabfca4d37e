// What the node editor's help says the nodes that take either kind do on one channel is what
// they render: those it says pass on what they read give back something of it, those it says
// give 0 give 0 everywhere, those it says read nothing have no input and give either kind; and it
// names every such node of the program.

#include "HelpPageChecks.h"

#include "effects/EffectTestSupport.h"

#include "help/TwHelp.h"
#include "nodes/NodeDescriptor.h"

#include <QHelpEngine>
#include <QImage>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using KelNodes::Node;
using KelNodes::NodeDescriptor;
using KelNodes::Terminal;

// The node editor's page as the help shows it, as plain text.
QString nodeEditorText()
{
    TwHelp help(nullptr, QStringLiteral("Introduction"));
    const QByteArray page = help.engine()->fileData(QUrl(HelpPageChecks::pageRoot + QStringLiteral("nodeeditor.html")));
    QString text = QString::fromUtf8(page);
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text.simplified();
}

// The display names of the node types named in the part of the text, up to its next ';', ':' or
// full stop, that holds `words`; a longer name is matched before the shorter ones inside it.
QSet<QString> namedWhere(QString const& text, QString const& words, QList<NodeDescriptor const*> const& types)
{
    const qsizetype at = text.indexOf(words);
    if (at < 0)
        return {};
    static const QRegularExpression stop(QStringLiteral("[;:]|\\.(\\s|$)"));
    const qsizetype before = text.lastIndexOf(stop, at);
    const qsizetype after = text.indexOf(stop, at);
    QString part = text.mid(before + 1, (after < 0 ? text.size() : after) - before - 1);

    QStringList names;
    for (NodeDescriptor const* type : types)
        names << type->displayName;
    std::sort(names.begin(), names.end(), [](QString const& a, QString const& b) { return a.size() > b.size(); });
    QSet<QString> named;
    for (QString const& name : names) {
        const QRegularExpression whole(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)));
        if (part.contains(whole)) {
            named.insert(name);
            part.replace(whole, QStringLiteral("_"));
        }
    }
    return named;
}

// The terminals of a node of the type as made that take either kind, and whether it has any
// input at all.
struct EitherKind
{
    QString input;
    QString output;
    bool hasInput = false;
};

EitherKind eitherKind(NodeDescriptor const* type)
{
    std::unique_ptr<Node> node(type->create(-1));
    EitherKind found;
    if (!node)
        return found;
    for (Terminal const* terminal : node->terminalList()) {
        found.hasInput = found.hasInput || terminal->inputMask() != 0u;
        if ((terminal->inputMask() & 6u) == 6u && found.input.isEmpty())
            found.input = terminal->name();
        if ((terminal->outputMask() & 6u) == 6u && found.output.isEmpty())
            found.output = terminal->name();
    }
    return found;
}

// A picture whose alpha varies unevenly from point to point, or is one value everywhere.
QImage pictureWithAlpha(bool varying)
{
    QImage picture(16, 12, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const int alpha = varying ? (x * x * 7 + y * 13 + (x * y) % 5 * 29) & 0xFF : 90;
            picture.setPixel(x, y, qRgba(40 + x * 10, 60 + y * 10, 90, alpha));
        }
    }
    return picture;
}

// What a node of the type gives on one channel: the picture's alpha into its input (when it has
// one), its output as the rendered alpha, one value per point; and whether that output then
// offers one channel only, as a node does that takes its kind from its wires.
struct OneChannel
{
    bool takesItsKind = false;
    QList<int> values;
};

OneChannel oneChannelResult(NodeDescriptor const* type, bool varying)
{
    EffectTest::EffectHarness harness(pictureWithAlpha(varying));
    Node* node = harness.graph()->addNode(type->typeId, -1);
    const EitherKind terminals = eitherKind(type);
    EXPECT_NE(node, nullptr);
    if (!node)
        return {};
    if (!terminals.input.isEmpty()) {
        EXPECT_GE(harness.link(harness.source(), QStringLiteral("alpha"), node, terminals.input), 0);
    }
    EXPECT_GE(harness.link(node, terminals.output, harness.destination(), QStringLiteral("alpha")), 0);
    OneChannel result;
    result.takesItsKind = (node->getTerminal(terminals.output)->outputMask() & 4u) == 0u;
    EXPECT_EQ(harness.render(), 0);
    for (int y = 0; y < harness.result().height(); ++y) {
        for (int x = 0; x < harness.result().width(); ++x)
            result.values << qAlpha(harness.result().pixel(x, y));
    }
    return result;
}

bool zeroEverywhere(QList<int> const& values)
{
    return std::all_of(values.cbegin(), values.cend(), [](int v) { return v == 0; });
}

TEST(OneChannelHelp, TheNodesThatTakeEitherKindDoOnOneChannelWhatTheHelpSays)
{
    KelVyxNodes::VyxNodeGraph registry;
    QList<NodeDescriptor const*> types;
    for (NodeDescriptor const* type : *registry.nodeTypes()) {
        // The built-in types; a plug-in's are not the help's.
        if (type && type->create && !type->typeId.startsWith(QLatin1String("plugin.")))
            types << type;
    }
    ASSERT_GE(types.size(), 57);

    const QString text = nodeEditorText();
    ASSERT_FALSE(text.isEmpty());
    const QSet<QString> passing = namedWhere(text, QStringLiteral("pass on what they read"), types);
    const QSet<QString> zero = namedWhere(text, QStringLiteral("gives 0 everywhere"), types);
    const QSet<QString> readingNothing = namedWhere(text, QStringLiteral("read nothing"), types);

    QStringList readers;
    for (NodeDescriptor const* type : types) {
        const QString name = type->displayName;
        SCOPED_TRACE(name.toStdString());
        const EitherKind terminals = eitherKind(type);
        if (terminals.output.isEmpty()) {
            EXPECT_FALSE(passing.contains(name) || zero.contains(name) || readingNothing.contains(name))
                << "it does not give either kind";
            continue;
        }
        if (!terminals.hasInput) {
            EXPECT_FALSE(passing.contains(name) || zero.contains(name)) << "it has no input to read";
            EXPECT_EQ(readingNothing.contains(name), oneChannelResult(type, true).takesItsKind)
                << "the help does not say that it reads nothing and gives either kind";
            continue;
        }
        if (terminals.input.isEmpty()) {
            EXPECT_FALSE(passing.contains(name) || zero.contains(name) || readingNothing.contains(name))
                << "it does not read either kind";
            continue;
        }
        EXPECT_FALSE(readingNothing.contains(name)) << "it reads its input";
        const OneChannel fromVarying = oneChannelResult(type, true);
        const OneChannel fromEven = oneChannelResult(type, false);
        ASSERT_FALSE(fromVarying.values.isEmpty());
        if (!fromVarying.takesItsKind) {
            EXPECT_FALSE(passing.contains(name) || zero.contains(name)) << "its kind does not follow its wires";
            continue;
        }
        readers << name;
        const bool follows = fromVarying.values != fromEven.values;
        const bool zeroes = zeroEverywhere(fromVarying.values) && zeroEverywhere(fromEven.values);
        EXPECT_EQ(passing.contains(name), follows)
            << (follows ? "it gives back what it reads, and the help does not say so"
                        : "it does not give back what it reads, as the help says it does");
        EXPECT_EQ(zero.contains(name), zeroes)
            << (zeroes ? "it gives 0 everywhere, and the help does not say so"
                       : "it does not give 0 everywhere, as the help says it does");
    }
    EXPECT_FALSE(readers.isEmpty());
}

} // namespace
