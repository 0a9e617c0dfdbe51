// TkxSelectionRect: a selection rectangle with eight grips over an area, such as a picture box.
// The user moves the selection by dragging inside it and sizes it by its corner and edge grips;
// the selection always stays inside the widget's own rectangle (its bounds) and never gets
// smaller than MinSize. The part outside the selection is dimmed.
//
// Coordinates: the widget's local coordinates (view units), (0, 0) at its top left. Place the
// widget over the area the selection refers to and map from its size.
//
// SelectionChanged is raised for every step of a user's drag that changes the selection;
// SetSelection (the program's own changes) raises nothing.
//
// Thread affinity: main thread.
#pragma once

#include <QRectF>
#include <QWidget>

class TkxSelectionRect : public QWidget {
    Q_OBJECT
public:
    // What a press at a point takes hold of.
    enum class Grip {
        None,
        Move,
        TopLeft,
        Top,
        TopRight,
        Right,
        BottomRight,
        Bottom,
        BottomLeft,
        Left
    };

    explicit TkxSelectionRect(QWidget* parent = nullptr);

    QRectF Selection() const { return FSelection; }
    // Kept inside the bounds (and at least MinSize where the bounds allow); raises nothing.
    void SetSelection(const QRectF& selection);

    // Half the side of a grip's square, in view units; the grips take presses a little beyond.
    qreal GripSize() const { return FGripSize; }
    void SetGripSize(qreal size);
    qreal MinSize() const { return FMinSize; }
    void SetMinSize(qreal size);

    // The grip at a point (corners before edges, edges before the inside).
    Grip GripAt(QPointF point) const;

    // The selection after dragging grip by delta from start, kept inside bounds and at least
    // minSize wide and high. Edges that the grip does not hold stay where they are.
    static QRectF Dragged(const QRectF& start, Grip grip, QPointF delta, const QRectF& bounds,
                          qreal minSize);

signals:
    void SelectionChanged(const QRectF& selection);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF Bounds() const { return QRectF(rect()); }
    QRectF Constrained(const QRectF& selection) const;
    void UpdateCursor(Grip grip);

    QRectF FSelection;
    qreal FGripSize = 3;
    qreal FMinSize = 4;
    Grip FGrip = Grip::None;
    QPointF FPressPos;
    QRectF FPressSelection;
};
