/*
 * Rounding and placement helpers: RoundHalfEven rounds ties to even, RectCenter centres a
 * rectangle in bounds with rounded offsets, and FitRect scales a rectangle down to fit bounds
 * before centring it with RectCenter.
 */
#include "kx_geometry.h"

#include <algorithm>
#include <cmath>

float RoundHalfEven(float value)
{
    // The default floating-point environment rounds to nearest with ties to even.
    return std::nearbyint(value);
}

void RectCenter(TkxRect& R, const TkxRect& Bounds)
{
    const float w = R.Width();
    const float h = R.Height();
    // Example: a bounds width of 9 and w of 4 give an offset of 2.5, which rounds to 2.
    R.Left = Bounds.Left + RoundHalfEven((Bounds.Width() - w) / 2);
    R.Top = Bounds.Top + RoundHalfEven((Bounds.Height() - h) / 2);
    R.Right = R.Left + w;
    R.Bottom = R.Top + h;
}

float FitRect(TkxRect& R, const TkxRect& Bounds)
{
    if (Bounds.Width() * Bounds.Height() == 0)
        return 1;
    // Example: R of 200x100 in 100x100 bounds gives ratio 2, so R becomes 100x50.
    const float ratio = std::max(R.Width() / Bounds.Width(), R.Height() / Bounds.Height());
    if (ratio >= 1)
        R = {0, 0, RoundHalfEven(R.Width() / ratio), RoundHalfEven(R.Height() / ratio)};
    else
        R = {0, 0, R.Width(), R.Height()};
    RectCenter(R, Bounds);
    return ratio;
}
