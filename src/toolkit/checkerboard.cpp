/*
 * Fills a rectangle white, then lays grey cells on every other square, with odd rows shifted by
 * one cell so the rows alternate; cells that run past the rectangle are cut by the clip.
 */
#include "checkerboard.h"

#include <QPainter>

#include <cmath>

void PaintCheckerboard(QPainter& painter, const QRectF& rect, qreal cell)
{
    if (rect.isEmpty() || cell <= 0)
        return;
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.fillRect(rect, QColor(0xFF, 0xFF, 0xFF));
    int row = 0;
    for (qreal y = rect.top(); y < rect.bottom(); y += cell, ++row) {
        for (qreal x = rect.left() + (row % 2) * cell; x < rect.right(); x += 2 * cell)
            painter.fillRect(QRectF(x, y, cell, cell), QColor(0xCC, 0xCC, 0xCC));
    }
    painter.restore();
}
