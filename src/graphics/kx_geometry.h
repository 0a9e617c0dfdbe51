// Geometry helpers on float rectangles, shared by the codec, the styles, the watermarks and the
// views. Every conversion to whole pixels says how it rounds.
#pragma once

#include "kx_types.h"

// Round to the nearest integer, ties to even (the rounding the whole program uses).
float RoundHalfEven(float value);

// Moves R, keeping its size, so that it is centred in Bounds (offsets rounded half to even).
void RectCenter(TkxRect& R, const TkxRect& Bounds);

// Shrink-only aspect fit: returns the ratio max(width(R)/width(Bounds), height(R)/height(Bounds))
// (1 when Bounds has no area, R then unchanged). R becomes (0, 0, round(w / ratio),
// round(h / ratio)) when ratio >= 1, keeps its size otherwise, and is centred in Bounds.
float FitRect(TkxRect& R, const TkxRect& Bounds);
