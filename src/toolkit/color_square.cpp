/*
 * FHsl holds the chosen hue, saturation and lightness. Pointer and key input go through Edit,
 * which clamps, ignores unchanged values, repaints and emits ColorEdited; the setters change FHsl
 * without emitting. HslAt and PointOf map between widget points and saturation/lightness over the
 * square inside a 1-pixel frame, one the inverse of the other. Painting keeps the plane image
 * cached in FPlane and rebuilds it only when the size or hue changes, then draws the frame and the
 * ring at PointOf.
 */
#include "color_square.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

float Unit(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

TkxColorSquare::TkxColorSquare(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::CrossCursor);
}

QSize TkxColorSquare::sizeHint() const
{
    return {160, 150};
}

QSize TkxColorSquare::minimumSizeHint() const
{
    return {60, 60};
}

QRectF TkxColorSquare::SquareRect() const
{
    // One pixel of frame all round.
    return QRectF(1, 1, std::max(1, width() - 2), std::max(1, height() - 2));
}

void TkxColorSquare::SetHue(float hue)
{
    FHsl.H = Unit(hue);
    update();
}

void TkxColorSquare::SetHsl(float hue, float saturation, float lightness)
{
    FHsl = {Unit(hue), Unit(saturation), Unit(lightness)};
    update();
}

void TkxColorSquare::SetColor(TkxColor color)
{
    const TkxHsl hsl = RGBToHSL(color);
    // A colour with no saturation keeps the current hue instead of the hue RGBToHSL reports for
    // it.
    SetHsl(hsl.S == 0 ? FHsl.H : hsl.H, hsl.S, hsl.L);
}

TkxHsl TkxColorSquare::HslAt(const QPointF& pos) const
{
    const QRectF sq = SquareRect();
    // Dividing by width − 1 maps the last pixel column to exactly 1: on a square 101 wide at left
    // 1, x = 101 gives (101 − 1) / 100 = 1.
    const qreal w = std::max(1.0, sq.width() - 1);
    const qreal h = std::max(1.0, sq.height() - 1);
    return {FHsl.H, Unit(float((pos.x() - sq.left()) / w)),
            Unit(float(1 - (pos.y() - sq.top()) / h))};
}

QPointF TkxColorSquare::PointOf(float saturation, float lightness) const
{
    const QRectF sq = SquareRect();
    // Inverse of HslAt: saturation 0.5 on a square 101 wide gives x = 1 + 0.5 × 100 = 51.
    return {sq.left() + qreal(saturation) * std::max(1.0, sq.width() - 1),
            sq.top() + qreal(1 - lightness) * std::max(1.0, sq.height() - 1)};
}

void TkxColorSquare::Edit(float saturation, float lightness)
{
    saturation = Unit(saturation);
    lightness = Unit(lightness);
    // Unchanged values return before emitting, so a drag held at one spot, or clamped at an edge,
    // reports nothing.
    if (saturation == FHsl.S && lightness == FHsl.L)
        return;
    FHsl.S = saturation;
    FHsl.L = lightness;
    update();
    emit ColorEdited();
}

void TkxColorSquare::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRectF sq = SquareRect();
    const int w = std::max(1, int(sq.width()));
    const int h = std::max(1, int(sq.height()));
    // FPlaneHue starts at −1, so the first paint always builds the plane; after that it is rebuilt
    // only on a new size or hue.
    if (FPlane.width() != w || FPlane.height() != h || FPlaneHue != FHsl.H) {
        FPlane = QImage(w, h, QImage::Format_ARGB32);
        // The same width − 1 divisor as HslAt, so each pixel column shows the saturation a click
        // there picks.
        const float dx = 1.0f / float(std::max(1, w - 1));
        const float dy = 1.0f / float(std::max(1, h - 1));
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<QRgb*>(FPlane.scanLine(y));
            const float l = 1 - float(y) * dy;
            for (int x = 0; x < w; ++x)
                row[x] = HSLToRGB(FHsl.H, float(x) * dx, l);
        }
        FPlaneHue = FHsl.H;
    }
    p.drawImage(sq.topLeft(), FPlane);

    const QPalette& pal = palette();
    p.setPen(QPen(pal.color(hasFocus() ? QPalette::Highlight : QPalette::Mid), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));

    // The ring: dark on light colours, light on dark ones.
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF at = PointOf(FHsl.S, FHsl.L) + QPointF(0.5, 0.5);
    // The clip keeps the ring inside the square; at the edges only part of it shows.
    p.setClipRect(sq);
    // Above lightness 0.6 the ring is black, otherwise white.
    p.setPen(QPen(FHsl.L > 0.6f ? QColor(0, 0, 0) : QColor(255, 255, 255), 1.5));
    p.drawEllipse(at, 5, 5);
}

void TkxColorSquare::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Only a left press starts a drag; moves without one are ignored below.
    FDragging = true;
    const TkxHsl at = HslAt(event->position());
    Edit(at.S, at.L);
}

void TkxColorSquare::mouseMoveEvent(QMouseEvent* event)
{
    if (!FDragging)
        return;
    const TkxHsl at = HslAt(event->position());
    Edit(at.S, at.L);
}

void TkxColorSquare::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the left button's release ends the drag.
    if (event->button() == Qt::LeftButton)
        FDragging = false;
}

void TkxColorSquare::keyPressEvent(QKeyEvent* event)
{
    // Edit clamps, so a key at an edge of the square changes and reports nothing.
    constexpr float step = 0.01f;
    switch (event->key()) {
    case Qt::Key_Left:
        Edit(FHsl.S - step, FHsl.L);
        break;
    case Qt::Key_Right:
        Edit(FHsl.S + step, FHsl.L);
        break;
    case Qt::Key_Up:
        Edit(FHsl.S, FHsl.L + step);
        break;
    case Qt::Key_Down:
        Edit(FHsl.S, FHsl.L - step);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}
