// The document writer writes what Qt's DOM writes, but for the order of attributes, which it
// fixes: the same document is the same bytes in every process, reads back whole, and writes
// again to the same bytes.

#include "SeparateRuns.h"

#include "io/XmlDocumentWriter.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDomDocument>
#include <QDomElement>
#include <QMap>
#include <QRegularExpression>

using KelUtils::XmlDocumentWriter;

namespace {

// Values that a reader would change unless they are escaped: line breaks and tabs (attribute
// normalisation), carriage returns (end-of-line handling), markup, the end of a CDATA section,
// and characters beyond the first plane.
QString const kAwkwardText = QStringLiteral("line\nnext\ttab\r\nend \"double\" 'single' <b> & ]]> -- %1 \U0001F600")
                                 .arg(QStringLiteral("Ωμέγα"));

// The first difference between two trees, in words; empty when there is none. Attributes are
// compared as sets: their order means nothing to a reader.
QString treeDifference(QDomNode const& a, QDomNode const& b, QString const& where = QStringLiteral("/"))
{
    // Two nodes that differ in type or name are reported at once, with both names, and their
    // children are never compared.
    if (a.nodeType() != b.nodeType() || a.nodeName() != b.nodeName())
        return where + QStringLiteral(": ") + a.nodeName() + QStringLiteral(" against ") + b.nodeName();
    // For text, CDATA, comment and processing-instruction nodes this compares their content. For
    // elements and documents the value is empty on both sides, so the check passes.
    if (a.nodeValue() != b.nodeValue())
        return where + QStringLiteral(": value \"") + a.nodeValue() + QStringLiteral("\" against \"") + b.nodeValue() + u'"';
    // Only elements carry attributes here. Each side is collected into a map keyed by name, so the
    // same pairs in another order count as equal.
    if (a.isElement()) {
        auto attributesOf = [](QDomElement const& e) {
            QMap<QString, QString> map;
            QDomNamedNodeMap const attributes = e.attributes();
            for (int i = 0; i < attributes.count(); ++i)
                map.insert(attributes.item(i).nodeName(), attributes.item(i).nodeValue());
            return map;
        };
        if (attributesOf(a.toElement()) != attributesOf(b.toElement()))
            return where + a.nodeName() + QStringLiteral(": other attributes");
    }
    // Children are walked in lockstep, one from each tree at a time, until both lists run out
    // together.
    QDomNode x = a.firstChild();
    QDomNode y = b.firstChild();
    for (int i = 0; !x.isNull() || !y.isNull(); ++i, x = x.nextSibling(), y = y.nextSibling()) {
        // One list has ended while the other has not, so the counts differ. The contents of the
        // extra children are not examined.
        if (x.isNull() || y.isNull())
            return where + a.nodeName() + QStringLiteral(": another number of children");
        // The path grows by the parent's name and the child's index. For example, the graph
        // element's first child, checked from the document, is reported under
        // "/#document/0/graph/0/".
        QString const difference = treeDifference(x, y, where + a.nodeName() + u'/' + QString::number(i) + u'/');
        // The first difference found ends the walk. Later siblings are not compared.
        if (!difference.isEmpty())
            return difference;
    }
    // An empty string means the two trees match. Callers compare against "" for this reason.
    return {};
}

QDomDocument readBack(QByteArray const& bytes)
{
    QDomDocument document;
    QString message;
    // A parse failure is recorded, but the test goes on and gets back whatever the document holds.
    // The parser's message and the raw bytes are printed to show where the parse stopped.
    EXPECT_TRUE(bool(document.setContent(bytes, &message))) << qPrintable(message) << bytes.constData();
    return document;
}

// A graph document of every kind of node, each element with at most one attribute, so that
// Qt's DOM writes it the same in every run.
QDomDocument everyKindOfNode()
{
    // The string given to the constructor becomes the doctype's name, so the writer must also
    // write a DOCTYPE line.
    QDomDocument document(QStringLiteral("MarrowindGraphNode"));
    QDomElement root = document.createElement(QStringLiteral("graph"));
    document.appendChild(root);
    // The integer is stored as the text "3".
    root.setAttribute(QStringLiteral("num_nodes"), 3);
    root.appendChild(document.createComment(QStringLiteral(" a note ")));
    QDomElement nodes = document.createElement(QStringLiteral("nodes"));
    root.appendChild(nodes);
    QDomElement named = document.createElement(QStringLiteral("generator.noise"));
    // The awkward text inside an attribute value checks that line breaks, tabs and carriage
    // returns are written so the reader does not normalise them to spaces.
    named.setAttribute(QStringLiteral("name"), kAwkwardText);
    nodes.appendChild(named);
    QDomElement text = document.createElement(QStringLiteral("text"));
    // The same text as character data, which must keep its carriage return and its "]]>" through a
    // read-back.
    text.appendChild(document.createTextNode(kAwkwardText));
    nodes.appendChild(text);
    QDomElement raw = document.createElement(QStringLiteral("raw"));
    // Inside CDATA, markup characters and the line break are written raw, without escapes.
    raw.appendChild(document.createCDATASection(QStringLiteral("<b> & \"quoted\"\nline")));
    nodes.appendChild(raw);
    // Mixed content: no margins or line breaks may enter the text.
    QDomElement mixed = document.createElement(QStringLiteral("mixed"));
    mixed.appendChild(document.createTextNode(QStringLiteral("before")));
    mixed.appendChild(document.createElement(QStringLiteral("inner")));
    mixed.appendChild(document.createComment(QStringLiteral("between")));
    mixed.appendChild(document.createTextNode(QStringLiteral("after")));
    nodes.appendChild(mixed);
    // A CDATA section between two elements, so the writer must leave no margin or line break
    // around it.
    QDomElement sections = document.createElement(QStringLiteral("sections"));
    sections.appendChild(document.createElement(QStringLiteral("first")));
    sections.appendChild(document.createCDATASection(QStringLiteral("middle")));
    sections.appendChild(document.createElement(QStringLiteral("last")));
    nodes.appendChild(sections);
    // An element with no children, written as a self-closing tag.
    nodes.appendChild(document.createElement(QStringLiteral("empty")));
    // A processing instruction inside an element rather than at the top of the document.
    nodes.appendChild(document.createProcessingInstruction(QStringLiteral("target"), QStringLiteral("some data")));
    // A comment holding a dash after the nodes element, as the root's last child.
    root.appendChild(document.createComment(QStringLiteral("a dash - inside")));
    return document;
}

// Elements with many attributes, set in an order of their own, which a hash keeps in an order
// of its seed.
QDomDocument manyAttributes()
{
    QDomDocument document(QStringLiteral("MarrowindGraphNode"));
    QDomElement root = document.createElement(QStringLiteral("graph"));
    document.appendChild(root);
    // Each of the six elements gets 40 attributes. Their names carry the element index, so no two
    // elements share an attribute name.
    for (int e = 0; e < 6; ++e) {
        QDomElement element = document.createElement(QStringLiteral("element%1").arg(e));
        // Attributes are set from 40 down to 1, the reverse of any sorted order. A writer that
        // kept insertion order would therefore still fail the order checks.
        for (int a = 40; a > 0; --a)
            element.setAttribute(QStringLiteral("attribute%1_%2").arg(a).arg(e), e % 2 ? kAwkwardText : QString::number(a));
        root.appendChild(element);
    }
    QDomElement connections = document.createElement(QStringLiteral("connections"));
    QDomElement connection = document.createElement(QStringLiteral("connection"));
    connection.setAttribute(QStringLiteral("terminal2"), QStringLiteral("inRgb"));
    connection.setAttribute(QStringLiteral("terminal1"), QStringLiteral("outRgb"));
    connection.setAttribute(QStringLiteral("node_uid2"), 7);
    connection.setAttribute(QStringLiteral("node_uid1"), 3);
    connections.appendChild(connection);
    root.appendChild(connections);
    return document;
}

// The start tag of the element as written.
QString startTag(QDomElement const& element)
{
    QDomDocument document;
    // Passing false to importNode copies the element without its children but keeps its
    // attributes, so the written document is only that start tag.
    document.appendChild(document.importNode(element, false));
    return QString::fromUtf8(XmlDocumentWriter::toBytes(document, -1));
}

} // namespace

TEST(XmlDocumentWriter, WritesEveryKindOfNodeAsQtsDomWritesIt)
{
    QDomDocument const built = everyKindOfNode();
    // The list mixes a built document, an empty one, a bare root, a comment ending in a dash, and
    // documents parsed from text.
    QList<QDomDocument> documents{built};
    documents.append(QDomDocument());
    QDomDocument bare;
    bare.appendChild(bare.createElement(QStringLiteral("graph")));
    documents.append(bare);
    // A comment cannot end in a dash: a space is put after it.
    QDomDocument dashed;
    dashed.appendChild(dashed.createElement(QStringLiteral("graph"))).appendChild(dashed.createComment(QStringLiteral("dash-")));
    documents.append(dashed);
    // The parsed texts cover an XML declaration with and without an encoding, public and system
    // identifiers, an internal subset with a notation and an unparsed entity, and comments and a
    // processing instruction outside the root.
    for (char const* text : {
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE graph>\n<graph num_nodes=\"1\"><nodes>t&amp;x</nodes></graph>",
             "<?xml version='1.0'?><!DOCTYPE graph PUBLIC \"-//x//y\" \"graph.dtd\"><graph/>",
             "<!DOCTYPE graph SYSTEM \"it's.dtd\"><graph/>",
             "<!DOCTYPE graph [<!NOTATION n SYSTEM 'n'><!ENTITY f SYSTEM 'f.bin' NDATA n>]><graph/>",
             "<!-- first --><?pi one?><graph/><!-- last -->",
         })
        documents.append(readBack(QByteArray(text)));
    // No element in these documents has more than one attribute, so Qt's own output is fixed. The
    // writer must match it byte for byte at each indent, including -1.
    for (QDomDocument const& document : documents) {
        for (int indent : {4, 1, 0, -1})
            EXPECT_EQ(XmlDocumentWriter::toBytes(document, indent).toStdString(), document.toByteArray(indent).toStdString())
                << "indent " << indent;
    }
}

TEST(XmlDocumentWriter, ADocumentReadsBackWholeAndWritesAgainToTheSameBytes)
{
    for (QDomDocument const& document : {everyKindOfNode(), manyAttributes()}) {
        // Written with the default indent. The reread document must give back the same tree and
        // the same bytes.
        QByteArray const bytes = XmlDocumentWriter::toBytes(document);
        QDomDocument const reread = readBack(bytes);
        EXPECT_EQ(treeDifference(document, reread).toStdString(), "");
        EXPECT_EQ(XmlDocumentWriter::toBytes(reread).toStdString(), bytes.toStdString());
        // Writing to a device must give exactly the bytes that toBytes returns, and must report
        // success.
        QBuffer buffer;
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        EXPECT_TRUE(XmlDocumentWriter::write(reread, buffer));
        EXPECT_EQ(buffer.data().toStdString(), bytes.toStdString());
    }
    // The text node's content has to survive the round trip exactly, carriage return and all, not
    // just compare equal as a tree.
    EXPECT_TRUE(readBack(XmlDocumentWriter::toBytes(everyKindOfNode()))
                    .documentElement()
                    .firstChildElement(QStringLiteral("nodes"))
                    .firstChildElement(QStringLiteral("text"))
                    .text()
                == kAwkwardText);
}

TEST(XmlDocumentWriter, ADeclaredEncodingIsTheEncodingOfTheBytes)
{
    // The attribute value holds the byte 0xE9, which in ISO-8859-1 is é.
    QDomDocument const document = readBack("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><graph name=\"caf\xe9\"/>");
    QByteArray const bytes = XmlDocumentWriter::toBytes(document);
    // The output keeps the declared encoding: é is the single byte 0xE9, not its two-byte UTF-8
    // form.
    EXPECT_TRUE(bytes.contains("caf\xe9")) << bytes.constData();
    EXPECT_EQ(readBack(bytes).documentElement().attribute(QStringLiteral("name")), QStringLiteral("caf\u00e9"));
}

TEST(XmlDocumentWriter, AttributesComeInTheOrderOfTheirElementsKind)
{
    QDomDocument document;
    // Sets each named attribute to "v" in the order given, so only the writer can put them in the
    // expected order.
    auto element = [&document](QString const& tag, QStringList const& names) {
        QDomElement made = document.createElement(tag);
        for (QString const& name : names)
            made.setAttribute(name, QStringLiteral("v"));
        return made;
    };
    auto names = [](QString const& tag) {
        QStringList found;
        // An attribute name is whatever follows a space and runs up to "=", with no space or "="
        // inside it. This holds here because every value is "v".
        QRegularExpression const attribute(QStringLiteral(" ([^ =]+)="));
        for (QRegularExpressionMatch const& match : attribute.globalMatch(tag))
            found.append(match.captured(1));
        return found;
    };

    // Connection attributes are set in reverse and come out in ascending order.
    EXPECT_EQ(names(startTag(element(QStringLiteral("connection"),
                                     {QStringLiteral("terminal2"), QStringLiteral("terminal1"),
                                      QStringLiteral("node_uid2"), QStringLiteral("node_uid1")}))),
              QStringList({QStringLiteral("node_uid1"), QStringLiteral("node_uid2"), QStringLiteral("terminal1"),
                           QStringLiteral("terminal2")}));
    // A stand-alone list: its items index by index, its value after them.
    EXPECT_EQ(names(startTag(element(QStringLiteral("parameter"),
                                     QStringLiteral("value item_name10 item_id10 item_name2 item_id2 num_items flags "
                                                    "ui_text type name")
                                         .split(u' ')))),
              QStringLiteral("name type ui_text flags num_items item_id2 item_name2 item_id10 item_name10 value").split(u' '));
    // Numbered values also sort by number, giving value0, value2, value10, after the named fields.
    EXPECT_EQ(names(startTag(element(QStringLiteral("param"),
                                     QStringLiteral("value10 value2 value0 def max min frame_num flags name").split(u' ')))),
              QStringLiteral("name flags frame_num min max def value0 value2 value10").split(u' '));
    // curr_frame leads, then f0, f1, f11.
    EXPECT_EQ(names(startTag(element(QStringLiteral("keyframes"),
                                     QStringLiteral("f11 f1 f0 curr_frame").split(u' ')))),
              QStringLiteral("curr_frame f0 f1 f11").split(u' '));
    // A template's own fixed order, which is not alphabetical.
    EXPECT_EQ(names(startTag(element(QStringLiteral("template"),
                                     QStringLiteral("nodeid description uuid name").split(u' ')))),
              QStringLiteral("name uuid description nodeid").split(u' '));
    // Names no rule knows follow in code-unit order; so do all those of other elements.
    EXPECT_EQ(names(startTag(element(QStringLiteral("paramset"),
                                     QStringLiteral("zeta Beta active name alpha").split(u' ')))),
              QStringLiteral("name active Beta alpha zeta").split(u' '));
    // An element named attribute has no rule of its own, so its names come out in plain code-unit
    // order.
    EXPECT_EQ(names(startTag(element(QStringLiteral("attribute"),
                                     QStringLiteral("uuid type name index").split(u' ')))),
              QStringLiteral("index name type uuid").split(u' '));

    // A section is known by its place: its tag is its node's type id.
    QDomDocument sections;
    // The section is placed under nodes so the writer recognises it by its place, whatever its
    // tag.
    QDomElement nodes = sections.createElement(QStringLiteral("nodes"));
    sections.appendChild(nodes);
    QDomElement section = sections.createElement(QStringLiteral("operator.blur"));
    for (QString const& name : QStringLiteral("posY posX customNodeColor uuid uid name").split(u' '))
        section.setAttribute(name, QStringLiteral("v"));
    nodes.appendChild(section);
    EXPECT_EQ(names(QString::fromUtf8(XmlDocumentWriter::toBytes(sections, -1))),
              QStringLiteral("name uid uuid customNodeColor posX posY").split(u' '));
}

// Run on its own by the test below, it hands its bytes back.
TEST(XmlDocumentWriter, ManyAttributesReadBackWhole)
{
    QDomDocument const document = manyAttributes();
    QByteArray const bytes = XmlDocumentWriter::toBytes(document);
    EXPECT_EQ(treeDifference(document, readBack(bytes)).toStdString(), "");
    // The written bytes are handed through SeparateRuns::hand, which the test below collects by
    // this test's name.
    SeparateRuns::hand(bytes);
}

TEST(XmlDocumentWriter, TheSameDocumentIsTheSameBytesInEveryProcess)
{
    // The test above is run four times by name, and the bytes from each run are collected.
    QList<QByteArray> const written = SeparateRuns::outputs(QStringLiteral("XmlDocumentWriter.ManyAttributesReadBackWhole"), 4);
    ASSERT_EQ(written.size(), 4);
    // An empty first output is refused, because four empty outputs would otherwise compare equal.
    ASSERT_FALSE(written.first().isEmpty());
    // Every run must match the first byte for byte, which shows attribute order does not depend on
    // a hash seed.
    for (QByteArray const& bytes : written)
        EXPECT_EQ(bytes.toStdString(), written.first().toStdString());
    // The connection's attributes appear sorted by name, whatever order they were set in.
    EXPECT_TRUE(written.first().contains(R"(<connection node_uid1="3" node_uid2="7" terminal1="outRgb" terminal2="inRgb"/>)"))
        << written.first().constData();
}
