#include "link_toggle.h"

#include <QPainter>
#include <QPainterPath>

TkxLinkToggle::TkxLinkToggle(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("Keep proportions"));
    setAccessibleName(toolTip());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

QSize TkxLinkToggle::sizeHint() const
{
    return {28, 40};
}

QSize TkxLinkToggle::minimumSizeHint() const
{
    return {28, 30};
}

void TkxLinkToggle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const bool on = isChecked();
    QColor ink = on ? pal.color(QPalette::Highlight) : pal.color(QPalette::Text);
    if (!isEnabled())
        ink = pal.color(QPalette::Disabled, QPalette::Text);

    // The bracket from the middle of the upper box to the middle of the lower one, half
    // transparent, left of the link.
    const qreal h = height();
    const qreal top = h * 0.2, bottom = h * 0.8;
    QColor bracket = ink;
    bracket.setAlphaF(0.5f);
    p.setPen(QPen(bracket, 1.2));
    p.drawLine(QPointF(1, top), QPointF(6, top));
    p.drawLine(QPointF(6, top), QPointF(6, bottom));
    p.drawLine(QPointF(1, bottom), QPointF(6, bottom));

    // A padlock, shut when checked and open (its shackle lifted, one leg free) when not: at
    // this size two chain links read as "0 0", a padlock reads as what it does.
    const qreal cx = 17, cy = h / 2.0;
    const qreal lift = on ? 0 : 3;
    const qreal bodyTop = cy - 1;
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(cx - 5.5, bodyTop, 11, 9), 1.5, 1.5);
    p.setBrush(pal.color(QPalette::Window));
    p.drawEllipse(QPointF(cx, bodyTop + 4), 1.3, 1.3);
    const qreal archTop = bodyTop - 8 - lift;
    QPainterPath shackle;
    shackle.moveTo(cx + 3.5, bodyTop);
    shackle.lineTo(cx + 3.5, archTop + 3.5);
    shackle.arcTo(QRectF(cx - 3.5, archTop, 7, 7), 0, 180);
    shackle.lineTo(cx - 3.5, on ? bodyTop : archTop + 5);
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shackle);
    if (hasFocus()) {
        p.setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRect(QRectF(rect()).adjusted(9.5, 0.5, -0.5, -0.5));
    }
}
