// TkxColorButton: the button of a colour setting. Its face is a rounded swatch filled with the
// setting's brush (a colour, a gradient or a picture), drawn over a checkerboard so that
// transparency shows. It only shows the brush; a click is reported (clicked) and the panel
// opens the brush designer.
//
// PaintBrushSwatch draws such a swatch anywhere.
//
// Thread affinity: main thread.
#pragma once

#include "brush.h"

#include <QAbstractButton>
#include <QImage>

class QPainter;

// Fills rect (rounded by radius) with a checkerboard and then brush, as the canvas fills a
// rectangle with it (a gradient spans the rectangle, a picture is laid as the brush says).
void PaintBrushSwatch(QPainter& painter, const QRectF& rect, const TkxBrush& brush, qreal radius);

class TkxColorButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TkxColorButton(QWidget* parent = nullptr);

    const TkxBrush& Brush() const { return FBrush; }
    void SetBrush(const TkxBrush& brush);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TkxBrush FBrush;
};
