/*
 * Holds a wire between node items, either dragged from a terminal or standing, drawn as a
 * connecting line item added to the scene. Construction adds the line and lights the start
 * terminal. setDestination follows the loose end, weighing each new candidate terminal once and
 * lighting it only if the start can link to it. connect and disconnect change the model and clear
 * the highlights. An end is reported only while its node item still has a model node, and the
 * cached rects of both ends are refreshed by update.
 */
#include "nodeui/KelNGNodeConnection.h"

#include "nodes/Terminal.h"
#include "nodeui/KelNGNode.h"
#include "nodeui/NodeEditHooks.h"
#include "style/ConnectingLineItem.h"
#include "style/KelStyleConfig.h"

#include <QGraphicsScene>

KelNGNodeConnection::KelNGNodeConnection(QGraphicsScene* scene, KelNGNode* node,
                                         KelNodes::Terminal* terminal)
    : m_scene(scene)
    , m_lineItem(new ConnectingLineItem)
    , m_sourceNode(node)
    , m_sourceTerminal(terminal)
{
    // The line stacks with selected nodes, above unselected ones.
    m_lineItem->setZValue(1);
    if (scene)
        scene->addItem(m_lineItem);
    if (node) {
        node->setHighlightedTerminal(terminal);
        // The start rect is cached here and read by previewTo for where the line begins.
        m_sourceRect = node->rectForTerminal(terminal);
    }
}

KelNodes::Terminal* KelNGNodeConnection::sourceTerminal() const
{
    // Null once the node item is gone or its model node was destroyed, so a terminal of a
    // destroyed node is never handed out.
    return m_sourceNode && m_sourceNode->node() ? m_sourceTerminal : nullptr;
}

KelNodes::Terminal* KelNGNodeConnection::destinationTerminal() const
{
    return m_destinationNode && m_destinationNode->node() ? m_destinationTerminal : nullptr;
}

KelNGNodeConnection::~KelNGNodeConnection()
{
    if (QGraphicsScene* scene = m_lineItem->scene())
        scene->removeItem(m_lineItem);
    delete m_lineItem;
}

bool KelNGNodeConnection::canConnect(KelNodes::Terminal* other) const
{
    KelNodes::Terminal* source = sourceTerminal();
    return other && source && source->canConnect(other);
}

QString KelNGNodeConnection::refusal(KelNodes::Terminal* other) const
{
    KelNodes::Terminal* source = sourceTerminal();
    return source && other ? source->refusal(other) : QString();
}

void KelNGNodeConnection::setDestination(KelNGNode* node, KelNodes::Terminal* terminal)
{
    // The node the loose end leaves shows no highlight any more, but for where the wire starts.
    if (m_destinationNode && m_destinationNode != node) {
        // When the loose end leaves the start node, the start's own highlight is kept.
        m_destinationNode->setHighlightedTerminal(m_destinationNode == m_sourceNode ? m_sourceTerminal : nullptr);
        m_destinationNode->updatePixmap();
    }
    m_destinationNode = node;
    m_destinationTerminal = terminal;
    m_connected = false;
    if (node && terminal) {
        // canConnect is asked only when the end reaches a new terminal; hovering over the same one
        // reuses m_weighedFits.
        if (terminal != m_weighed) {
            m_weighed = terminal;
            m_weighedFits = canConnect(terminal);
        }
        if (m_weighedFits) {
            node->setHighlightedTerminal(terminal);
            m_destinationRect = node->rectForTerminal(terminal);
        } else {
            // An unfit terminal is dropped while the node is kept, so destinationTerminal is null
            // and the line follows the pointer.
            m_destinationTerminal = nullptr;
        }
    } else {
        // Leaving all terminals clears the cache, so coming back to one weighs it again.
        m_weighed = nullptr;
    }
}

void KelNGNodeConnection::setConnectedDestination(KelNGNode* node, KelNodes::Terminal* terminal)
{
    m_destinationNode = node;
    if (node && terminal) {
        m_destinationTerminal = terminal;
        m_destinationRect = node->rectForTerminal(terminal);
        m_connected = true;
    } else {
        m_destinationTerminal = nullptr;
        m_connected = false;
    }
}

void KelNGNodeConnection::previewTo(QPointF point)
{
    KelNodes::Terminal* source = sourceTerminal();
    // A start without input mask is an output: the line begins 4 px right of its rect, else 6 px
    // left. A rect at (100, 50, 10, 10) from an output starts the line at (114, 55); the end
    // mirrors this.
    const bool fromOutput = source && source->inputMask() == 0;
    const QRectF s = m_sourceRect;
    const QPointF begin(fromOutput ? s.x() + s.width() + 4 : s.x() - 6, s.y() + s.height() / 2);
    QPointF end = point;
    if (destinationTerminal()) {
        const QRectF d = m_destinationRect;
        end = QPointF(fromOutput ? d.x() - 6 : d.x() + d.width() + 4, d.y() + d.height() / 2);
    }
    ConnectingLine line(begin, end, false, true);
    const QPen pen = KelStyleConfig::instance()->value<QPen>(
        QStringLiteral("KelNodeConnection.connectionPen"));
    line.setTopBottom(false);
    line.setPenLine(pen);
    line.setPenArrow(pen);
    ConnectingLine::setAntialiasing(true);
    line.setArrowLength(8);
    m_lineItem->setConnectingLine(line);
    m_lineItem->update();
}

void KelNGNodeConnection::update()
{
    if (sourceTerminal())
        m_sourceRect = m_sourceNode->rectForTerminal(m_sourceTerminal);
    if (destinationTerminal())
        m_destinationRect = m_destinationNode->rectForTerminal(m_destinationTerminal);
    // The point is used only while no destination terminal is set.
    previewTo(QPointF(0, 0));
}

void KelNGNodeConnection::clearHighlights()
{
    for (KelNGNode* node : {m_sourceNode.data(), m_destinationNode.data()}) {
        if (!node)
            continue;
        node->setHighlightedTerminal(nullptr);
        node->updatePixmap();
    }
}

bool KelNGNodeConnection::connect()
{
    // A drag begun at a terminal without output mask is turned around, so the model link always
    // runs from the output side; the cached rects are not swapped, so update recomputes them
    // afterwards.
    const bool swap = sourceTerminal() && m_sourceTerminal->outputMask() == 0;
    if (swap) {
        std::swap(m_sourceNode, m_destinationNode);
        std::swap(m_sourceTerminal, m_destinationTerminal);
    }
    bool linked = false;
    KelNodes::Terminal* source = sourceTerminal();
    KelNodes::Terminal* destination = destinationTerminal();
    if (source && destination) {
        // An existing link counts as made, without writing to the model.
        linked = source->isConnectedTo(destination);
        if (!linked) {
            NodeEditHooks::beforeWrite();
            // A connect result of 0 counts as success.
            linked = source->connect(destination) == 0;
        }
    }
    m_connected = linked;
    clearHighlights();
    if (swap)
        update();
    return linked;
}

void KelNGNodeConnection::disconnect()
{
    KelNodes::Terminal* source = sourceTerminal();
    KelNodes::Terminal* destination = destinationTerminal();
    // Unlinks only when the two are linked; the wire is marked unconnected either way.
    if (source && destination && source->isConnectedTo(destination)) {
        NodeEditHooks::beforeWrite();
        source->disconnect(destination);
    }
    m_connected = false;
    clearHighlights();
}
