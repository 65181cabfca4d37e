/*
 * Turns a DOM document into text the way Qt's own save does, except that each element's attributes
 * come out in XmlAttributeOrder's order, and then turns that text into bytes. Writer walks the
 * tree from document(): node() picks a writer for each node type, element() and children() call
 * back into node() one level deeper, and every step appends to one string, m_out. The free helpers
 * escape values, quote ids and find the encoding. toBytes encodes the finished text, and write
 * passes those bytes to a device.
 */
#include "io/XmlDocumentWriter.h"

#include "io/XmlAttributeOrder.h"

#include <QDomDocument>
#include <QDomDocumentType>
#include <QDomElement>
#include <QDomEntity>
#include <QDomNamedNodeMap>
#include <QDomNotation>
#include <QDomProcessingInstruction>
#include <QIODevice>
#include <QRegularExpression>
#include <QString>
#include <QStringConverter>
#include <QStringEncoder>

#include <algorithm>
#include <optional>
#include <utility>

namespace KelUtils {

namespace {

// Escapes as Qt's DOM does, so that the text reads back the same: attribute values keep their
// line breaks and tabs through attribute-value normalisation, text its carriage returns
// through end-of-line handling; ">" is escaped only where it would close "]]>".
QString escaped(QString const& text, bool quotes, bool attributeValue)
{
    QString out;
    // Reserving the input's size is only a starting guess, since each escape makes the output
    // longer.
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar const c = text.at(i);
        switch (c.unicode()) {
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'"':
            // Callers pass quotes as false only for text whose parent is an element, so quote
            // marks in element content stay literal.
            out += quotes ? QLatin1String("&quot;") : QLatin1String("\"");
            break;
        case u'>':
            // For "a]]>b" the ">" at index 3 follows "]]" and becomes "&gt;", while a ">" with no
            // "]]" before it is written as is.
            out += i >= 2 && text.at(i - 1) == u']' && text.at(i - 2) == u']' ? QLatin1String("&gt;")
                                                                               : QLatin1String(">");
            break;
        case u'\r':
            out += QLatin1String("&#xd;");
            break;
        case u'\n':
            out += attributeValue ? QLatin1String("&#xa;") : QLatin1String("\n");
            break;
        case u'\t':
            out += attributeValue ? QLatin1String("&#x9;") : QLatin1String("\t");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString quoted(QString const& value)
{
    // Single quotes are used unless the value contains one, so "it's" is written as "it's" inside
    // double quotes.
    QChar const quote = value.contains(u'\'') ? u'"' : u'\'';
    return quote + value + quote;
}

// An entity's replacement text: only what would be read as markup inside it is escaped.
QString entityValue(QString const& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        QChar const c = value.at(i);
        if (c == u'%')
            out += QLatin1String("&#60;");
        else if (c == u'"')
            out += QLatin1String("&#34;");
        else if (c == u'&' && i + 1 < value.size() && value.at(i + 1) == u'#')
            out += QLatin1String("&#38;");
        else
            out += c;
    }
    return out;
}

bool isXmlDeclaration(QDomNode const& node)
{
    // The XML declaration sits in the DOM as a processing instruction whose target is "xml".
    return node.isProcessingInstruction() && node.nodeName() == QLatin1String("xml");
}

// The children of a node's list that share a key come out in key order, never in the list's.
QList<QDomNode> sortedByName(QDomNamedNodeMap const& map)
{
    QList<QDomNode> nodes;
    for (int i = 0; i < map.count(); ++i)
        nodes.append(map.item(i));
    // A stable sort by name makes the order depend on names alone, and nodes with the same name
    // keep the map's order.
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](QDomNode const& a, QDomNode const& b) { return a.nodeName() < b.nodeName(); });
    return nodes;
}

class Writer
{
public:
    explicit Writer(int indent) : m_indent(indent) {}

    QString document(QDomDocument const& document)
    {
        // This flag writes the document type once, just before the first child that is not the
        // declaration, so a document holding nothing but a declaration gets no document type.
        bool typeWritten = false;
        for (QDomNode n = document.firstChild(); !n.isNull(); n = n.nextSibling()) {
            // The document type goes after the declaration, before everything else.
            if (!typeWritten && !isXmlDeclaration(n)) {
                documentType(document.doctype());
                typeWritten = true;
            }
            node(n, 0);
        }
        // Moving the result out leaves m_out empty, so each Writer is meant to produce one
        // document.
        return std::move(m_out);
    }

private:
    void newLine()
    {
        // An indent of -1 means no line breaks between elements.
        if (m_indent != -1)
            m_out += u'\n';
    }

    // An indent of 4 at depth 2 gives 8 spaces, and an indent below 1 gives none.
    void margin(int depth) { m_out += QString(m_indent < 1 ? 0 : depth * m_indent, u' '); }

    void children(QDomNode const& parent, int depth)
    {
        for (QDomNode n = parent.firstChild(); !n.isNull(); n = n.nextSibling())
            node(n, depth);
    }

    void node(QDomNode const& n, int depth)
    {
        switch (n.nodeType()) {
        case QDomNode::ElementNode:
            element(n.toElement(), depth);
            break;
        case QDomNode::TextNode:
            m_out += escaped(n.nodeValue(), !n.parentNode().isElement(), false);
            break;
        case QDomNode::CDATASectionNode:
            m_out += QLatin1String("<![CDATA[") + n.nodeValue() + QLatin1String("]]>");
            break;
        case QDomNode::CommentNode:
            comment(n, depth);
            break;
        case QDomNode::ProcessingInstructionNode:
            m_out += QLatin1String("<?") + n.nodeName() + u' ' + n.nodeValue() + QLatin1String("?>\n");
            break;
        case QDomNode::EntityReferenceNode:
            m_out += u'&' + n.nodeName() + u';';
            break;
        case QDomNode::DocumentTypeNode:
            documentType(n.toDocumentType());
            break;
        // Nodes of any other kind write only their children, at the same depth.
        default:
            children(n, depth);
        }
    }

    // By value: the attribute look-up is not const.
    void element(QDomElement e, int depth)
    {
        // When the neighbouring node is text, the margin and line breaks are left out so they do
        // not become part of that text; the checks at 213, 216 and 222 follow the same rule.
        if (!e.previousSibling().isText())
            margin(depth);
        QString name = e.tagName();
        QString namespaceDeclaration;
        // Each element with a namespace declares it itself: an unprefixed one as the default, a
        // prefixed one under its prefix.
        if (!e.namespaceURI().isNull()) {
            if (e.prefix().isEmpty()) {
                namespaceDeclaration = QLatin1String(" xmlns");
            } else {
                name = e.prefix() + u':' + e.localName();
                namespaceDeclaration = QLatin1String(" xmlns:") + e.prefix();
            }
            namespaceDeclaration += QLatin1String("=\"") + escaped(e.namespaceURI(), true, false) + u'"';
        }
        m_out += u'<' + name + namespaceDeclaration;
        // The attribute order here is what makes two writes of the same content produce the same
        // file.
        for (QString const& attributeName : XmlAttributeOrder::ordered(e))
            attribute(e, e.attributeNode(attributeName));
        // An element with no children is closed as "<name/>".
        if (e.hasChildNodes()) {
            m_out += u'>';
            if (!e.firstChild().isText())
                newLine();
            children(e, depth + 1);
            if (!e.lastChild().isText())
                margin(depth);
            m_out += QLatin1String("</") + name + u'>';
        } else {
            m_out += QLatin1String("/>");
        }
        if (!e.nextSibling().isText())
            newLine();
    }

    void attribute(QDomElement const& owner, QDomAttr const& a)
    {
        QString const value = escaped(a.value(), true, true);
        if (a.namespaceURI().isNull()) {
            m_out += u' ' + a.name() + QLatin1String("=\"") + value + u'"';
            return;
        }
        m_out += u' ' + a.prefix() + u':' + a.localName() + QLatin1String("=\"") + value + u'"';
        // An attribute whose prefix differs from its element's gets its own declaration, so
        // element "a:x" with attribute "b:y" also writes xmlns:b.
        if (owner.prefix() != a.prefix())
            m_out += QLatin1String(" xmlns:") + a.prefix() + QLatin1String("=\"")
                     + escaped(a.namespaceURI(), true, true) + u'"';
    }

    void comment(QDomNode const& n, int depth)
    {
        // No margin or line break that would become part of neighbouring text.
        if (!n.previousSibling().isText())
            margin(depth);
        QString const text = n.nodeValue();
        m_out += QLatin1String("<!--") + text;
        // A comment ending in "-" would otherwise close as "--->", so a space is added before
        // "-->".
        if (text.endsWith(u'-'))
            m_out += u' ';
        m_out += QLatin1String("-->");
        if (!n.nextSibling().isText())
            m_out += u'\n';
    }

    void documentType(QDomDocumentType const& type)
    {
        // A null document type, or one without a name, writes nothing.
        if (type.isNull() || type.name().isEmpty())
            return;
        m_out += QLatin1String("<!DOCTYPE ") + type.name();
        if (!type.publicId().isNull()) {
            m_out += QLatin1String(" PUBLIC ") + quoted(type.publicId());
            if (!type.systemId().isNull())
                m_out += u' ' + quoted(type.systemId());
        } else if (!type.systemId().isNull()) {
            m_out += QLatin1String(" SYSTEM ") + quoted(type.systemId());
        }
        QDomNamedNodeMap const entities = type.entities();
        QDomNamedNodeMap const notations = type.notations();
        // An internal subset is written only when there are notations or entities, notations
        // first, each group sorted by name.
        if (entities.count() > 0 || notations.count() > 0) {
            m_out += QLatin1String(" [\n");
            for (QDomNode const& n : sortedByName(notations))
                notation(n.toNotation());
            for (QDomNode const& n : sortedByName(entities))
                entity(n.toEntity());
            m_out += u']';
        }
        m_out += QLatin1String(">\n");
    }

    void notation(QDomNotation const& n)
    {
        m_out += QLatin1String("<!NOTATION ") + n.nodeName() + u' ';
        if (!n.publicId().isNull()) {
            m_out += QLatin1String("PUBLIC ") + quoted(n.publicId());
            if (!n.systemId().isNull())
                m_out += u' ' + quoted(n.systemId());
        } else {
            m_out += QLatin1String("SYSTEM ") + quoted(n.systemId());
        }
        m_out += QLatin1String(">\n");
    }

    void entity(QDomEntity const& n)
    {
        QString name = n.nodeName();
        // A parameter entity whose stored name is "%x" is written as "% x".
        if (name.startsWith(u'%'))
            name = QLatin1String("% ") + name.mid(1);
        m_out += QLatin1String("<!ENTITY ") + name;
        // With neither a system id nor a public id the entity is internal and its value is written
        // in quotes; otherwise it is external, with NDATA when it names a notation.
        if (n.systemId().isNull() && n.publicId().isNull()) {
            m_out += QLatin1String(" \"") + entityValue(n.nodeValue()) + QLatin1String("\">\n");
            return;
        }
        if (n.publicId().isNull())
            m_out += QLatin1String(" SYSTEM ") + quoted(n.systemId());
        else
            m_out += QLatin1String(" PUBLIC ") + quoted(n.publicId()) + u' ' + quoted(n.systemId());
        if (!n.notationName().isNull())
            m_out += QLatin1String(" NDATA ") + n.notationName();
        m_out += QLatin1String(">\n");
    }

    int const m_indent;
    QString m_out;
};

// The encoding a leading XML declaration names, when Qt has it.
std::optional<QStringConverter::Encoding> namedEncoding(QDomDocument const& document)
{
    QDomNode const first = document.firstChild();
    // Only the document's first child is checked, so a declaration anywhere else names no
    // encoding.
    if (!isXmlDeclaration(first))
        return std::nullopt;
    // The pattern accepts double or single quotes; group 3 holds the double-quoted name and group
    // 5 the single-quoted one.
    static QRegularExpression const pattern(
        QStringLiteral("encoding\\s*=\\s*((\"([^\"]*)\")|('([^']*)'))"));
    QRegularExpressionMatch const match = pattern.match(first.nodeValue());
    QString name = match.captured(3);
    if (name.isEmpty())
        name = match.captured(5);
    if (name.isEmpty())
        return std::nullopt;
    // encodingForName gives no value for a name Qt does not know, and toBytes then falls back to
    // UTF-8.
    return QStringConverter::encodingForName(name.toUtf8().constData());
}

} // namespace

QByteArray XmlDocumentWriter::toBytes(QDomDocument const& document, int indent)
{
    QString const text = Writer(indent).document(document);
    std::optional<QStringConverter::Encoding> const encoding = namedEncoding(document);
    // With no declared encoding, or a declared UTF-8, the text goes straight to UTF-8.
    if (!encoding || *encoding == QStringConverter::Utf8)
        return text.toUtf8();
    QStringEncoder encoder(*encoding);
    QByteArray const bytes = encoder.encode(text);
    return bytes;
}

bool XmlDocumentWriter::write(QDomDocument const& document, QIODevice& device, int indent)
{
    QByteArray const bytes = toBytes(document, indent);
    // The result is true only when the device took every byte; a failed write returns -1, which
    // never equals the size.
    return device.write(bytes) == bytes.size();
}

} // namespace KelUtils
