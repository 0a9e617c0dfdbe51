/*
 * Implements an overlay that dims everything within Bounds outside a selection rectangle, and lets
 * the user move the rectangle or drag one of eight grips. Constrained keeps the rectangle
 * normalized, at least the minimum size and inside Bounds whenever it is set from code, the
 * minimum size changes or the widget is resized. A left press records the grip, the press position
 * and the starting rectangle. Each move then rebuilds the rectangle with Dragged from that start
 * and the total offset, emitting SelectionChanged only when the rectangle changes. Presses away
 * from the selection and moves outside a drag are ignored, so the widget underneath gets them too.
 */
#include "selection_rect.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <utility>

namespace {

using Grip = TkxSelectionRect::Grip;

// The grips and where each sits on the selection, as fractions of its width and height.
constexpr std::array<std::pair<Grip, QPointF>, 8> GripPlaces{{
    {Grip::TopLeft, {0, 0}},
    {Grip::TopRight, {1, 0}},
    {Grip::BottomRight, {1, 1}},
    {Grip::BottomLeft, {0, 1}},
    {Grip::Top, {0.5, 0}},
    {Grip::Right, {1, 0.5}},
    {Grip::Bottom, {0.5, 1}},
    {Grip::Left, {0, 0.5}},
}};

QPointF GripCenter(const QRectF& r, QPointF place)
{
    return QPointF(r.left() + r.width() * place.x(), r.top() + r.height() * place.y());
}

// std::clamp with an empty range (a selection larger than its bounds) keeps the lower limit.
qreal Clamp(qreal value, qreal low, qreal high)
{
    // Example: a 300-wide rectangle placed in bounds from 0 to 200 gives a range from 0 to -100,
    // and its left edge stays at 0.
    return high < low ? low : std::clamp(value, low, high);
}

bool HoldsLeft(Grip g)
{
    return g == Grip::TopLeft || g == Grip::Left || g == Grip::BottomLeft;
}
bool HoldsRight(Grip g)
{
    return g == Grip::TopRight || g == Grip::Right || g == Grip::BottomRight;
}
bool HoldsTop(Grip g)
{
    return g == Grip::TopLeft || g == Grip::Top || g == Grip::TopRight;
}
bool HoldsBottom(Grip g)
{
    return g == Grip::BottomLeft || g == Grip::Bottom || g == Grip::BottomRight;
}

} // namespace

TkxSelectionRect::TkxSelectionRect(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TkxSelectionRect::SetGripSize(qreal size)
{
    FGripSize = std::max<qreal>(1, size);
    update();
}

void TkxSelectionRect::SetMinSize(qreal size)
{
    FMinSize = std::max<qreal>(0, size);
    SetSelection(FSelection);
}

QRectF TkxSelectionRect::Constrained(const QRectF& selection) const
{
    const QRectF bounds = Bounds();
    QRectF r = selection.normalized();
    // A minimum larger than the bounds gives way to them: with FMinSize 16 and bounds 10 wide, the
    // width is held at 10.
    const qreal minW = std::min(FMinSize, bounds.width());
    const qreal minH = std::min(FMinSize, bounds.height());
    r.setWidth(Clamp(r.width(), minW, bounds.width()));
    r.setHeight(Clamp(r.height(), minH, bounds.height()));
    // The size is settled first, so that the position range uses the final width and height.
    r.moveLeft(Clamp(r.left(), bounds.left(), bounds.right() - r.width()));
    r.moveTop(Clamp(r.top(), bounds.top(), bounds.bottom() - r.height()));
    return r;
}

void TkxSelectionRect::SetSelection(const QRectF& selection)
{
    FSelection = Constrained(selection);
    update();
}

void TkxSelectionRect::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Refits the selection after a resize; no signal is emitted for it.
    FSelection = Constrained(FSelection);
}

TkxSelectionRect::Grip TkxSelectionRect::GripAt(QPointF point) const
{
    // Small grips are hard to hit: they take presses a few units around them.
    const qreal reach = FGripSize + 3;
    // GripPlaces lists the corners first, so where the grips of a small selection overlap, the
    // corner wins. Move applies only to a point inside the selection that is near no grip.
    for (const auto& [grip, place] : GripPlaces) {
        // With FGripSize 4, a grip is drawn 8 units square, and a press within 7 units of its
        // centre on both axes hits it.
        const QPointF c = GripCenter(FSelection, place);
        if (std::abs(point.x() - c.x()) <= reach && std::abs(point.y() - c.y()) <= reach)
            return grip;
    }
    return FSelection.contains(point) ? Grip::Move : Grip::None;
}

QRectF TkxSelectionRect::Dragged(const QRectF& start, Grip grip, QPointF delta,
                                 const QRectF& bounds, qreal minSize)
{
    QRectF r = start;
    if (grip == Grip::Move) {
        r.translate(delta);
        r.moveLeft(Clamp(r.left(), bounds.left(), bounds.right() - r.width()));
        r.moveTop(Clamp(r.top(), bounds.top(), bounds.bottom() - r.height()));
        return r;
    }
    // The minimums give way to small bounds, as in Constrained. Example for a left grip: start 50
    // to 150, minW 20, and a drag of +120 asks for 170 but stops at 130.
    const qreal minW = std::min(minSize, bounds.width());
    const qreal minH = std::min(minSize, bounds.height());
    // An edge follows the mouse up to the bounds and stops before it would pass the opposite
    // edge; the selection never turns inside out.
    if (HoldsLeft(grip))
        r.setLeft(Clamp(start.left() + delta.x(), bounds.left(), start.right() - minW));
    if (HoldsRight(grip))
        r.setRight(Clamp(start.right() + delta.x(), start.left() + minW, bounds.right()));
    if (HoldsTop(grip))
        r.setTop(Clamp(start.top() + delta.y(), bounds.top(), start.bottom() - minH));
    if (HoldsBottom(grip))
        r.setBottom(Clamp(start.bottom() + delta.y(), start.top() + minH, bounds.bottom()));
    return r;
}

void TkxSelectionRect::UpdateCursor(Grip grip)
{
    switch (grip) {
    case Grip::TopLeft:
    case Grip::BottomRight:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case Grip::TopRight:
    case Grip::BottomLeft:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case Grip::Top:
    case Grip::Bottom:
        setCursor(Qt::SizeVerCursor);
        break;
    case Grip::Left:
    case Grip::Right:
        setCursor(Qt::SizeHorCursor);
        break;
    case Grip::Move:
        setCursor(Qt::SizeAllCursor);
        break;
    case Grip::None:
        // Unsetting lets the parent's cursor show where no grip or selection lies under the
        // pointer.
        unsetCursor();
        break;
    }
}

void TkxSelectionRect::mousePressEvent(QMouseEvent* event)
{
    // Only a left press can start a drag; other buttons count as None and are ignored.
    const Grip grip = event->button() == Qt::LeftButton ? GripAt(event->position()) : Grip::None;
    if (grip == Grip::None) {
        event->ignore(); // outside the selection the press belongs to what lies underneath
        return;
    }
    FGrip = grip;
    FPressPos = event->position();
    // Every move is computed from this start rather than from the last move. A drag held back at a
    // bound therefore follows the pointer again once it comes back.
    FPressSelection = FSelection;
    event->accept();
}

void TkxSelectionRect::mouseMoveEvent(QMouseEvent* event)
{
    if (FGrip == Grip::None) {
        // Mouse tracking delivers these hover moves, and the cursor shows what a press here would
        // grab.
        UpdateCursor(GripAt(event->position()));
        event->ignore();
        return;
    }
    const QRectF next =
        Dragged(FPressSelection, FGrip, event->position() - FPressPos, Bounds(), FMinSize);
    if (next == FSelection)
        return;
    FSelection = next;
    update();
    emit SelectionChanged(FSelection);
}

void TkxSelectionRect::mouseReleaseEvent(QMouseEvent* event)
{
    if (FGrip == Grip::None) {
        event->ignore();
        return;
    }
    // Only a left release ends the drag; releasing another button leaves it going.
    if (event->button() == Qt::LeftButton)
        FGrip = Grip::None;
}

void TkxSelectionRect::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Dim what the selection leaves out.
    QPainterPath outside;
    outside.addRect(Bounds());
    outside.addRect(FSelection);
    // The odd-even fill of the two rectangles covers Bounds minus the selection.
    outside.setFillRule(Qt::OddEvenFill);
    p.fillPath(outside, QColor(0, 0, 0, 110));

    // The half-unit inset puts the 1-unit pen on whole pixels just inside the selection.
    const QRectF frame = FSelection.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(0, 0, 0, 160), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
    // White dashes over a dark solid line keep the frame visible on both light and dark pictures.
    p.setPen(QPen(Qt::white, 1, Qt::DashLine));
    p.drawRect(frame);

    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1));
    p.setBrush(Qt::white);
    for (const auto& [grip, place] : GripPlaces) {
        const QPointF c = GripCenter(FSelection, place);
        p.drawRect(QRectF(c.x() - FGripSize, c.y() - FGripSize, 2 * FGripSize, 2 * FGripSize));
    }
}
