#pragma once

#include <QByteArray>

class QDomDocument;
class QIODevice;

namespace KelUtils {

// Writes a DOM document as QDomDocument::save writes it (the same declaration, document type,
// indentation, line breaks and escapes, so that it reads back to the same tree), but with each
// element's attributes in XmlAttributeOrder's order: Qt's DOM keeps them in a hash whose order
// changes with every start of the program, so that a document saved twice would not be the
// same file. The same content gives the same bytes, whatever process writes it.
class XmlDocumentWriter
{
public:
    // `indent` spaces a level, as QDomDocument::save takes it (-1: no line breaks between
    // elements). The bytes are UTF-8, or in the encoding an XML declaration at the start names
    // when Qt knows it.
    static QByteArray toBytes(QDomDocument const& document, int indent = 4);
    // The bytes written to an open device; false when the device took less.
    static bool write(QDomDocument const& document, QIODevice& device, int indent = 4);
};

} // namespace KelUtils
