#pragma once

#include <QStringList>

class QDomElement;

namespace KelUtils {

// The order in which XmlDocumentWriter writes an element's attributes. The elements of the
// graph and template documents take the order their writers set them in (a connection's ends
// before its terminals, a parameter's name first, indexed names by their index: "value2"
// before "value10"); attributes no rule names follow in code-unit order, and so do all the
// attributes of other elements. The order depends on the names alone, never on how the
// element was built, so the same content is always written the same.
class XmlAttributeOrder
{
public:
    // The qualified names of the element's attributes, in writing order.
    static QStringList ordered(QDomElement const& element);
};

} // namespace KelUtils
