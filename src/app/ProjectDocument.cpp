/*
 * Turns a node graph into project-file bytes: while the core's IO callbacks are hooked into the
 * graph, store() builds a DOM of its nodes, and a store that gives no document yields empty bytes.
 */
#include "app/ProjectDocument.h"

#include "app/TwNodeGraphIOCallbacks.h"
#include "io/XmlDocumentWriter.h"
#include "nodes/NodeGraph.h"

#include <QDomDocument>

#include <memory>

QByteArray ProjectDocument::bytes(TwCore* core, KelNodes::NodeGraph* graph)
{
    if (!graph)
        return {};
    TwNodeGraphIOCallbacks callbacks(core, false);
    TwNodeGraphIOCallbacks::Scope hooks(graph, &callbacks, true, false);
    std::unique_ptr<QDomDocument> const document(graph->store(graph->nodes(), true, true, false));
    return document ? KelUtils::XmlDocumentWriter::toBytes(*document, 4) : QByteArray();
}
