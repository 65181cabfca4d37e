#pragma once

// Whether the node-graph view's picture of a node shows a terminal lit: its icon is the one of a
// terminal a dragged wire would link, told by the icon's middle, which each icon paints opaque.

#include "nodes/Node.h"
#include "nodes/Terminal.h"
#include "nodeui/KelNGNode.h"
#include "style/KelStyleConfig.h"

#include <QGraphicsPixmapItem>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace MainWindowTest {

inline bool litTerminal(KelNodes::Terminal* terminal)
{
    KelNGNode* item = KelNGNode::itemOf(terminal->hostNode());
    EXPECT_TRUE(item && item->pixmapItem());
    if (!item || !item->pixmapItem())
        return false;
    QRectF box;
    for (bool outputs : {false, true}) {
        QList<QRectF> const& boxes = outputs ? item->outputRects() : item->inputRects();
        for (int i = 0; i < boxes.size(); ++i) {
            if (item->terminalAt(i, outputs) == terminal)
                box = boxes.at(i);
        }
    }
    EXPECT_FALSE(box.isNull()) << "the node shows no such terminal";
    const QImage icon = KelStyleConfig::instance()->value<QPixmap>(QStringLiteral("nodeTerminalTempConnected")).toImage();
    const QImage painted = item->pixmapItem()->pixmap().toImage();
    const QPoint middle(icon.width() / 2, icon.height() / 2);
    return painted.pixel(box.toRect().topLeft() + middle) == icon.pixel(middle);
}

} // namespace MainWindowTest
