// TkxAngleDial: a round control for a direction in degrees, counter-clockwise from the right
// as on a map of the screen (0 points right, 90 up, −90 down). An arrow shows the direction,
// and the angle, truncated to whole degrees, is written in the middle (Label).
//
// Unlike the rotation dial of a watermark, the dial follows the pointer live: a click or a
// drag turns it to the pointer and reports each new angle at once, so what it drives (a
// gradient's direction) can be watched while dragging. Angles the user makes are multiples of
// Step (when above 0) in (−180, 180]; the arrow keys step by Step (1° when Step is 0) to the
// next multiple, the page keys by 45°. An angle set from code is kept as given and not
// reported.
//
// Thread affinity: main thread.
#pragma once

#include <QWidget>

class TkxAngleDial : public QWidget {
    Q_OBJECT
public:
    explicit TkxAngleDial(QWidget* parent = nullptr);

    float Value() const { return FValue; }
    // From code: kept as given, shown, not reported.
    void SetValue(float degrees);
    float Step() const { return FStep; }
    void SetStep(float degrees) { FStep = degrees > 0 ? degrees : 0; }

    // The text in the middle: the angle truncated to an integer, with a degree sign.
    QString Label() const;
    // The angle the pointer at pos gives: towards pos from the centre, in steps, in (−180, 180].
    float AngleAt(const QPointF& pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user turned the dial.
    void ValueEdited(float degrees);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    float Snap(float degrees) const;
    void StepBy(int direction, float amount);
    void Edit(float degrees);

    float FValue = 0;
    float FStep = 0;
    bool FDragging = false;
};
