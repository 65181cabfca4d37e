// A graph document as the program writes it: connections, sections and parameters with their
// attributes in their writers' order, and the same bytes again after a read and a new store.

#include "TestNodes.h"

#include "io/XmlDocumentWriter.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <memory>

using namespace KelNodes;

namespace {

// Each test builds one graph in `graph`, writes it with `written`, and reads the written bytes
// back in the tests that check the round trip.
struct GraphBytesFixture : ::testing::Test
{
    TestGraph graph;
    // The copy read back in the round-trip test is given the same hook, so both graphs load the
    // same way.
    void SetUp() override { graph.setLoadHook(&giveTerminals, nullptr); }

    TestNode* addLinkable(NodeGraph* into, QString const& name)
    {
        auto* node = new TestNode;
        into->addNode(node, -1);
        node->setName(name);
        return node->withIo();
    }

    // Nodes with names to escape and parameters with keys, a sub-graph, links inside it and
    // across it.
    void build()
    {
        // These names hold quotes, angle brackets, an ampersand, an apostrophe, a newline, a tab
        // and a non-ASCII mark, so the writer must escape each of them.
        TestNode* a = addLinkable(&graph, QStringLiteral("A \"source\" <1> & 'x'"));
        TestNode* b = addLinkable(&graph, QStringLiteral("line\nbreak\ttab"));
        NodeGraph* sub = graph.addSubGraph(-1);
        sub->setName(QStringLiteral("Inner ✓"));
        TestNode* c = addLinkable(sub, QStringLiteral("c"));
        TestNode* d = addLinkable(sub, QStringLiteral("d"));
        // The extra input "side" lets c link into d while b's link holds d's "in".
        d->add(QStringLiteral("side"), 5, 0);
        // These four links give the four connection elements: a to b at the top, a to c and b to d
        // across into the sub-graph, and c to d inside it.
        ASSERT_EQ(a->connect("out", b, "in"), 0);
        ASSERT_EQ(a->connect("out", c, "in"), 0);
        ASSERT_EQ(b->connect("out", d, "in"), 0);
        ASSERT_EQ(c->connect("out", d, "side"), 0);
        a->amount->setValue(2.5f);
        b->count->setValue(-7);
        // This keyframe at frame 20 is written as `<keyframes curr_frame="0" f0="20"/>`.
        ASSERT_EQ(sub->paramContainer()->setKeyframeAt(20), 0);
        float const key = 4.f;
        ASSERT_EQ(c->amount->setKeyframeAt(10, &key), 0);
    }

    static QByteArray written(NodeGraph const& from)
    {
        std::unique_ptr<QDomDocument> const stored(from.store(from.nodes(), false, false, false));
        // The stored document is turned into bytes with an indent of 4, and the unique_ptr frees
        // the document.
        return KelUtils::XmlDocumentWriter::toBytes(*stored, 4);
    }
};

// The names of the attributes of every element of `tag` in the bytes, one list per element.
QList<QStringList> attributeNamesOf(QByteArray const& bytes, QString const& tag)
{
    QList<QStringList> found;
    // An element's attribute text is captured with its leading space, so a tag with no attributes,
    // such as `<nodes>`, does not match.
    QRegularExpression const element(QStringLiteral("<%1( [^>]*)/?>").arg(QRegularExpression::escape(tag)));
    QRegularExpression const attribute(QStringLiteral(" ([^ =]+)=\"[^\"]*\""));
    for (QRegularExpressionMatch const& match : element.globalMatch(QString::fromUtf8(bytes))) {
        QStringList names;
        // For `<graph name="x" uid="3">`, this yields the list of names "name" and "uid".
        for (QRegularExpressionMatch const& a : attribute.globalMatch(match.captured(1)))
            names.append(a.captured(1));
        found.append(names);
    }
    return found;
}

} // namespace

TEST_F(GraphBytesFixture, AttributesAreWrittenInTheirWritersOrder)
{
    build();
    QByteArray const bytes = written(graph);
    QList<QStringList> const connections = attributeNamesOf(bytes, QStringLiteral("connection"));
    ASSERT_EQ(connections.size(), 4) << bytes.constData();
    for (QStringList const& names : connections)
        EXPECT_EQ(names, QStringLiteral("node_uid1 node_uid2 terminal1 terminal2").split(u' '));
    QList<QStringList> const sections = attributeNamesOf(bytes, QStringLiteral("test.node"));
    ASSERT_EQ(sections.size(), 4);
    for (QStringList const& names : sections)
        EXPECT_EQ(names, QStringLiteral("name uid uuid").split(u' '));
    QList<QStringList> const graphs = attributeNamesOf(bytes, QStringLiteral("graph"));
    ASSERT_EQ(graphs.size(), 2);
    // The top-level graph writes only num_nodes, while the sub-graph writes its name and uid.
    EXPECT_EQ(graphs.at(0), QStringList{QStringLiteral("num_nodes")});
    EXPECT_EQ(graphs.at(1), QStringLiteral("name uid").split(u' '));
    for (QStringList const& names : attributeNamesOf(bytes, QStringLiteral("param"))) {
        ASSERT_GE(names.size(), 2);
        EXPECT_EQ(names.mid(0, 2), QStringLiteral("name flags").split(u' '));
    }
    EXPECT_TRUE(bytes.contains(R"(<keyframes curr_frame="0" f0="20"/>)")) << bytes.constData();
}

TEST_F(GraphBytesFixture, AGraphReadBackIsWrittenToTheSameBytes)
{
    build();
    QByteArray const bytes = written(graph);
    QDomDocument document;
    ASSERT_TRUE(bool(document.setContent(bytes)));
    TestGraph copy;
    copy.setLoadHook(&giveTerminals, nullptr);
    ASSERT_EQ(copy.load(document.documentElement(), true, LoadAllConnections, nullptr, nullptr), 0);
    // The copy keeps the uids it read, so equal bytes mean nothing was reordered, renamed or lost.
    EXPECT_EQ(written(copy).toStdString(), bytes.toStdString());
    // The lookup passes true so that nodes inside sub-graphs are searched as well.
    Node const* named = copy.findNode(graph.nodes().first()->uid(), true);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->name(), QStringLiteral("A \"source\" <1> & 'x'"));
}
