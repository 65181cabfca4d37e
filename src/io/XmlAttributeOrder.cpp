#include "io/XmlAttributeOrder.h"

#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QHash>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <limits>
#include <tuple>
#include <vector>

namespace KelUtils {

namespace {

// A node's or a graph's section: the root's count, the section's own attributes, then the
// editor's node attributes in the order its store hook sets them.
constexpr char SectionOrder[] = "num_nodes name uid uuid hasCustomNodeColor customNodeColor posX posY "
                                "basedOnTemplateUuid previewIsExpanded terminalsAreExpanded";

// A parameter, in a section or standing alone in a template: the common attributes, then each
// kind's own (a list's items come before its value, a group's range before its values).
constexpr char ParameterOrder[] = "name type ui_text flags frame_num num_vals min max def num_items "
                                  "item_id#+item_name# value# r g b a pressed width height format";

constexpr char TemplateOrder[] =
    "name alternativeNames type timeFrom timeTo version style tags uuid createdBy description "
    "iconQuality iconPositionX iconPositionY iconPositionZ iconScaleX iconScaleY iconScaleZ "
    "iconRotationX iconRotationY iconRotationZ positionModifier embeddedPosition "
    "instantiateWithDefaultText defaultText defaultScript interfaces nodeid";

// An element's attributes in writing order. A name ending in "#" also stands for itself
// followed by a decimal index; names joined by "+" are written index by index together
// (item_id0 item_name0 item_id1 ...).
struct OrderRule
{
    char const* element;
    char const* attributes;
};

constexpr OrderRule Rules[] = {
    {"connection", "node_uid1 node_uid2 terminal1 terminal2"},
    {"keyframes", "curr_frame f#"},
    {"paramset", "name active"},
    {"param", ParameterOrder},
    {"parameter", ParameterOrder},
    {"keyframe", "frame_num value# r g b a"},
    {"data", "owner"},
    {"termflags", "in out"},
    {"template", TemplateOrder},
    {"adjective", "groupName alternativeNames name"},
};

struct Stem
{
    QString text;
    bool indexed = false;
};

using Slot = std::vector<Stem>;
using Order = std::vector<Slot>;

Order parsedOrder(char const* attributes)
{
    Order order;
    for (QString const& word : QString::fromLatin1(attributes).split(u' ', Qt::SkipEmptyParts)) {
        Slot slot;
        for (QString part : word.split(u'+')) {
            Stem stem;
            stem.indexed = part.endsWith(u'#');
            if (stem.indexed)
                part.chop(1);
            stem.text = part;
            slot.push_back(stem);
        }
        order.push_back(slot);
    }
    return order;
}

struct Orders
{
    Order section;
    QHash<QString, Order> byElement;
};

Orders const& orders()
{
    static Orders const table = [] {
        Orders made;
        made.section = parsedOrder(SectionOrder);
        for (OrderRule const& rule : Rules)
            made.byElement.insert(QString::fromLatin1(rule.element), parsedOrder(rule.attributes));
        return made;
    }();
    return table;
}

// Sections are found by place: a node section's tag is its node's type id.
Order const* orderOf(QDomElement const& element)
{
    QString const tag = element.tagName();
    QDomElement const parent = element.parentNode().toElement();
    if (tag == QLatin1String("graph") || (!parent.isNull() && parent.tagName() == QLatin1String("nodes")))
        return &orders().section;
    auto const found = orders().byElement.constFind(tag);
    return found == orders().byElement.cend() ? nullptr : &found.value();
}

// An index of nine digits at most: more would not fit, and no writer makes one.
qint64 indexAfter(QString const& name, QString const& stem)
{
    QStringView const rest = QStringView(name).mid(stem.size());
    if (rest.isEmpty() || rest.size() > 9)
        return -1;
    for (QChar const c : rest) {
        if (c < u'0' || c > u'9')
            return -1;
    }
    return rest.toLongLong();
}

struct AttributePlace
{
    int slot = std::numeric_limits<int>::max();
    qint64 index = -1;
    int stem = 0;
    QString name;

    bool operator<(AttributePlace const& other) const
    {
        return std::tie(slot, index, stem, name) < std::tie(other.slot, other.index, other.stem, other.name);
    }
};

AttributePlace placeOf(Order const* order, QString const& name)
{
    AttributePlace place;
    place.name = name;
    if (!order)
        return place;
    for (std::size_t s = 0; s < order->size(); ++s) {
        Slot const& slot = (*order)[s];
        for (std::size_t k = 0; k < slot.size(); ++k) {
            Stem const& stem = slot[k];
            qint64 index = -1;
            if (name != stem.text) {
                if (!stem.indexed || !name.startsWith(stem.text))
                    continue;
                index = indexAfter(name, stem.text);
                if (index < 0)
                    continue;
            }
            place.slot = int(s);
            place.index = index;
            place.stem = int(k);
            return place;
        }
    }
    return place;
}

} // namespace

QStringList XmlAttributeOrder::ordered(QDomElement const& element)
{
    Order const* order = orderOf(element);
    QDomNamedNodeMap const attributes = element.attributes();
    std::vector<AttributePlace> places;
    places.reserve(std::size_t(attributes.count()));
    for (int i = 0; i < attributes.count(); ++i)
        places.push_back(placeOf(order, attributes.item(i).nodeName()));
    std::sort(places.begin(), places.end());
    QStringList names;
    names.reserve(qsizetype(places.size()));
    for (AttributePlace const& place : places)
        names.append(place.name);
    return names;
}

} // namespace KelUtils
