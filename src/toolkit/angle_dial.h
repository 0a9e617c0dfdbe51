// TkxAngleDial: a round control for an angle in degrees, counter-clockwise from the right as on
// the screen (0 points right, 90 up, 180 left). An arrow on its rim points at the angle, and the
// angle, truncated to whole degrees, is written in the middle (Label); the tooltip holds the
// exact value.
//
// The pointer turns the dial to where it points from the centre. With Tracking on, a click or
// a drag reports each new angle at once, so that what the dial drives can be watched while
// dragging; with it off, the dial follows the drag but reports the angle once, when the button
// is let go. The arrow keys step by Step (1° when Step is 0) to the next multiple, the page
// keys by PageStep, Home goes to 0, and the wheel steps like the arrow keys while the dial has
// the focus; each key and wheel step is reported at once.
//
// Angles the user makes are multiples of Step (when above 0, any angle otherwise) wrapped into
// the dial's Range. An angle set from code is kept as given, shown and not reported.
//
// Thread affinity: main thread.
#pragma once

#include <QWidget>

class TkxAngleDial : public QWidget {
    Q_OBJECT
public:
    // Where the angles the user makes lie.
    enum class Range {
        Signed,  // (−180, 180]
        FullTurn // [0, 360)
    };

    explicit TkxAngleDial(QWidget* parent = nullptr);

    float Value() const { return FValue; }
    // From code: kept as given, shown, not reported. A drag in progress goes on if the value is
    // the one the dial holds (a refresh) and is dropped otherwise.
    void SetValue(float degrees);

    // Settings; none of them changes the value held.
    float Step() const { return FStep; }
    void SetStep(float degrees) { FStep = degrees > 0 ? degrees : 0; }
    float PageStep() const { return FPageStep; }
    void SetPageStep(float degrees) { FPageStep = degrees > 0 ? degrees : 0; }
    Range WrapRange() const { return FRange; }
    void SetWrapRange(Range range) { FRange = range; }
    bool Tracking() const { return FTracking; }
    void SetTracking(bool live) { FTracking = live; }
    // The least side; the dial grows beyond it when its widest label needs more room.
    int Diameter() const { return FDiameter; }
    void SetDiameter(int side);

    // The text in the middle: the angle shown, truncated to an integer, with a degree sign.
    QString Label() const;
    // The angle the pointer at pos gives: towards pos from the centre, in steps, in the range.
    float AngleAt(const QPointF& pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user turned the dial (while dragging with Tracking on, on release with it off).
    void ValueEdited(float degrees);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    float Wrap(float degrees) const;
    float Snap(float degrees) const;
    void ShowValue(float degrees);
    void Edit(float degrees);
    void DragTo(const QPointF& pos);
    void StepBy(int direction, float amount);
    // While an untracked drag goes on the dial shows where it would land.
    float Shown() const { return FDragging && !FTracking ? FDragAngle : FValue; }

    float FValue = 0;
    float FStep = 0;
    float FPageStep = 45;
    Range FRange = Range::Signed;
    bool FTracking = true;
    int FDiameter = 52;
    float FDragAngle = 0;
    bool FDragging = false;
};
