#include "angle_dial.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <cmath>
#include <numbers>

namespace {

// Into (−180, 180].
float Wrap(float degrees)
{
    float a = std::fmod(degrees, 360.0f);
    if (a <= -180.0f)
        a += 360.0f;
    else if (a > 180.0f)
        a -= 360.0f;
    return a;
}

} // namespace

TkxAngleDial::TkxAngleDial(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize TkxAngleDial::sizeHint() const
{
    const int text = fontMetrics().horizontalAdvance(QStringLiteral("-180°")) + 22;
    const int side = std::max(52, text);
    return {side, side};
}

QSize TkxAngleDial::minimumSizeHint() const
{
    return sizeHint();
}

void TkxAngleDial::SetValue(float degrees)
{
    FValue = degrees;
    update();
}

QString TkxAngleDial::Label() const
{
    return QString::number(static_cast<long long>(std::trunc(FValue))) + QStringLiteral("°");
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

void TkxAngleDial::Edit(float degrees)
{
    if (degrees == FValue)
        return;
    FValue = degrees;
    update();
    emit ValueEdited(FValue);
}

void TkxAngleDial::StepBy(int direction, float amount)
{
    // From an angle between two steps (one set from code) the first press goes to the next
    // step in that direction.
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

    p.setPen(QPen(hasFocus() ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid), 1));
    p.setBrush(pal.color(on ? QPalette::Active : QPalette::Disabled, QPalette::Base));
    p.drawEllipse(face);

    // Ticks every 45°.
    p.setPen(QPen(pal.color(QPalette::Mid), 1));
    const qreal r = side / 2.0;
    for (int i = 0; i < 8; ++i) {
        const double a = i * std::numbers::pi / 4;
        const QPointF dir(std::cos(a), -std::sin(a));
        p.drawLine(c + dir * (r - 4), c + dir * (r - 1));
    }

    // The arrow along the rim's edge, pointing where the angle points.
    const double rad = double(FValue) * std::numbers::pi / 180.0;
    const QPointF dir(std::cos(rad), -std::sin(rad));
    const QPointF normal(-dir.y(), dir.x());
    const QColor accent = on ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid);
    const QPointF tip = c + dir * (r - 3);
    const QPointF base = c + dir * (r - 12);
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(base + normal * 5);
    head.lineTo(base - normal * 5);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawPath(head);

    QFont f = font();
    f.setPointSizeF(std::max(6.0, f.pointSizeF() * 0.85));
    p.setFont(f);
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
    Edit(AngleAt(event->position()));
}

void TkxAngleDial::mouseMoveEvent(QMouseEvent* event)
{
    if (FDragging)
        Edit(AngleAt(event->position()));
}

void TkxAngleDial::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FDragging = false;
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
        StepBy(1, 45);
        break;
    case Qt::Key_PageDown:
        StepBy(-1, 45);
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
