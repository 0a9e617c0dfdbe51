// TkxColorSquare: the saturation-lightness square of one hue. Saturation grows from left (grey)
// to right (pure hue), lightness from bottom (black) to top (white); a ring marks the chosen
// point. A click or a drag picks the point under the pointer and reports it at once; the arrow
// keys move it by 1/100. The hue comes from a hue strip (SetHue) and is not the square's to
// change.
//
// The square keeps its own H, S and L: a colour set from code is converted once, and what the
// user then picks is converted back (HSLToRGB), so dragging through black or white keeps the
// hue and saturation of the way there. A grey colour set from code keeps the hue shown.
//
// Thread affinity: main thread.
#pragma once

#include "color.h"

#include <QImage>
#include <QWidget>

class TkxColorSquare : public QWidget {
    Q_OBJECT
public:
    explicit TkxColorSquare(QWidget* parent = nullptr);

    float Hue() const { return FHsl.H; }
    float Saturation() const { return FHsl.S; }
    float Lightness() const { return FHsl.L; }
    // The opaque colour of the chosen point.
    TkxColor Color() const { return HSLToRGB(FHsl.H, FHsl.S, FHsl.L); }

    // From code, shown, not reported. Values are clamped to [0, 1].
    void SetHue(float hue);
    void SetHsl(float hue, float saturation, float lightness);
    // Takes the hue, saturation and lightness of color (alpha is ignored); a grey keeps the
    // hue shown, so that the hue strip does not jump to red.
    void SetColor(TkxColor color);

    // Saturation (H unused) and lightness at a point of the widget, clamped to the square.
    TkxHsl HslAt(const QPointF& pos) const;
    // Where a saturation and lightness lie in the widget.
    QPointF PointOf(float saturation, float lightness) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user picked a point.
    void ColorEdited();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRectF SquareRect() const;
    void Edit(float saturation, float lightness);

    TkxHsl FHsl{0, 0, 0.5f};
    bool FDragging = false;
    QImage FPlane;        // the square for FPlaneHue at the current size
    float FPlaneHue = -1; // the hue FPlane was made for
};
