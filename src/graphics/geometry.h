// Geometry helpers on float rectangles, shared by the codec, the styles, the watermarks and the
// views. Every conversion to whole pixels says how it rounds. Pure functions: any thread.
#pragma once

#include "types.h"

#include <QTransform>

// Round to the nearest integer, ties to even (the rounding the whole program uses).
float RoundHalfEven(float value);

// A 3 x 3 matrix in the row-vector convention: a point (x, y) maps to (x, y, 1) x M, so m31 and
// m32 are the translation. Applying A and then B is A * B.
struct TkxMatrix {
    float m11 = 1, m12 = 0, m13 = 0;
    float m21 = 0, m22 = 1, m23 = 0;
    float m31 = 0, m32 = 0, m33 = 1;

    static TkxMatrix Identity() { return {}; }
    // Clockwise on screen for a positive angle (y grows downwards).
    static TkxMatrix Rotation(float radians);
    static TkxMatrix Translation(float dx, float dy);
    static TkxMatrix Scaling(float sx, float sy);

    TkxPoint Map(TkxPoint p) const;
    // The affine part for QPainter, with a shear by (m13, m23) prepended: the identity for every
    // matrix whose third column is (0, 0, 1), which holds for all the program builds.
    QTransform ToTransform() const;

    friend TkxMatrix operator*(const TkxMatrix& a, const TkxMatrix& b);
    friend bool operator==(const TkxMatrix&, const TkxMatrix&) = default;
};

// Adds dx to Left and Right and dy to Top and Bottom.
void OffsetRect(TkxRect& R, float dx, float dy);
// Moves Left and Top out by dx and dy and Right and Bottom out by the same (negative shrinks).
void InflateRect(TkxRect& R, float dx, float dy);
// (min Left, min Top, max Right, max Bottom); empty rectangles are not special.
TkxRect UnionRect(const TkxRect& A, const TkxRect& B);

// Moves R, keeping its size, so that it is centred in Bounds (offsets rounded half to even).
void RectCenter(TkxRect& R, const TkxRect& Bounds);

// Shrink-only aspect fit: returns the ratio max(width(R)/width(Bounds), height(R)/height(Bounds))
// (1 when Bounds has no area, R then unchanged). R becomes (0, 0, round(w / ratio),
// round(h / ratio)) when ratio >= 1, keeps its size otherwise, and is centred in Bounds.
float FitRect(TkxRect& R, const TkxRect& Bounds);
