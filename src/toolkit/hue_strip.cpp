/*
 * Paints a vertical hue strip and turns presses, drags and the up and down keys into hues in [0,
 * 1]. StripRect is the geometry that painting and HueAt share, so a pixel row and the hue it shows
 * map the same way in both directions. Every user change goes through Edit, which clamps, drops
 * repeats and emits HueEdited, while SetHue only stores and repaints. The hue image is cached in
 * FStrip and rebuilt only when the strip's height changes.
 */
#include "hue_strip.h"

#include "color.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Room above and below the strip for the marker's arrows at the two ends.
constexpr qreal kEnd = 4;
// Room at each side for the marker's arrows.
constexpr qreal kSide = 5;

} // namespace

TkxHueStrip::TkxHueStrip(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setCursor(Qt::PointingHandCursor);
}

QSize TkxHueStrip::sizeHint() const
{
    return {26, 150};
}

QSize TkxHueStrip::minimumSizeHint() const
{
    return {22, 60};
}

QRectF TkxHueStrip::StripRect() const
{
    // Each side is at least 1, so a widget smaller than its margins still gives a non-empty strip
    // and a span to divide by.
    return QRectF(kSide, kEnd, std::max(1.0, width() - 2 * kSide),
                  std::max(1.0, height() - 2 * kEnd));
}

void TkxHueStrip::SetHue(float hue)
{
    FHue = std::clamp(hue, 0.0f, 1.0f);
    update();
}

float TkxHueStrip::HueAt(const QPointF& pos) const
{
    const QRectF strip = StripRect();
    // The last row is hue 1, so the rows span the height minus 1. A 150-high widget gives a strip
    // 142 high and a span of 141, and a press 70.5 below the strip's top gives 0.5.
    const qreal span = std::max(1.0, strip.height() - 1);
    return float(std::clamp((pos.y() - strip.top()) / span, 0.0, 1.0));
}

void TkxHueStrip::Edit(float hue)
{
    hue = std::clamp(hue, 0.0f, 1.0f);
    // Drag moves within one row give the same hue and are not reported again.
    if (hue == FHue)
        return;
    FHue = hue;
    update();
    emit HueEdited(FHue);
}

void TkxHueStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRectF strip = StripRect();
    const int h = std::max(1, int(strip.height()));
    if (FStrip.height() != h) {
        FStrip = QImage(1, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            FStrip.setPixel(0, y, HSLToRGB(float(y) / float(std::max(1, h - 1)), 1, 0.5f));
    }
    p.drawImage(strip, FStrip);

    const QPalette& pal = palette();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal.color(hasFocus() ? QPalette::Highlight : QPalette::Mid), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(strip.adjusted(-0.5, -0.5, 0.5, 0.5));

    // The marker: a bar across the strip with an arrow on each side.
    const qreal y = strip.top() + qreal(FHue) * std::max(1.0, strip.height() - 1) + 0.5;
    // The marker's y uses the same span as HueAt, plus half a pixel so that it is centred on the
    // row of its hue.
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(strip.left(), y - 1.5, strip.width(), 3));
    p.setPen(Qt::NoPen);
    p.setBrush(pal.color(isEnabled() ? QPalette::WindowText : QPalette::Mid));
    const QPointF left[3] = {{0, y - 4}, {kSide, y}, {0, y + 4}};
    const QPointF right[3] = {
        {qreal(width()), y - 4}, {width() - kSide, y}, {qreal(width()), y + 4}};
    p.drawPolygon(left, 3);
    p.drawPolygon(right, 3);
}

void TkxHueStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    FDragging = true;
    Edit(HueAt(event->position()));
}

void TkxHueStrip::mouseMoveEvent(QMouseEvent* event)
{
    if (FDragging)
        Edit(HueAt(event->position()));
}

void TkxHueStrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FDragging = false;
}

void TkxHueStrip::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        // Red is at the top, so Up lowers the hue; Edit clamps it at both ends.
        Edit(FHue - 0.01f);
        break;
    case Qt::Key_Down:
        Edit(FHue + 0.01f);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}
