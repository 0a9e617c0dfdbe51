/*
 * Implements a round angle control that keeps a drag apart from the committed angle. FDragAngle
 * follows the pointer while FDragging is set, and Shown picks which of the two angles is painted.
 * Commit is the path for every user change: it ends any drag, skips an unchanged angle, and
 * otherwise stores the angle through SetAngle before emitting AngleCommitted. Keys and the wheel
 * commit each step at once, and a drag commits only on release. SetAngle from code also ends a
 * drag, unless it passes the angle already held.
 */
#include "rotation_dial.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>
#include <numbers>

namespace {

float Wrap(float degrees)
{
    float a = std::fmod(degrees, 360.0f);
    if (a < 0)
        a += 360.0f;
    // Adding 360 to a tiny negative remainder can round to exactly 360 in float. That result is
    // folded to 0, so the value stays in [0, 360).
    return a >= 360.0f ? 0.0f : a;
}

} // namespace

TkxRotationDial::TkxRotationDial(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize TkxRotationDial::sizeHint() const
{
    const int text = fontMetrics().horizontalAdvance(QStringLiteral("360°")) + 8;
    const int side = std::max(35, text);
    return {side, side};
}

QSize TkxRotationDial::minimumSizeHint() const
{
    return sizeHint();
}

void TkxRotationDial::SetAngle(float degrees)
{
    // A refresh while the user turns the dial does not take the dial out of the user's hand.
    if (FDragging && degrees == FAngle)
        return;
    FAngle = degrees;
    // A different value from code drops the drag, so the following release is ignored and nothing
    // is committed.
    FDragging = false;
    setToolTip(QString::number(double(degrees), 'g', 6) + QStringLiteral("°"));
    update();
}

float TkxRotationDial::AngleAt(const QPointF& pos) const
{
    const QPointF c = QRectF(rect()).center();
    // y grows downwards on screen: up is a positive angle.
    const double a = std::atan2(c.y() - pos.y(), pos.x() - c.x()) * 180.0 / std::numbers::pi;
    // atan2 yields (-180, 180], and Wrap folds that into [0, 360). A point straight below the
    // centre gives -90, which becomes 270.
    return Wrap(float(a));
}

void TkxRotationDial::Commit(float degrees)
{
    FDragging = false;
    if (degrees == FAngle) {
        // Repaints so that the dial returns from the drag angle to the held one.
        update();
        return;
    }
    SetAngle(degrees);
    emit AngleCommitted(FAngle);
}

void TkxRotationDial::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const qreal side = std::min(width(), height()) - 2;
    const QRectF face((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    const bool on = isEnabled();

    p.setPen(QPen(hasFocus() ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid), 1));
    p.setBrush(pal.color(on ? QPalette::Active : QPalette::Disabled, QPalette::Base));
    p.drawEllipse(face);

    // The marker on the rim, where the angle points.
    const double rad = double(Shown()) * std::numbers::pi / 180.0;
    const QPointF c = face.center();
    const qreal r = side / 2.0 - 4;
    const QPointF tip(c.x() + r * std::cos(rad), c.y() - r * std::sin(rad));
    p.setPen(Qt::NoPen);
    p.setBrush(on ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid));
    p.drawEllipse(tip, 2.5, 2.5);

    QFont f = font();
    f.setPointSizeF(std::max(6.0, f.pointSizeF() * 0.8));
    p.setFont(f);
    p.setPen(pal.color(on ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    // Rounding shows 360° for an angle such as 359.6, which is why sizeHint measures that text.
    const QString text = QString::number(std::lround(Shown())) + QStringLiteral("°");
    p.drawText(face, Qt::AlignCenter, text);
}

void TkxRotationDial::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    FDragging = true;
    FDragAngle = AngleAt(event->position());
    update();
}

void TkxRotationDial::mouseMoveEvent(QMouseEvent* event)
{
    if (!FDragging)
        return;
    FDragAngle = AngleAt(event->position());
    update();
}

void TkxRotationDial::mouseReleaseEvent(QMouseEvent* event)
{
    if (!FDragging || event->button() != Qt::LeftButton)
        return;
    Commit(AngleAt(event->position()));
}

void TkxRotationDial::keyPressEvent(QKeyEvent* event)
{
    // Example: from 359.7, Right rounds to 360, adds 1 and wraps to 1. From 0, Down gives -1,
    // which wraps to 359.
    float delta = 0;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        delta = -1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        delta = 1;
        break;
    case Qt::Key_PageUp:
        delta = 15;
        break;
    case Qt::Key_PageDown:
        delta = -15;
        break;
    case Qt::Key_Home:
        Commit(0);
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Keys step from the whole degree, so that a few presses give round angles.
    Commit(Wrap(std::round(FAngle) + delta));
}

void TkxRotationDial::wheelEvent(QWheelEvent* event)
{
    // Without the focus, the event is left for the scroll area around the dial. Each wheel event
    // is one degree, whatever the size of its delta.
    if (!hasFocus() || event->angleDelta().y() == 0) {
        event->ignore();
        return;
    }
    Commit(Wrap(std::round(FAngle) + (event->angleDelta().y() > 0 ? 1.0f : -1.0f)));
}
