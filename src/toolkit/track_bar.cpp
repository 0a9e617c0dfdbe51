#include "track_bar.h"

#include <QWheelEvent>

#include <algorithm>
#include <cmath>

TkxTrackBar::TkxTrackBar(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
    // The value is taken when the thumb is let go; keys and page clicks still report each step.
    setTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractSlider::valueChanged, this, &TkxTrackBar::PositionChanged);
    Rescale();
}

float TkxTrackBar::Top() const
{
    return std::max(FMin, FMax - FThumb);
}

void TkxTrackBar::SetRange(float min, float max, float thumb)
{
    FMin = min;
    FMax = std::max(min, max);
    FThumb = std::max(0.0f, thumb);
    Rescale();
}

void TkxTrackBar::SetFrequency(float step)
{
    FStep = std::max(0.0f, step);
    Rescale();
}

// The slider counts in whole positions. A stepped bar has one position per step; a free one
// gets a power of ten fine enough for about a thousand positions or more, so that round values
// (45, 0.7) sit exactly on a position.
void TkxTrackBar::Rescale()
{
    const double span = double(Top()) - FMin;
    if (FStep > 0)
        FResolution = FStep;
    else if (span > 0)
        FResolution = std::pow(10.0, std::floor(std::log10(span / 1000.0)));
    else
        FResolution = 1;
    // The last position is the top itself, also when the top is a single a hair below a round
    // value (0.9f is 0.89999998).
    const int positions = span > 0 ? int(std::ceil(span / FResolution - 1e-3)) : 0;
    FSetting = true;
    setRange(0, positions);
    setSingleStep(FStep > 0 ? 1 : std::max(1, positions / 100));
    setPageStep(std::max(1, positions / 10));
    FSetting = false;
    SetValue(FValue);
}

float TkxTrackBar::ValueAt(int position) const
{
    if (position >= maximum())
        return Top();
    return std::clamp(float(FMin + position * FResolution), FMin, Top());
}

int TkxTrackBar::PositionOf(float value) const
{
    return std::clamp(int(std::lround((double(value) - FMin) / FResolution)), minimum(), maximum());
}

float TkxTrackBar::SetValue(float value)
{
    if (std::isnan(value))
        value = FMin;
    value = std::clamp(value, FMin, Top());
    // A refresh while the user holds the thumb leaves the thumb where the user has it.
    if (isSliderDown() && value == FValue)
        return FValue;
    FValue = value;
    FSetting = true;
    setValue(PositionOf(FValue));
    setSliderPosition(PositionOf(FValue));
    FSetting = false;
    UpdateToolTip();
    return FValue;
}

void TkxTrackBar::PositionChanged(int position)
{
    if (FSetting)
        return;
    // A position is the held value's own when the value lies between two positions: nothing
    // was changed by the user then.
    if (position == PositionOf(FValue))
        return;
    FValue = ValueAt(position);
    UpdateToolTip();
    emit ValueCommitted(FValue);
}

void TkxTrackBar::UpdateToolTip()
{
    setToolTip(QString::number(double(FValue), 'g', 4));
}

void TkxTrackBar::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore(); // let the panel around scroll
        return;
    }
    QSlider::wheelEvent(event);
}
