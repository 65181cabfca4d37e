/*
 * Turns a TwCore's project into one text that two states can be compared by. The first line lists
 * the graph uid of each effect object in the core's order, with -1 for an object that has no
 * graph. The root graph's stored DOM then follows, one element a line, with view-only attributes
 * dropped and the rest sorted by name. Children of "nodes" and "connections" are sorted by uid and
 * link ends, so a reordered list is not a difference. Two states are equal exactly when their
 * texts match. differenceTo names the first line where they part, for a failure message.
 */
#include "HistoryState.h"

#include "app/KelNGObject.h"
#include "app/TwCore.h"
#include "effects/VyxNodeGraph.h"
#include "nodes/NodeGraph.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace NodeUiTest {
namespace {

// True when the attribute is view state and must not count. Positions, expanded flags and
// curr_frame always are. frame_num is, except on a keyframe. The colour pair is only while
// hasCustomNodeColor is not "true": with "false" both are dropped, with "true" both are kept.
bool drawnOnly(QString const& attribute, QDomElement const& element)
{
    for (QLatin1String drawn : {QLatin1String("posX"), QLatin1String("posY"), QLatin1String("previewIsExpanded"),
                                QLatin1String("terminalsAreExpanded"), QLatin1String("curr_frame")}) {
        if (attribute == drawn)
            return true;
    }
    // On a keyframe element frame_num places the keyframe, so it stays in the text.
    if (attribute == QLatin1String("frame_num"))
        return element.tagName() != QLatin1String("keyframe");
    // The colour is the user's: only where none was chosen may the view write its default.
    if (attribute == QLatin1String("hasCustomNodeColor") || attribute == QLatin1String("customNodeColor"))
        return element.attribute(QStringLiteral("hasCustomNodeColor")) != QLatin1String("true");
    return false;
}

// Writes what the graph means, one element a line: no view attributes, no frame, members and
// links in uid order (a render sorts a graph's list by level, and a node put back comes at its
// end).
void writeMeaning(QDomElement const& element, QString& out, int depth)
{
    // One space of indent per level, so the nesting shows in the text and in failure messages.
    out += QString(depth, QLatin1Char(' '));
    out += element.tagName();
    QDomNamedNodeMap const attributes = element.attributes();
    std::vector<std::pair<QString, QString>> kept;
    kept.reserve(size_t(attributes.count()));
    for (int i = 0; i < attributes.count(); ++i) {
        QDomNode const attribute = attributes.item(i);
        QString name = attribute.nodeName();
        if (!drawnOnly(name, element))
            kept.emplace_back(std::move(name), attribute.nodeValue());
    }
    // Sorting the (name, value) pairs makes the DOM's attribute order irrelevant.
    std::sort(kept.begin(), kept.end());
    for (auto const& [name, value] : kept) {
        out += QLatin1Char(' ');
        out += name;
        out += QLatin1Char('=');
        out += value;
    }
    out += QLatin1Char('\n');
    // Only these two lists are reordered; every other element's children keep document order.
    const bool sorted = element.tagName() == QLatin1String("nodes") || element.tagName() == QLatin1String("connections");
    if (!sorted) {
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            writeMeaning(child, out, depth + 1);
        return;
    }
    std::vector<std::pair<QString, QDomElement>> children;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        // Padding to 10 characters makes string order follow number order. "9" becomes nine spaces
        // and "9", which sorts before "10" padded; unpadded, "10" < "9". Elements without one of
        // these attributes get all spaces in that field.
        QString key = child.attribute(QStringLiteral("uid")).rightJustified(10);
        for (const char* name : {"node_uid1", "terminal1", "node_uid2", "terminal2"})
            key += QLatin1Char('|') + child.attribute(QLatin1String(name)).rightJustified(10);
        children.emplace_back(std::move(key), child);
    }
    // A stable sort keeps document order among children whose keys are equal.
    std::stable_sort(children.begin(), children.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
    for (auto const& child : children)
        writeMeaning(child.second, out, depth + 1);
}

} // namespace

// Builds the effects line first, then appends the meaning of the stored root graph.
HistoryState HistoryState::of(TwCore* core)
{
    HistoryState state;
    state.text = "effects:";
    for (KelNGObject* object : core->objectList()) {
        KelNodes::NodeGraph* graph = object->graph();
        state.text += ' ' + QByteArray::number(graph ? graph->uid() : -1);
    }
    state.text += '\n';
    KelVyxNodes::VyxNodeGraph* root = core->rootGraph();
    // The document returned by store is owned here and freed when the function returns.
    std::unique_ptr<QDomDocument> document(root->store(root->nodes(), false, false, false));
    // Without a document the state holds the effects line alone.
    if (document) {
        QString meaning;
        writeMeaning(document->documentElement(), meaning, 0);
        state.text += meaning.toUtf8();
    }
    return state;
}

std::string HistoryState::differenceTo(HistoryState const& other) const
{
    QList<QByteArray> const a = text.split('\n');
    QList<QByteArray> const b = other.text.split('\n');
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (a.at(i) == b.at(i))
            continue;
        QByteArray was;
        QByteArray is;
        // The window stops at the shorter text's end, so a difference near the end shows fewer
        // lines.
        for (qsizetype j = i; j < std::min(i + 4, common); ++j) {
            was += a.at(j).trimmed() + ' ';
            is += b.at(j).trimmed() + ' ';
        }
        return "line " + std::to_string(i + 1) + ": " + was.toStdString() + "became " + is.toStdString();
    }
    // Every shared line matched, so only a difference in line count can remain.
    return a.size() == b.size() ? "nothing" : "lines added or removed at the end";
}

} // namespace NodeUiTest
