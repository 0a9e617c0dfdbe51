/*
 * PaintBrushSwatch clips to a rounded rectangle, lays a checkerboard, then renders the brush
 * through a TkxCanvas into a bitmap of device-pixel size and draws that over it, ending with a
 * faint outline in the caller's pen colour. TkxColorButton paints a style bevel and, when focused,
 * a focus frame, then the swatch inset by 5 pixels, dimmed while disabled.
 */
#include "color_button.h"

#include "bitmap.h"
#include "canvas.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <cmath>

void PaintBrushSwatch(QPainter& painter, const QRectF& rect, const TkxBrush& brush, qreal radius)
{
    // A rectangle under one pixel wide or high draws nothing.
    if (rect.width() < 1 || rect.height() < 1)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect, radius, radius);
    painter.setClipPath(clip, Qt::IntersectClip);

    // The checkerboard shows what the brush lets through.
    const qreal cell = 4;
    painter.fillRect(rect, QColor(0xFF, 0xFF, 0xFF));
    for (qreal y = rect.top(); y < rect.bottom(); y += cell) {
        // The row comes from the distance to the top, rounded, so float error summed into y (say
        // 3.9999 cells for 4) cannot flip the row's parity.
        const int row = int(std::lround((y - rect.top()) / cell));
        for (qreal x = rect.left() + (row % 2) * cell; x < rect.right(); x += 2 * cell)
            painter.fillRect(QRectF(x, y, cell, cell), QColor(0xCC, 0xCC, 0xCC));
    }

    // The brush is drawn by the same canvas that renders it on pictures, at device pixels so
    // that it stays sharp on HiDPI screens.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Ceil and the minimum of 1 keep at least one device pixel; a 60 × 12 swatch at ratio 2 gives
    // a 120 × 24 bitmap.
    const int w = std::max(1, int(std::ceil(rect.width() * dpr)));
    const int h = std::max(1, int(std::ceil(rect.height() * dpr)));
    TkxBitmap swatch(w, h);
    TkxCanvas& canvas = swatch.Canvas();
    canvas.Fill = brush;
    canvas.FillRect(TkxRect{0, 0, float(w), float(h)}, 0, 0, kxAllCorners, 1, kxCornerRound);
    QImage image = swatch.Image().copy();
    // With the ratio set, drawImage lays the device-size image over rect's logical size.
    image.setDevicePixelRatio(dpr);
    painter.drawImage(rect.topLeft(), image);
    painter.restore();

    // The outline is drawn after the clip is restored, so its antialiased edge is not cut by the
    // rounded clip.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The edge takes whatever pen colour the caller set (the button sets Text) at alpha 70; the
    // half-pixel inset puts the 1-pixel line on pixel centres inside rect.
    QColor edge = painter.pen().color();
    edge.setAlpha(70);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.restore();
}

TkxColorButton::TkxColorButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TkxColorButton::SetBrush(const TkxBrush& brush)
{
    FBrush = brush;
    update();
}

QSize TkxColorButton::sizeHint() const
{
    // Width is fixed at 70; height is the font height plus 8, never under 22.
    const int h = std::max(22, fontMetrics().height() + 8);
    return {70, h};
}

QSize TkxColorButton::minimumSizeHint() const
{
    // Minimum equals the hint; with the Fixed size policy the button keeps that size.
    return sizeHint();
}

void TkxColorButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.features = QStyleOptionButton::None;
    if (isDown())
        opt.state |= QStyle::State_Sunken;
    else
        opt.state |= QStyle::State_Raised;
    p.drawControl(QStyle::CE_PushButtonBevel, opt);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(2, 2, -2, -2);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
    const QRectF face = QRectF(rect()).adjusted(5, 5, -5, -5);
    p.setPen(palette().color(QPalette::Text));
    // Opacity is set after the bevel and focus frame, so only the swatch is dimmed.
    if (!isEnabled())
        p.setOpacity(0.45);
    PaintBrushSwatch(p, face, FBrush, 3);
}
