// TkxGradientStrip: the editor of a gradient's colour points. A bar shows the gradient from
// offset 0 at the left to 1 at the right (over a checkerboard, so that transparency shows), and
// below it every point has a handle filled with its colour; the selected one is highlighted.
//
// - A click on a handle selects the point; dragging it moves it along the bar.
// - A click anywhere else adds a point there, in the colour the gradient has at that place,
//   and selects it (keep the button down to move it at once).
// - Dragging a handle well above or below the strip takes the point off the gradient (it comes
//   back when dragged back); letting go there removes it. The Delete key removes the selected
//   point. A gradient keeps at least two points.
// - The left and right keys move the selected point by 1/100 (with Shift by 1/10).
//
// Points keep their places in the list (the canvas orders them by offset when it paints), so
// a point's index stays the same while it is dragged past another. Every change the user
// makes is reported at once (GradientEdited), a new selection by SelectionChanged. Changes
// from code are shown and not reported.
//
// Thread affinity: main thread.
#pragma once

#include "brush.h"

#include <QWidget>

class TkxGradientStrip : public QWidget {
    Q_OBJECT
public:
    explicit TkxGradientStrip(QWidget* parent = nullptr);

    const TkxGradient& Gradient() const { return FGradient; }
    // From code: keeps the selected index when it is still valid, otherwise selects the first
    // point (none for an empty gradient).
    void SetGradient(const TkxGradient& gradient);

    // The selected point, or -1 when there is none.
    int Selected() const { return FSelected; }
    // From code, not reported; an index outside the points is ignored.
    void SetSelected(int index);
    // The colour of the selected point (0 when none is selected).
    TkxColor SelectedColor() const;
    // From code, not reported: the colour of the selected point (nothing when none is).
    void SetSelectedColor(TkxColor color);

    // The colour gradient has at offset: the straight ARGB channels interpolated between the
    // two points around it (the nearest end point's colour beyond them); 0 with no points.
    static TkxColor ColorAt(const TkxGradient& gradient, float offset);

    // Where the bar lies, and the handle of point index, in widget coordinates.
    QRectF BarRect() const;
    QRectF HandleRect(int index) const;
    // The offset at a horizontal position, clamped to [0, 1].
    float OffsetAt(qreal x) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user changed the gradient (added, moved or removed a point).
    void GradientEdited();
    // The user selected another point (also after adding or removing one).
    void SelectionChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int HandleAt(const QPointF& pos) const;
    bool IsOff(const QPointF& pos) const;
    void Select(int index);
    void RemoveSelected();

    TkxGradient FGradient;
    int FSelected = -1;
    // The drag of a handle: the point is FDragIndex; while it is off the strip it is held
    // here, out of the gradient.
    bool FDragging = false;
    bool FOff = false;
    int FDragIndex = -1;
    qreal FGrip = 0; // pointer x minus the handle's x when the drag began
    TkxGradientPoint FHeld;
};
