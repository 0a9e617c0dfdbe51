// TkxRotationDial: a small round control for an angle in degrees, counter-clockwise from the
// right as a watermark turns on the picture. It shows its value in the middle and a marker on
// its rim. A drag follows the pointer and reports the angle once, when the button is let go;
// the arrow keys (1°) and page keys (15°), and the wheel while the dial has the focus, report
// each step. Any angle is allowed (no step); angles the user makes lie in [0, 360), and a value
// set from code is kept as given.
//
// Thread affinity: main thread.
#pragma once

#include <QWidget>

class TkxRotationDial : public QWidget {
    Q_OBJECT
public:
    explicit TkxRotationDial(QWidget* parent = nullptr);

    float Angle() const { return FAngle; }
    // From code: kept as given, shown, not reported.
    void SetAngle(float degrees);

    // The angle a point of the widget points at from its centre, in [0, 360).
    float AngleAt(const QPointF& pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void AngleCommitted(float degrees);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Commit(float degrees);
    float Shown() const { return FDragging ? FDragAngle : FAngle; }

    float FAngle = 0;
    float FDragAngle = 0;
    bool FDragging = false;
};
