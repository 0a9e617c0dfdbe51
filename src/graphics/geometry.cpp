/*
 * Implements the float geometry: rounding ties to even, centring and shrink-fitting rectangles,
 * and 3 x 3 row-vector matrices with their product and conversion to a QTransform.
 */
#include "geometry.h"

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
    // Example: width 33 in bounds 100 wide gives an offset of 67 / 2 = 33.5, which rounds to 34.
    // Right and Bottom are then taken from the rounded Left and Top, so the size stays exact.
    R.Left = Bounds.Left + RoundHalfEven((Bounds.Width() - w) / 2);
    R.Top = Bounds.Top + RoundHalfEven((Bounds.Height() - h) / 2);
    R.Right = R.Left + w;
    R.Bottom = R.Top + h;
}

float FitRect(TkxRect& R, const TkxRect& Bounds)
{
    // With no area, either side zero, the divisions below would divide by zero; R is returned
    // untouched, not even centred.
    if (Bounds.Width() * Bounds.Height() == 0)
        return 1;
    // Example: R 400 x 200 in bounds 200 x 200 gives ratio max(2, 1) = 2, so R becomes 200 x 100,
    // centred with Top 50. A ratio of 0.5 keeps 400 x 200 as it is.
    const float ratio = std::max(R.Width() / Bounds.Width(), R.Height() / Bounds.Height());
    if (ratio >= 1)
        R = {0, 0, RoundHalfEven(R.Width() / ratio), RoundHalfEven(R.Height() / ratio)};
    else
        R = {0, 0, R.Width(), R.Height()};
    RectCenter(R, Bounds);
    return ratio;
}

TkxMatrix TkxMatrix::Rotation(float radians)
{
    const float c = std::cos(radians), s = std::sin(radians);
    TkxMatrix m;
    m.m11 = c;
    m.m12 = s;
    m.m21 = -s;
    m.m22 = c;
    return m;
}

TkxMatrix TkxMatrix::Translation(float dx, float dy)
{
    TkxMatrix m;
    m.m31 = dx;
    m.m32 = dy;
    return m;
}

TkxMatrix TkxMatrix::Scaling(float sx, float sy)
{
    TkxMatrix m;
    m.m11 = sx;
    m.m22 = sy;
    return m;
}

TkxPoint TkxMatrix::Map(TkxPoint p) const
{
    // Multiplies the row (x, y, 1) by the matrix; m13, m23 and m33 take no part in it, so there is
    // no perspective divide.
    return {p.X * m11 + p.Y * m21 + m31, p.X * m12 + p.Y * m22 + m32};
}

QTransform TkxMatrix::ToTransform() const
{
    const QTransform affine(m11, m12, m21, m22, m31, m32);
    // QTransform's (m11, m12, m21, m22, dx, dy) order matches the row-vector layout, so the affine
    // part carries over term by term.
    if (m13 == 0 && m23 == 0)
        return affine;
    return QTransform().shear(m13, m23) * affine;
}

TkxMatrix operator*(const TkxMatrix& a, const TkxMatrix& b)
{
    TkxMatrix r;
    // Each row of a times each column of b, so the point passes through a first and then b.
    r.m11 = a.m11 * b.m11 + a.m12 * b.m21 + a.m13 * b.m31;
    r.m12 = a.m11 * b.m12 + a.m12 * b.m22 + a.m13 * b.m32;
    r.m13 = a.m11 * b.m13 + a.m12 * b.m23 + a.m13 * b.m33;
    r.m21 = a.m21 * b.m11 + a.m22 * b.m21 + a.m23 * b.m31;
    r.m22 = a.m21 * b.m12 + a.m22 * b.m22 + a.m23 * b.m32;
    r.m23 = a.m21 * b.m13 + a.m22 * b.m23 + a.m23 * b.m33;
    r.m31 = a.m31 * b.m11 + a.m32 * b.m21 + a.m33 * b.m31;
    r.m32 = a.m31 * b.m12 + a.m32 * b.m22 + a.m33 * b.m32;
    r.m33 = a.m31 * b.m13 + a.m32 * b.m23 + a.m33 * b.m33;
    return r;
}

void OffsetRect(TkxRect& R, float dx, float dy)
{
    R.Left += dx;
    R.Right += dx;
    R.Top += dy;
    R.Bottom += dy;
}

void InflateRect(TkxRect& R, float dx, float dy)
{
    R.Left -= dx;
    R.Top -= dy;
    R.Right += dx;
    R.Bottom += dy;
}

TkxRect UnionRect(const TkxRect& A, const TkxRect& B)
{
    return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
            std::max(A.Bottom, B.Bottom)};
}
