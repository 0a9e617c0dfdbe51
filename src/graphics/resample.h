// Resampling of whole pictures with a proper filter: a separable Lanczos-3 kernel (three lobes,
// widened by the reduction factor so that every source pixel counts towards the result),
// computed on premultiplied pixels, so that transparent neighbours never darken an edge.
//
// Plain bilinear sampling reads only the four source pixels nearest to each output pixel: below
// about 0.8 it skips source pixels altogether, fine patterns turn into moiré and thin lines and
// burnt-in text break up. Every smooth draw that shrinks a picture noticeably goes through here
// first (TkxCanvasQt::DrawBitmap does it by itself), and so do the thumbnails and the window's
// reduced views.
//
// Large factors (above 8) are first brought down by averaging whole blocks of pixels, which
// costs one read of each source pixel and cannot be told from the filter alone at that ratio.
//
// Thread affinity: none; the functions keep no state.
#pragma once

#include "types.h"

#include <QImage>
#include <QSize>

class TkxBitmap;

// Below this scale, on either axis, a smooth draw filters the picture down first.
inline constexpr double kxFilteredReductionBelow = 0.8;

// Resamples the part src of source (in source pixels; fractional edges are honoured, and the
// part is clipped to the picture) to exactly width x height pixels (at least 1 x 1) into out.
// Either axis may shrink or grow; an axis that keeps its size at whole-pixel positions is
// copied. Throws std::bad_alloc.
void ResampleBitmap(const TkxBitmap& source, const TkxRect& src, int width, int height,
                    TkxBitmap& out);

// The whole of image (any format) resampled to size, as Format_ARGB32_Premultiplied; a null
// image when image is null or size is empty. Keeps the image's device pixel ratio.
QImage ResampleImage(const QImage& image, QSize size);

// The same work on plain integer arithmetic, without the vector instructions: the tests check
// that both give the same bytes.
void ResampleBitmapScalar(const TkxBitmap& source, const TkxRect& src, int width, int height,
                          TkxBitmap& out);
