// TkxHueStrip: a vertical strip of every hue at full saturation and half lightness, red at the
// top running through yellow, green, cyan, blue and magenta back to red at the bottom. The
// chosen hue is marked by a bar across the strip. A click or a drag picks the hue under the
// pointer and reports it at once (the colour it drives follows the pointer); the up and down
// keys step it by 1/100. A hue set from code is shown and not reported.
//
// Hues are in [0, 1], the H of color.h's HSL helpers.
//
// Thread affinity: main thread.
#pragma once

#include <QImage>
#include <QWidget>

class TkxHueStrip : public QWidget {
    Q_OBJECT
public:
    explicit TkxHueStrip(QWidget* parent = nullptr);

    float Hue() const { return FHue; }
    // From code: clamped to [0, 1], shown, not reported.
    void SetHue(float hue);

    // The hue at a point of the widget (only its height counts), in [0, 1].
    float HueAt(const QPointF& pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user picked a hue.
    void HueEdited(float hue);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRectF StripRect() const;
    void Edit(float hue);

    float FHue = 0;
    bool FDragging = false;
    QImage FStrip; // the hues, rebuilt when the height changes
};
