// PaintCheckerboard: the grey and white squares drawn behind colours that may be transparent,
// so that the colour controls show alpha the same way the brush swatches do.
//
// Thread affinity: main thread (it paints).
#pragma once

#include <QRectF>

class QPainter;

// Fills rect with cells of cell × cell pixels, starting with a light cell at its top left.
void PaintCheckerboard(QPainter& painter, const QRectF& rect, qreal cell = 4);
