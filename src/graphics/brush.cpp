#include "brush.h"

#include <cmath>
#include <numbers>

TkxMatrix TkxTransform::Matrix() const
{
    TkxMatrix m = TkxMatrix::Scaling(Scale.X, Scale.Y);
    m.m31 = Position.X;
    m.m32 = Position.Y;
    if (RotateAngle != 0)
        m = TkxMatrix::Rotation(RotateAngle * std::numbers::pi_v<float> / 180) * m;
    return m;
}

TkxBrush::TkxBrush(TkxBrushStyle defaultStyle, TkxColor defaultColor)
    : Color(defaultColor)
    , Style(defaultStyle)
    , FDefaultStyle(defaultStyle)
    , FDefaultColor(defaultColor)
{
}

TkxColor TkxBrush::EffectiveColor() const
{
    // A chain of references ends at the first brush that is not a resource brush; a cycle
    // (which a user cannot build) ends after a bounded number of steps.
    const TkxBrush* brush = this;
    for (int depth = 0; depth < 64; ++depth) {
        if (brush->Style != kxBrushResource || !brush->Resource.Resource)
            return brush->Color;
        brush = &brush->Resource.Resource->Brush;
    }
    return brush->Color;
}

void TkxBrush::Assign(const TkxBrush& source)
{
    if (&source == this)
        return;
    FDefaultStyle = source.FDefaultStyle;
    FDefaultColor = source.FDefaultColor;
    Color = source.EffectiveColor();
    Style = source.Style;
    switch (Style) {
    case kxBrushGradient:
        Gradient = source.Gradient;
        break;
    case kxBrushBitmap:
        Bitmap = source.Bitmap;
        break;
    case kxBrushResource:
        Resource = source.Resource;
        break;
    default:
        break;
    }
}
