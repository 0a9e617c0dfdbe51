// The stack blur, on which the shadow, glow, bevel and blur effects are built (effects.h).
//
// Thread affinity: none; one bitmap by one thread at a time. It uses further threads of its own
// for large pictures; its result does not depend on them.
#pragma once

#include "bitmap.h"

// Blurs the premultiplied pixels with triangular weights: a sample at distance d (|d| <= radius)
// from the centre weighs radius + 1 - |d|, first along the rows, then along the columns, each
// pass dividing by (radius + 1)^2 with truncation. Edges repeat the border pixels, so a fully
// opaque picture stays fully opaque, and every result is a valid premultiplied value. The result
// is exact integer arithmetic, the same for every radius, picture size, processor and thread
// count as the plain two-pass computation; the time per pixel does not grow with the radius.
// radius <= 0 does nothing. withAlpha = false blurs red, green and blue only: every pixel keeps
// its alpha and its colour channels are limited to it, so the result stays premultiplied
// (a pixel next to a transparent one darkens rather than glowing).
// Large pictures are shared among the processor's cores (at most 8; the environment variable
// STAMPORA_BLUR_THREADS lowers that). Temporary memory: about 2 * radius + 10 rows, plus
// 4 * radius columns for each core used, at most about one and a half pictures' worth for radii
// as large as the picture; std::bad_alloc when it cannot be had. Does not raise OnChange.
void StackBlur(TkxBitmap& bitmap, int radius, bool withAlpha = true);
