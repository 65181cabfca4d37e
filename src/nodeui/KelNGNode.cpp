/*
 * Draws one node of the graph as a single pixmap item in a scene and maps scene points back to its
 * terminals and its two expand toggles. The item subscribes to its model node when built and lets
 * go of it either in releaseNode or when the node reports its destruction. allocatePixmapItem
 * reads position, colour and expand states from the node's aux data; deallocatePixmapItem writes
 * them back. calculateUI sizes the item and places the terminal rects that painting and hit tests
 * both read, so it must run after any toggle and before repainting. The preview request sent to
 * the node follows whether the item is in a scene with its preview expanded.
 */
#include "nodeui/KelNGNode.h"

#include "nodes/Node.h"
#include "params/ParameterContainer.h"
#include "nodes/Terminal.h"
#include "nodeui/ElidedTitle.h"
#include "nodeui/KelNodeTerminals.h"
#include "nodeui/NodeEditHooks.h"
#include "style/KelStyleConfig.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QPixmap>

namespace {

// Every draw reads the style store afresh, so a changed style shows at the next updatePixmap.
KelStyleConfig const* styleStore()
{
    return KelStyleConfig::instance();
}

QColor styleColor(QString const& key)
{
    return styleStore()->value<QColor>(key);
}

QPen stylePen(QString const& key)
{
    return styleStore()->value<QPen>(key);
}

QPixmap stylePixmap(const char* key)
{
    return styleStore()->value<QPixmap>(QLatin1String(key));
}

// Keys into the node's aux data; allocatePixmapItem reads and storePixmapSettingsInNode writes the
// same keys, so stored settings load back only while both use them.
const QString kPosX = QStringLiteral("posX");
const QString kPosY = QStringLiteral("posY");
const QString kHasCustomColor = QStringLiteral("hasCustomNodeColor");
const QString kCustomColor = QStringLiteral("customNodeColor");
const QString kPreviewExpanded = QStringLiteral("previewIsExpanded");
const QString kTerminalsExpanded = QStringLiteral("terminalsAreExpanded");

// The pixmap item's pointer back to its node item.
constexpr int kItemDataKey = 0;

// Every index in this file, for rects, icons and hit tests, is an index into these lists, so the
// layout and its use rely on them keeping one order.
QList<KelNodes::Terminal*> terminalsOf(KelNodes::Node const* node, bool outputs)
{
    return outputs ? KelNodeTerminals::outputs(node) : KelNodeTerminals::inputs(node);
}

} // namespace

KelNGNode::KelNGNode(KelNodes::Node* node)
    : KelParam(node->paramContainer(), 0, -1)
    , m_node(node)
{
    // itemOf reads this back pointer to get from a model node to its item.
    node->setViewItem(this);
    subscribe(node);
    // The item may come while the graph renders: nothing the render writes is read here.
    m_hasPreview = node->offersPreview();
}

KelNGNode::~KelNGNode()
{
    // Settings are written into the node and the preview wish is dropped while m_node is still
    // set; releaseNode clears it only afterwards.
    deallocatePixmapItem();
    releaseNode();
}

void KelNGNode::releaseNode()
{
    if (!m_node)
        return;
    // Withdraws the preview only when this item asked for one, by the same zero-size request
    // updatePreviewWish uses.
    if (m_previewWished)
        m_node->setPreviewWanted(0, 0);
    m_previewWished = false;
    unsubscribe(m_node);
    // The back pointer is cleared only if it still names this item, since another item may have
    // taken the node.
    if (m_node->viewItem() == this)
        m_node->setViewItem(nullptr);
    m_node = nullptr;
}

void KelNGNode::notify(KelNodes::Node* node, KelNodes::NodeSubscriber::Event event)
{
    if (event != KelNodes::NodeSubscriber::Destroyed || node != m_node)
        return;
    // The node's container and settings are gone with it: the picture only leaves the scene.
    m_node = nullptr;
    m_previewWished = false;
    forgetContainer();
    // The highlighted terminal belonged to the destroyed node and must not be drawn or compared
    // again.
    m_highlightedTerminal = nullptr;
    delete m_pixmapItem;
    m_pixmapItem = nullptr;
}

KelNGNode* KelNGNode::itemOf(KelNodes::Node const* node)
{
    return node ? qobject_cast<KelNGNode*>(node->viewItem()) : nullptr;
}

KelNGNode* KelNGNode::fromSceneItem(QGraphicsItem const* item)
{
    if (!item)
        return nullptr;
    // Returns the pointer allocatePixmapItem stored under kItemDataKey; an item without that data
    // holds an invalid QVariant, which gives null.
    return static_cast<KelNGNode*>(item->data(kItemDataKey).value<void*>());
}

QGraphicsPixmapItem* KelNGNode::allocatePixmapItem()
{
    m_pixmapItem = new QGraphicsPixmapItem;
    if (m_node) {
        QMap<QString, QVariant> const& settings = m_node->paramContainer()->auxData();
        // A position is taken only when both coordinates are stored; otherwise the item stays at
        // the origin and m_positionKnown is false.
        if (settings.contains(kPosX) && settings.contains(kPosY)) {
            m_pixmapItem->setPos(settings.value(kPosX).toDouble(), settings.value(kPosY).toDouble());
            m_positionKnown = true;
        } else {
            m_positionKnown = false;
        }
        if (settings.contains(kHasCustomColor))
            m_hasCustomColor = settings.value(kHasCustomColor).toBool();
        if (settings.contains(kCustomColor))
            m_customColor = QColor::fromString(settings.value(kCustomColor).toString());
        if (settings.contains(kPreviewExpanded))
            m_previewExpanded = settings.value(kPreviewExpanded).toBool() && m_hasPreview;
        if (settings.contains(kTerminalsExpanded))
            m_terminalsExpanded = settings.value(kTerminalsExpanded).toBool();
    }
    // Lays out with the loaded expand states; the new item is in no scene yet, so the preview wish
    // updated here stays off.
    calculateUI();
    m_pixmapItem->setData(kItemDataKey, QVariant::fromValue(static_cast<void*>(this)));
    return m_pixmapItem;
}

void KelNGNode::deallocatePixmapItem()
{
    if (!m_pixmapItem)
        return;
    // Writes the settings before the item goes, so its last scene position survives;
    // updatePreviewWish then sees no item and withdraws any preview.
    storePixmapSettingsInNode();
    if (QGraphicsScene* scene = m_pixmapItem->scene())
        scene->removeItem(m_pixmapItem);
    delete m_pixmapItem;
    m_pixmapItem = nullptr;
    updatePreviewWish();
}

void KelNGNode::updatePreviewWish()
{
    // A preview is wished only with a node, an item placed in a scene, a node that offers one and
    // the band expanded; the node is told only when this changes.
    const bool wished = m_node && m_pixmapItem && m_pixmapItem->scene() && m_hasPreview && m_previewExpanded;
    if (wished == m_previewWished)
        return;
    m_previewWished = wished;
    // After release or destruction the wish is just recorded as off, without touching a node.
    if (!m_node)
        return;
    if (!wished) {
        m_node->setPreviewWanted(0, 0);
        return;
    }
    m_node->setPreviewWanted(kPreviewImageWidth, kPreviewImageHeight);
    // Previews are requested only when the node's shown preview is not current.
    if (!m_node->shownPreviewIsCurrent())
        NodeEditHooks::requestPreviews();
}

void KelNGNode::storePixmapSettingsInNode()
{
    if (!m_pixmapItem || !m_node)
        return;
    QMap<QString, QVariant>& settings = m_node->paramContainer()->auxData();
    // The position is written only while the item is in a scene; an item taken out of its scene
    // leaves the last stored position.
    if (m_pixmapItem->scene()) {
        settings.insert(kPosX, m_pixmapItem->pos().x());
        settings.insert(kPosY, m_pixmapItem->pos().y());
        m_positionKnown = true;
    }
    settings.insert(kHasCustomColor, m_hasCustomColor);
    settings.insert(kCustomColor, m_customColor.name());
    settings.insert(kPreviewExpanded, m_previewExpanded);
    settings.insert(kTerminalsExpanded, m_terminalsExpanded);
}

void KelNGNode::calculateUI()
{
    m_inputRects.clear();
    m_outputRects.clear();
    m_width = kWidth;
    const int inputs = numberOfTerminals(false);
    const int outputs = numberOfTerminals(true);
    // Rows come from the longer column so inputs and outputs both fit.
    const int rows = std::max(inputs, outputs);
    if (m_terminalsExpanded) {
        // Terminal area heights: 0 rows gives 7 + 14 = 21, 1 row gives 17 + 14 = 31, 3 rows gives
        // 45 + 14 = 59; with the preview closed the item is then 38 + 59 = 97 high.
        const int content = rows <= 1 ? 10 * rows + 7 : 14 * rows + 3;
        m_terminalAreaHeight = content + 14;
    } else {
        m_terminalAreaHeight = 0;
    }
    m_previewHeight = m_previewExpanded ? kPreviewHeight : 0;
    m_height = 38 + m_terminalAreaHeight + m_previewHeight;
    for (int i = 0; i < inputs; ++i)
        m_inputRects.append(QRectF(6, 26 + 14 * i, 10, 10));
    for (int i = 0; i < outputs; ++i)
        m_outputRects.append(QRectF(m_width - 16, 26 + 14 * i, 10, 10));
    updatePreviewWish();
}

QString KelNGNode::title() const
{
    return m_node ? m_node->displayName() : QString();
}

QString KelNGNode::shownTitle() const
{
    // Elided with the same font the title is painted in, to fit kTitleWidth.
    return ElidedTitle::fit(title(), styleStore()->value<QFont>(QStringLiteral("KelNode.nameFont")),
                            kTitleWidth);
}

void KelNGNode::updatePixmap()
{
    if (!m_pixmapItem)
        return;
    const int w = m_width;
    const int h = m_height;
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPen border = stylePen(QStringLiteral("KelNode.borderPen"));
        // An unselected node draws no border, and its body is one pixel narrower on each side than
        // a selected one's.
        if (!m_selected)
            border.setColor(Qt::transparent);
        painter.setPen(border);
        painter.setBrush(m_hasCustomColor ? m_customColor
                                          : styleColor(QStringLiteral("KelNode.backgroundColor")));
        const QRect body = m_selected ? QRect(1, 1, w - 3, h - 3) : QRect(2, 1, w - 4, h - 3);
        painter.drawRoundedRect(body, 5, 5, Qt::AbsoluteSize);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setBrush(Qt::NoBrush);

        painter.setFont(styleStore()->value<QFont>(QStringLiteral("KelNode.nameFont")));
        painter.setPen(styleColor(QStringLiteral("KelNode.titleColor")));
        painter.drawText(QRect(20, 1, kTitleWidth, 19), Qt::AlignLeft | Qt::AlignVCenter, shownTitle());
        painter.setPen(stylePen(QStringLiteral("KelNode.borderPen2")));
        painter.drawLine(2, 18, w - 3, 18);

        if (m_terminalsExpanded) {
            const QPixmap toggle = stylePixmap("nodeTerminalsExpanded");
            // The terminal toggle sits 12 px from the right edge; its click zone in
            // checkForUIActionAtPos is fixed at x above 125 in the top 19 px, not taken from the
            // pixmap.
            painter.drawPixmap(w - 12 - toggle.width(), 6, toggle);
            paintTerminals(painter);
        } else {
            const QPixmap toggle = stylePixmap("nodeTerminalsNotExpanded");
            painter.drawPixmap(w - 12 - toggle.width(), 4, toggle);
        }
        if (m_previewExpanded)
            paintPreview(painter);

        const QPixmap off = stylePixmap("nodeConnectionIndicatorOff");
        const QPixmap on = stylePixmap("nodeConnectionIndicatorOn");
        // Bottom indicators: inputs at the left, outputs at the right, each lit when any terminal
        // on that side has a connection.
        painter.drawPixmap(5, h - 17, connected(false) ? on : off);
        painter.drawPixmap(w - 5 - off.width(), h - 17, connected(true) ? on : off);
        // The preview toggle is drawn only for a node that offers a preview, matching the x 16 to
        // 35 click zone in the bottom 19 px.
        if (m_hasPreview) {
            if (m_previewExpanded)
                painter.drawPixmap(19, h - 15, stylePixmap("nodeTerminalsExpanded"));
            else
                painter.drawPixmap(21, h - 17, stylePixmap("nodePreviewNotExpanded"));
        }
    }
    // Collapsed terminal rects are set here, not in calculateUI, so they follow the height of the
    // last paint.
    m_collapsedInputRect = QRectF(5, h - 16, 10, 10);
    m_collapsedOutputRect = QRectF(w - 15, h - 16, 10, 10);
    // A selected node is stacked above the others.
    m_pixmapItem->setZValue(m_selected ? 1 : 0);
    m_pixmapItem->setPixmap(pixmap);
}

void KelNGNode::paintTerminals(QPainter& painter) const
{
    const int w = m_width;
    const int t = m_terminalAreaHeight;
    const QString group = QStringLiteral("KelNode.terminals");
    auto pen = [&](const char* suffix) { return stylePen(group + QLatin1String(suffix)); };
    // The terminal area runs from y 19 to t + 18, under the title line at 18.
    painter.fillRect(QRect(QPoint(2, 19), QPoint(w - 3, t + 18)),
                     styleColor(group + QStringLiteral(".backgroundColor")));
    painter.setPen(pen(".borderLeftPen"));
    painter.drawLine(2, 19, 2, t + 17);
    painter.setPen(pen(".borderLeftPen2"));
    painter.drawLine(3, 19, 3, t + 17);
    painter.setPen(pen(".borderTopPen"));
    painter.drawLine(3, 19, w - 3, 19);
    painter.setPen(pen(".borderTopPen2"));
    painter.drawLine(4, 20, w - 3, 20);
    painter.setPen(pen(".borderRightPen2"));
    painter.drawLine(w - 3, 21, w - 3, t + 17);
    painter.setPen(pen(".borderBottomPen"));
    painter.drawLine(4, t + 17, w - 4, t + 17);
    painter.setPen(pen(".borderBottomPen2"));
    painter.drawLine(2, t + 18, w - 3, t + 18);

    QFont font = styleStore()->value<QFont>(QStringLiteral("KelNode.nameFont"));
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(styleColor(group + QStringLiteral(".textColor")));
    const QPixmap connectedIcon = stylePixmap("nodeTerminalConnected");
    const QPixmap tempIcon = stylePixmap("nodeTerminalTempConnected");
    const QPixmap looseIcon = stylePixmap("nodeTerminalNotConnected");
    // A terminal a dragged wire would link is lit, also where it holds a wire the drop replaces.
    auto icon = [&](KelNodes::Terminal* terminal) -> QPixmap const& {
        if (terminal == m_highlightedTerminal)
            return tempIcon;
        // A lit terminal shows the temporary icon before any other; else it shows connected or
        // loose by its connection count.
        return terminal->numConnections() > 0 ? connectedIcon : looseIcon;
    };
    const QList<KelNodes::Terminal*> inputs = terminalsOf(m_node, false);
    // Stops at the shorter of the terminals and the rects, should the terminal list differ from
    // the one calculateUI laid out.
    for (int i = 0; i < inputs.size() && i < m_inputRects.size(); ++i) {
        const QRect r = m_inputRects.at(i).toRect();
        const QPixmap& pm = icon(inputs.at(i));
        painter.drawPixmap(r.topLeft(), pm);
        // An input terminal with a nonzero output mask gets a 59 px label, as wide as an output
        // label; other inputs get 120 px.
        const int labelWidth = inputs.at(i)->outputMask() != 0 ? 59 : 120;
        painter.drawText(QRect(r.x() + pm.width() + 2, r.y() - 2, labelWidth, 12),
                         Qt::AlignLeft | Qt::AlignVCenter, inputs.at(i)->name());
    }
    const QList<KelNodes::Terminal*> outputs = terminalsOf(m_node, true);
    for (int i = 0; i < outputs.size() && i < m_outputRects.size(); ++i) {
        const QRect r = m_outputRects.at(i).toRect();
        painter.drawPixmap(r.topLeft(), icon(outputs.at(i)));
        // Output labels end 2 px left of their icon, right-aligned.
        painter.drawText(QRect(r.x() - 61, r.y() - 2, 59, 12), Qt::AlignRight | Qt::AlignVCenter,
                         outputs.at(i)->name());
    }
}

void KelNGNode::paintPreview(QPainter& painter)
{
    const int w = m_width;
    const int t = m_terminalAreaHeight;
    const int p = m_previewHeight;
    const int top = t + 19;
    const QString group = QStringLiteral("KelNode.preview");
    painter.setPen(stylePen(group + QStringLiteral(".borderLeftPen")));
    painter.drawLine(2, top, 2, t + p + 18);
    painter.setPen(stylePen(group + QStringLiteral(".borderRightPen")));
    painter.drawLine(w - 3, top, w - 3, t + p + 18);
    painter.setPen(stylePen(group + QStringLiteral(".borderBottomPen")));
    painter.drawLine(2, t + p + 18, w - 3, t + p + 18);
    QLinearGradient gradient =
        styleStore()->value<QLinearGradient>(group + QStringLiteral(".backgroundGradient"));
    gradient.setStart(0, 0);
    // The gradient runs in item coordinates from y 0 to 4p/3, not from the top of the preview
    // band.
    gradient.setFinalStop(0, 4 * p / 3);
    painter.fillRect(QRect(QPoint(3, top), QPoint(w - 4, t + p + 17)), gradient);

    // Never sampled here: a sampled preview is the one the render made (its work is bounded by
    // the render's stages); a drawn one reads parameters, so only while the render is idle.
    // Until then the last preview stands.
    if (m_node && NodeEditHooks::renderIsIdle()) {
        QImage image(kPreviewImageWidth, kPreviewImageHeight, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // The image is kept only when shownPreview returns zero or more; otherwise the last
        // preview stays.
        if (m_node->shownPreview(&image) >= 0)
            m_lastPreview = image;
    }
    const int iw = m_lastPreview.isNull() ? kPreviewImageWidth : m_lastPreview.width();
    const int ih = m_lastPreview.isNull() ? kPreviewImageHeight : m_lastPreview.height();
    // The image is centred in the band; a band of 80 with a 60 px image puts it at top + 10 - 1.
    const int ox = (w - iw) / 2;
    const int iy = top + (p - ih) / 2 - 1;
    // A stroked QRect runs one pixel past right() and bottom(): the frames are sized, not
    // spanned between corners, so that they lie right against the image.
    painter.setPen(stylePen(group + QStringLiteral(".innerBorderPen")));
    // With width iw + 1 the stroke spans ox - 1 to ox + iw, one pixel around the image; the second
    // frame lies one pixel further out.
    painter.drawRect(QRect(ox - 1, iy - 1, iw + 1, ih + 1));
    painter.setPen(stylePen(group + QStringLiteral(".innerBorderPen2")));
    painter.drawRect(QRect(ox - 2, iy - 2, iw + 3, ih + 3));
    if (!m_lastPreview.isNull())
        painter.drawImage(ox, iy, m_lastPreview);
}

bool KelNGNode::checkForUIActionAtPos(QPointF scenePoint)
{
    if (!m_pixmapItem)
        return false;
    const QPointF local = m_pixmapItem->mapFromScene(scenePoint);
    const double x = local.x();
    const double y = local.y();
    // A click right of x 125 in the title band toggles the terminals; one between x 16 and 35 in
    // the bottom 19 px toggles the preview, when offered. Returning true tells the caller the
    // click was used.
    if (y < 19 && x > 125) {
        m_terminalsExpanded = !m_terminalsExpanded;
    } else if (m_hasPreview && y > m_height - 19 && x > 16 && x < 35) {
        m_previewExpanded = !m_previewExpanded;
    } else {
        return false;
    }
    calculateUI();
    updatePixmap();
    return true;
}

int KelNGNode::numberOfTerminals(bool outputs) const
{
    return int(terminalsOf(m_node, outputs).size());
}

bool KelNGNode::connected(bool outputs) const
{
    const QList<KelNodes::Terminal*> list = terminalsOf(m_node, outputs);
    return std::any_of(list.begin(), list.end(),
                       [](KelNodes::Terminal* t) { return t->numConnections() > 0; });
}

KelNodes::Terminal* KelNGNode::terminalAt(int index, bool outputs) const
{
    // An index out of range gives null.
    return terminalsOf(m_node, outputs).value(index, nullptr);
}

QRectF KelNGNode::rectForTerminal(KelNodes::Terminal* terminal) const
{
    if (!terminal || !m_pixmapItem)
        return QRectF();
    // Looks through inputs, then outputs; a terminal in neither gives an empty rect. With
    // terminals collapsed, every terminal of a side maps to that side's indicator rect.
    for (bool outputs : {false, true}) {
        const int index = int(terminalsOf(m_node, outputs).indexOf(terminal));
        if (index < 0)
            continue;
        QList<QRectF> const& rects = outputs ? m_outputRects : m_inputRects;
        QRectF local;
        if (m_terminalsExpanded)
            local = rects.value(index);
        else
            local = outputs ? m_collapsedOutputRect : m_collapsedInputRect;
        return m_pixmapItem->mapRectToScene(local);
    }
    return QRectF();
}

KelNodes::Terminal* KelNGNode::terminalAtPos(QPointF scenePoint, bool outputs) const
{
    if (!m_pixmapItem)
        return nullptr;
    const QPointF local = m_pixmapItem->mapFromScene(scenePoint);
    // The point is cut to whole pixels before being tested against the rects.
    const QPointF point(int(local.x()), int(local.y()));
    const QList<KelNodes::Terminal*> list = terminalsOf(m_node, outputs);
    QList<QRectF> const& rects = outputs ? m_outputRects : m_inputRects;
    for (int i = 0; i < list.size() && i < rects.size(); ++i) {
        if (rects.at(i).contains(point))
            return list.at(i);
    }
    return nullptr;
}
