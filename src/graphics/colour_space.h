// Colour spaces of the outputs, and the working space a render draws a look in.
//
// A picture is decoded into the space its output is wanted in (TkxLoadOptions::Colour):
//   Srgb       every embedded profile applied, the pixels sRGB, as the web expects them; no
//              profile goes into the output unless asked for (then the compact sRGB one).
//   DisplayP3  the pixels converted from the source's space (sRGB when it states none) into
//              Display P3; the output always carries the Display P3 profile.
//   Keep       the pixels left in the source's own RGB space, whose profile the output carries.
//              A source without a profile is sRGB (the compact sRGB profile goes out). A CMYK
//              or grey profile cannot describe the RGB pixels an output holds: such a picture
//              is converted to sRGB, and its load says so in a warning.
// Conversions go through Little CMS. A picture's pixels are converted with the perceptual
// intent, as the codec has always decoded them. The look's own colours are converted with the
// relative colorimetric intent and black point compensation, so that a colour the look gives
// stays that colour wherever the working space can show it. For the matrix profiles that
// nearly every picture carries (sRGB, Display P3, Adobe RGB, cameras' own) the two intents give
// the same numbers; they differ only for table-based profiles.
//
// The look's colours (solid colours, gradient stops, text, shadow, glow, mask and outline
// colours, textures and picture watermarks) are sRGB values. A render in another working space
// converts them into it once, when it starts (TkxLookItem::ToWorkingSpace), rather than
// drawing the look in sRGB and converting the whole result at the end: that would squeeze a
// wide-gamut source through sRGB and lose exactly what Display P3 and Keep are for. A red label
// therefore stays the same red. What is computed from the picture's own pixels (blends, the
// blur of a shadow, the bevel's light) is computed on its numbers in the working space, and a
// gradient passes through the working space's numbers between its stops: both differ slightly
// from the sRGB render, as any editor working in that space would draw them.
//
// Thread affinity: any thread. A TkxWorkingSpace is an immutable value; copies share their
// transforms, which Little CMS lets several threads use at once.
#pragma once

#include "brush.h"
#include "status.h"
#include "types.h"

#include <QByteArray>
#include <QString>

#include <memory>

class TkxBitmap;

enum class TkxColourProfile { Srgb, DisplayP3, Keep };

// The compact ICC profiles of the program's own output spaces: ICC version 4, D65, the sRGB
// tone curve as one parametric curve, a few hundred bytes. Made with Little CMS, with a fixed
// date, so that an output is the same file whenever it is made.
const QByteArray& CompactSrgbProfile();
const QByteArray& DisplayP3Profile();

// Whether pixels that carry the profile icc are sRGB: it is empty, sRGB for all practical
// purposes, or not a usable RGB profile (which no conversion could follow either).
bool IsSrgbProfile(const QByteArray& icc);

// The space a render draws in, and the way of the look's sRGB colours into it.
class TkxWorkingSpace {
public:
    // sRGB: the look's colours are used as they are.
    TkxWorkingSpace();
    // The space of pixels that carry the ICC profile icc (empty: sRGB). A profile that is sRGB
    // for all practical purposes, or one Little CMS cannot use as RGB, is sRGB too.
    explicit TkxWorkingSpace(const QByteArray& icc);

    bool IsSrgb() const { return !FTransforms; }
    // The profile given (empty for sRGB).
    const QByteArray& Profile() const { return FProfile; }

    // A straight ARGB colour in sRGB, in this space (alpha as it was).
    TkxColor Colour(TkxColor srgb) const;
    // The brush with every colour it paints in this space: its colour, its gradient's stops,
    // its texture. A resource brush is resolved to the brush it refers to first.
    TkxBrush Brush(const TkxBrush& brush) const;
    // Premultiplied sRGB pixels, in this space, in place.
    void Convert(TkxBitmap& bitmap) const;
    // A new picture holding picture's pixels in this space (picture itself for sRGB).
    std::shared_ptr<const TkxBitmap> Picture(const std::shared_ptr<const TkxBitmap>& picture) const;

private:
    struct Transforms;
    std::shared_ptr<const Transforms> FTransforms; // null: sRGB
    QByteArray FProfile;
};

// Puts the ICC profile icc into an encoded picture file, in place of any it holds: JPEG
// (APP2 "ICC_PROFILE" segments after its APP0 and APP1 segments, split over as many as it
// takes), PNG (iCCP), TIFF (its ICC tag) or WebP (an ICCP chunk). The format is told from the
// first bytes. Failed with the reason for any other format or a file that cannot be read.
TkxStatus EmbedColourProfile(QByteArray& file, const QByteArray& icc);
