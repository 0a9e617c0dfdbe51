// TkxTrackBar: a horizontal slider over a range of singles whose thumb has a length. The value
// runs from Min to Max less the thumb length (a track bar of 0 … 360 with a thumb of 80 stops at
// 280), whatever it is given: dragged, stepped with the keyboard or set from code.
//
// A drag reports its value once, when the thumb is let go (no tracking); keyboard steps, page
// clicks and the mouse wheel (only while the bar has the focus, so that a scrolled panel does
// not change settings under the pointer) report each step at once. Values set from code
// report nothing.
//
// Thread affinity: main thread.
#pragma once

#include <QSlider>

class TkxTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TkxTrackBar(QWidget* parent = nullptr);

    // The range and the thumb length; the value is clamped to the new range (no report).
    void SetRange(float min, float max, float thumb = 0);
    // Above 0 the thumb moves in steps of this size from Min (a drag snaps to them); 0 moves
    // it freely.
    void SetFrequency(float step);

    float Min() const { return FMin; }
    float Max() const { return FMax; }
    float ThumbLength() const { return FThumb; }
    float Frequency() const { return FStep; }
    // The highest value the bar can hold: Max − thumb length (never below Min).
    float Top() const;

    float Value() const { return FValue; }
    // From code: clamped to Min … Top, shown, not reported. Returns the value held.
    float SetValue(float value);

signals:
    // The user changed the value (a drag let go, a key, a page click, the wheel).
    void ValueCommitted(float value);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void Rescale();
    void PositionChanged(int position);
    float ValueAt(int position) const;
    int PositionOf(float value) const;
    void UpdateToolTip();

    float FMin = 0;
    float FMax = 1;
    float FThumb = 0;
    float FStep = 0;
    float FValue = 0;
    double FResolution = 1; // value per slider position
    bool FSetting = false;
};
