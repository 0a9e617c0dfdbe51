#include "angle_dial.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <cmath>
#include <numbers>

namespace {

// How far the arrow reaches in from the rim, as a part of the dial's side. The label keeps
// inside it, which is what sizes the dial for a large font.
constexpr qreal kMarkerDepth = 0.18;

QFont LabelFont(const QFont& base)
{
    QFont f = base;
    if (f.pointSizeF() > 0)
        f.setPointSizeF(std::max(6.0, f.pointSizeF() * 0.8));
    else
        f.setPixelSize(std::max(8, int(std::lround(f.pixelSize() * 0.8))));
    return f;
}

} // namespace

TkxAngleDial::TkxAngleDial(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    ShowValue(0);
}

void TkxAngleDial::SetDiameter(int side)
{
    FDiameter = std::max(0, side);
    updateGeometry();
}

QSize TkxAngleDial::sizeHint() const
{
    const QString widest =
        FRange == Range::FullTurn ? QStringLiteral("360°") : QStringLiteral("-180°");
    const qreal text = QFontMetricsF(LabelFont(font())).horizontalAdvance(widest);
    const int side = std::max(FDiameter, int(std::ceil(text / (1 - 2 * kMarkerDepth))));
    return {side, side};
}

QSize TkxAngleDial::minimumSizeHint() const
{
    return sizeHint();
}

void TkxAngleDial::SetValue(float degrees)
{
    // A refresh while the user turns the dial does not take the dial out of the user's hand;
    // another value (a look loaded meanwhile) does, or letting go would overwrite it.
    if (FDragging && degrees == FValue)
        return;
    FDragging = false;
    ShowValue(degrees);
}

QString TkxAngleDial::Label() const
{
    // Adding 0 turns the −0 of a small negative angle into 0. Printing the double rather than
    // casting it to an integer keeps an absurd loaded value harmless.
    return QString::number(double(std::trunc(Shown())) + 0.0, 'f', 0) + QStringLiteral("°");
}

float TkxAngleDial::Wrap(float degrees) const
{
    float a = std::fmod(degrees, 360.0f);
    if (FRange == Range::FullTurn) {
        if (a < 0)
            a += 360.0f;
        // A tiny negative angle rounds up to 360 when brought into range.
        return a >= 360.0f ? 0.0f : a;
    }
    if (a <= -180.0f)
        a += 360.0f;
    else if (a > 180.0f)
        a -= 360.0f;
    return a;
}

float TkxAngleDial::Snap(float degrees) const
{
    if (FStep > 0)
        degrees = std::round(degrees / FStep) * FStep;
    return Wrap(degrees);
}

float TkxAngleDial::AngleAt(const QPointF& pos) const
{
    const QPointF c = QRectF(rect()).center();
    // y grows downwards on screen: up is a positive angle.
    const double a = std::atan2(c.y() - pos.y(), pos.x() - c.x()) * 180.0 / std::numbers::pi;
    return Snap(float(a));
}

void TkxAngleDial::ShowValue(float degrees)
{
    FValue = degrees;
    setToolTip(QString::number(double(degrees), 'g', 6) + QStringLiteral("°"));
    update();
}

void TkxAngleDial::Edit(float degrees)
{
    if (degrees == FValue) {
        update(); // an untracked drag that ends where it began still has to repaint
        return;
    }
    ShowValue(degrees);
    emit ValueEdited(FValue);
}

void TkxAngleDial::DragTo(const QPointF& pos)
{
    if (FTracking) {
        Edit(AngleAt(pos));
        return;
    }
    FDragAngle = AngleAt(pos);
    update();
}

void TkxAngleDial::StepBy(int direction, float amount)
{
    // The keyboard takes over from a drag the mouse still holds.
    FDragging = false;
    // From an angle between two steps (one set from code or dragged without a step) the first
    // press goes to the next step in that direction.
    const float step = FStep > 0 ? FStep : 1.0f;
    const float k = std::max(1.0f, std::round(amount / step));
    const float base =
        direction > 0 ? std::floor(FValue / step + 1e-4f) : std::ceil(FValue / step - 1e-4f);
    Edit(Wrap((base + float(direction) * k) * step));
}

void TkxAngleDial::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const bool on = isEnabled();
    const qreal side = std::min(width(), height()) - 2;
    const QRectF face((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    const QPointF c = face.center();
    const qreal r = side / 2.0;

    p.setPen(QPen(hasFocus() ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid), 1));
    p.setBrush(pal.color(on ? QPalette::Active : QPalette::Disabled, QPalette::Base));
    p.drawEllipse(face);

    // Ticks every 45°.
    p.setPen(QPen(pal.color(QPalette::Mid), 1));
    const qreal tick = std::max(2.0, side * 0.06);
    for (int i = 0; i < 8; ++i) {
        const double a = i * std::numbers::pi / 4;
        const QPointF dir(std::cos(a), -std::sin(a));
        p.drawLine(c + dir * (r - 1 - tick), c + dir * (r - 1));
    }

    // The arrow inside the rim, pointing where the angle points; its size follows the dial's.
    const double rad = double(Shown()) * std::numbers::pi / 180.0;
    const QPointF dir(std::cos(rad), -std::sin(rad));
    const QPointF normal(-dir.y(), dir.x());
    const QPointF tip = c + dir * (r - side * 0.05);
    const QPointF base = c + dir * (r - side * kMarkerDepth);
    const qreal half = side * 0.09;
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(base + normal * half);
    head.lineTo(base - normal * half);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(on ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid));
    p.drawPath(head);

    p.setFont(LabelFont(font()));
    p.setPen(pal.color(on ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.drawText(face, Qt::AlignCenter, Label());
}

void TkxAngleDial::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    FDragging = true;
    DragTo(event->position());
}

void TkxAngleDial::mouseMoveEvent(QMouseEvent* event)
{
    if (FDragging)
        DragTo(event->position());
}

void TkxAngleDial::mouseReleaseEvent(QMouseEvent* event)
{
    if (!FDragging || event->button() != Qt::LeftButton)
        return;
    // Tracked, the dial already holds this angle and reports nothing more.
    FDragging = false;
    Edit(AngleAt(event->position()));
}

void TkxAngleDial::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
        StepBy(1, FStep);
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        StepBy(-1, FStep);
        break;
    case Qt::Key_PageUp:
        StepBy(1, FPageStep);
        break;
    case Qt::Key_PageDown:
        StepBy(-1, FPageStep);
        break;
    case Qt::Key_Home:
        FDragging = false;
        Edit(0);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TkxAngleDial::wheelEvent(QWheelEvent* event)
{
    // Only with the focus, so that scrolling past the dial turns nothing.
    if (!hasFocus() || event->angleDelta().y() == 0) {
        event->ignore();
        return;
    }
    StepBy(event->angleDelta().y() > 0 ? 1 : -1, FStep);
}
