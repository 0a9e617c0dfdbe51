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

    // Two links of a chain, joined when checked and pulled apart when not.
    const qreal cx = 17, cy = h / 2.0;
    const qreal gap = on ? 0 : 3;
    p.setPen(QPen(ink, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(cx - 3.5, cy - 9 - gap, 7, 10), 3.5, 3.5);
    p.drawRoundedRect(QRectF(cx - 3.5, cy - 1 + gap, 7, 10), 3.5, 3.5);
    if (hasFocus()) {
        p.setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRect(QRectF(rect()).adjusted(9.5, 0.5, -0.5, -0.5));
    }
}
