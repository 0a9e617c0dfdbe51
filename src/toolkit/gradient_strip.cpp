/*
 * The strip edits the points of a TkxGradient: a bar shows the gradient over a checkerboard, with
 * a handle under it at each point's offset. FSelected and FDragIndex index FGradient.Points in
 * list order; sorted copies are made only for drawing and for ColorAt. A press on empty space adds
 * a point with the colour already there, a drag moves it, and a drag far above or below takes it
 * out into FHeld until it comes back or the button is let go; Delete removes the selected point.
 * Removal stops at kMinPoints, edits emit GradientEdited and selection changes emit
 * SelectionChanged.
 */
#include "gradient_strip.h"

#include "checkerboard.h"
#include "color.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kHalfHandle = 6; // half the width of a handle
constexpr qreal kHandleHeight = 14;
constexpr qreal kBarHeight = 22;
constexpr qreal kGap = 2;          // between the bar and the handles
// Only vertical distance counts; dragging past either end of the bar just clamps the offset.
constexpr qreal kOffDistance = 24; // beyond the strip, a dragged point is off
constexpr int kMinPoints = 2;

QList<TkxGradientPoint> Sorted(const QList<TkxGradientPoint>& points)
{
    QList<TkxGradientPoint> sorted = points;
    // The stable sort keeps points with equal offsets in list order, so ties are drawn and mixed
    // the same way each time.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.Offset < b.Offset; });
    return sorted;
}

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, float t)
{
    // A rounded linear mix of one channel: t = 0.25 from 0 to 200 gives 50.
    return std::uint32_t(std::lround(float(a) + (float(b) - float(a)) * t));
}

} // namespace

TkxGradientStrip::TkxGradientStrip(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Runs the default gradient through SetGradient so the selection starts on its first point, if
    // it has one.
    SetGradient(FGradient);
}

QSize TkxGradientStrip::sizeHint() const
{
    return {200, int(kBarHeight + kGap + kHandleHeight + 2)};
}

QSize TkxGradientStrip::minimumSizeHint() const
{
    return {80, sizeHint().height()};
}

void TkxGradientStrip::SetGradient(const TkxGradient& gradient)
{
    FGradient = gradient;
    // A gradient set from code ends any drag and drops the off-strip state.
    FDragging = false;
    FOff = false;
    // A valid selection index is kept; otherwise the first point is selected, or none when the
    // list is empty.
    if (FSelected < 0 || FSelected >= FGradient.Points.size())
        FSelected = FGradient.Points.isEmpty() ? -1 : 0;
    update();
}

void TkxGradientStrip::SetSelected(int index)
{
    // An out-of-range index is ignored; this setter never emits SelectionChanged.
    if (index < 0 || index >= FGradient.Points.size())
        return;
    FSelected = index;
    update();
}

TkxColor TkxGradientStrip::SelectedColor() const
{
    // Gives 0 when nothing is selected.
    return FSelected >= 0 ? FGradient.Points[FSelected].Color : 0;
}

void TkxGradientStrip::SetSelectedColor(TkxColor color)
{
    if (FSelected < 0)
        return;
    FGradient.Points[FSelected].Color = color;
    update();
}

TkxColor TkxGradientStrip::ColorAt(const TkxGradient& gradient, float offset)
{
    if (gradient.Points.isEmpty())
        return 0;
    const QList<TkxGradientPoint> points = Sorted(gradient.Points);
    // Offsets before the first point take its colour, those after the last take the last one's.
    if (offset <= points.first().Offset)
        return points.first().Color;
    for (qsizetype i = 1; i < points.size(); ++i) {
        const TkxGradientPoint& a = points[i - 1];
        const TkxGradientPoint& b = points[i];
        if (offset > b.Offset)
            continue;
        const float span = b.Offset - a.Offset;
        // Between offsets 0.2 and 0.6, offset 0.3 gives t = 0.25; two points at one offset give t
        // = 1, the later one's colour.
        const float t = span > 0 ? (offset - a.Offset) / span : 1.0f;
        return ColorOf(
            Mix(AlphaOf(a.Color), AlphaOf(b.Color), t), Mix(RedOf(a.Color), RedOf(b.Color), t),
            Mix(GreenOf(a.Color), GreenOf(b.Color), t), Mix(BlueOf(a.Color), BlueOf(b.Color), t));
    }
    return points.last().Color;
}

QRectF TkxGradientStrip::BarRect() const
{
    // The bar is inset by half a handle plus a pixel each side, so handles at offsets 0 and 1 stay
    // inside the widget.
    return QRectF(kHalfHandle + 1, 1, std::max(1.0, width() - 2 * (kHalfHandle + 1)), kBarHeight);
}

QRectF TkxGradientStrip::HandleRect(int index) const
{
    const QRectF bar = BarRect();
    // In a widget 200 wide the bar starts at 7 and spans 186, so offset 0.5 puts the handle's
    // centre at 100.
    const qreal x = bar.left() + qreal(FGradient.Points[index].Offset) * bar.width();
    return QRectF(x - kHalfHandle, bar.bottom() + kGap, 2 * kHalfHandle, kHandleHeight);
}

float TkxGradientStrip::OffsetAt(qreal x) const
{
    const QRectF bar = BarRect();
    return float(std::clamp((x - bar.left()) / bar.width(), 0.0, 1.0));
}

int TkxGradientStrip::HandleAt(const QPointF& pos) const
{
    // The selected handle first (it is drawn on top), then the nearest one.
    if (FSelected >= 0 && HandleRect(FSelected).adjusted(-1, -kGap, 1, 1).contains(pos))
        return FSelected;
    int best = -1;
    qreal bestDistance = 0;
    for (int i = 0; i < FGradient.Points.size(); ++i) {
        const QRectF r = HandleRect(i).adjusted(-1, -kGap, 1, 1);
        if (!r.contains(pos))
            continue;
        // Among overlapping handles the one whose centre is nearest the pointer wins; on a tie the
        // lower index stays.
        const qreal d = std::abs(r.center().x() - pos.x());
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

bool TkxGradientStrip::IsOff(const QPointF& pos) const
{
    return pos.y() < -kOffDistance || pos.y() > height() + kOffDistance;
}

void TkxGradientStrip::Select(int index)
{
    // Emits only when the selection really changes.
    if (index == FSelected)
        return;
    FSelected = index;
    update();
    emit SelectionChanged(FSelected);
}

void TkxGradientStrip::RemoveSelected()
{
    // Does nothing at two points or fewer, or with nothing selected.
    if (FSelected < 0 || FGradient.Points.size() <= kMinPoints)
        return;
    FGradient.Points.removeAt(FSelected);
    // The point that moved into the removed index, or the new last one if the last was removed.
    const int next = std::min<int>(FSelected, int(FGradient.Points.size()) - 1);
    FSelected = -1; // so that Select reports the neighbour even at the same index
    update();
    emit GradientEdited();
    Select(next);
}

void TkxGradientStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    const QRectF bar = BarRect();

    PaintCheckerboard(p, bar, 4);
    const QList<TkxGradientPoint> points = Sorted(FGradient.Points);
    if (!points.isEmpty()) {
        QLinearGradient linear(bar.topLeft(), bar.topRight());
        QGradientStops stops;
        for (const TkxGradientPoint& point : points) {
            // Offsets are clamped for drawing only; the stored values are left as they are.
            qreal at = std::clamp<qreal>(point.Offset, 0, 1);
            // Two stops at one place make a hard edge; Qt keeps only one of them.
            if (!stops.isEmpty() && at <= stops.last().first)
                at = std::min<qreal>(1, stops.last().first + 1e-6);
            stops.append({at, QColor::fromRgba(point.Color)});
        }
        linear.setStops(stops);
        linear.setSpread(QGradient::PadSpread);
        p.fillRect(bar, linear);
    }
    p.setPen(QPen(pal.color(hasFocus() ? QPalette::Highlight : QPalette::Mid), 1));
    p.setBrush(Qt::NoBrush);
    // The frame lies half a pixel outside the bar, so the gradient is not covered.
    p.drawRect(bar.adjusted(-0.5, -0.5, 0.5, 0.5));

    // Handles: a pointer up to the bar and a square of the point's colour; the selected one
    // last, so that it lies on top.
    p.setRenderHint(QPainter::Antialiasing);
    const auto drawHandle = [&](int i) {
        const QRectF r = HandleRect(i);
        const bool selected = i == FSelected;
        QPainterPath shape;
        shape.moveTo(r.center().x(), r.top());
        shape.lineTo(r.right(), r.top() + 5);
        shape.lineTo(r.right(), r.bottom());
        shape.lineTo(r.left(), r.bottom());
        shape.lineTo(r.left(), r.top() + 5);
        shape.closeSubpath();
        p.setPen(QPen(selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Dark),
                      selected ? 2 : 1));
        p.setBrush(selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Button));
        p.drawPath(shape);
        // The swatch sits in the handle's body, below the pointed tip.
        const QRectF swatch(r.left() + 2, r.top() + 6, r.width() - 4, r.height() - 8);
        PaintCheckerboard(p, swatch, 2);
        p.fillRect(swatch, QColor::fromRgba(FGradient.Points[i].Color));
    };
    for (int i = 0; i < FGradient.Points.size(); ++i) {
        if (i != FSelected)
            drawHandle(i);
    }
    if (FSelected >= 0)
        drawHandle(FSelected);
}

void TkxGradientStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF pos = event->position();
    int index = HandleAt(pos);
    if (index < 0) {
        const float offset = OffsetAt(pos.x());
        // The new point takes the colour the gradient already has at its offset, so the look does
        // not change; it is appended, so its index is the last.
        FGradient.Points.append({ColorAt(FGradient, offset), offset});
        index = int(FGradient.Points.size()) - 1;
        update();
        emit GradientEdited();
    }
    Select(index);
    FDragging = true;
    FOff = false;
    FDragIndex = index;
    // FGrip keeps the pointer's distance from the handle centre, so grabbing a handle off-centre
    // does not make it jump.
    FGrip = pos.x() - HandleRect(index).center().x();
}

void TkxGradientStrip::mouseMoveEvent(QMouseEvent* event)
{
    if (!FDragging)
        return;
    const QPointF pos = event->position();
    // While off, the held point is counted back in: with three points, 3 > 2 takes one off and 2 +
    // 1 > 2 keeps it off; with two points a drag never takes one off.
    const bool off = IsOff(pos) && FGradient.Points.size() + (FOff ? 1 : 0) > kMinPoints;
    if (off && !FOff) {
        // The point is taken out of the list, so GradientEdited reports the gradient without it.
        FHeld = FGradient.Points.takeAt(FDragIndex);
        FOff = true;
        FSelected = -1;
        update();
        emit GradientEdited();
        return;
    }
    if (off)
        return;
    if (FOff) {
        // Reinserting at the same index restores the list order and the selection.
        FGradient.Points.insert(FDragIndex, FHeld);
        FOff = false;
        FSelected = FDragIndex;
    }
    FGradient.Points[FDragIndex].Offset = OffsetAt(pos.x() - FGrip);
    update();
    emit GradientEdited();
}

void TkxGradientStrip::mouseReleaseEvent(QMouseEvent* event)
{
    // Releases of other buttons, or without a drag, are ignored.
    if (event->button() != Qt::LeftButton || !FDragging)
        return;
    FDragging = false;
    if (FOff) {
        // Let go off the strip: the point stays removed; its neighbour is selected.
        FOff = false;
        Select(std::min<int>(FDragIndex, int(FGradient.Points.size()) - 1));
    }
}

void TkxGradientStrip::keyPressEvent(QKeyEvent* event)
{
    // Shift makes each step 0.1 instead of 0.01.
    const float step = event->modifiers() & Qt::ShiftModifier ? 0.1f : 0.01f;
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // Ignored during a drag, so the list cannot change under FDragIndex.
        if (!FDragging)
            RemoveSelected();
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (FSelected >= 0 && !FDragging) {
            float& offset = FGradient.Points[FSelected].Offset;
            const float moved =
                std::clamp(offset + (event->key() == Qt::Key_Left ? -step : step), 0.0f, 1.0f);
            // At 0 or 1 a further step clamps to the same offset and reports nothing.
            if (moved != offset) {
                offset = moved;
                update();
                emit GradientEdited();
            }
        }
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}
