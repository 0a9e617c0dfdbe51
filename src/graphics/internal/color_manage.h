// Colour management of pixels with Little CMS: embedded ICC profiles to sRGB, or to the space an
// output is wanted in (colour_space.h). Internal to the codec. Any thread.
//
// An empty profile stands for sRGB everywhere here; to sRGB means Little CMS's own sRGB, which
// is what every decoded picture has been converted to from the start.
#pragma once

#include "colour_space.h"
#include "types.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace stampora::cms {

enum class ProfileSpace { Invalid, Rgb, Cmyk, Gray, Other };

// The colour space an ICC profile describes (Invalid when it cannot be parsed).
ProfileSpace SpaceOf(const QByteArray& icc);

// True when the profile is sRGB for all practical purposes, so that its pixels can be kept.
bool IsSrgb(const QByteArray& icc);

// How BGRA pixels hold their alpha: none (made opaque after the conversion), straight, or
// premultiplied (both kept as they are).
enum class Alpha { Opaque, Straight, Premultiplied };

// Pictures are converted perceptually, as a viewer shows them; colours a user gave keep their
// colour (relative colorimetric with black point compensation).
enum class Intent { Picture, Colour };

// Converts BGRA pixels in place from the RGB profile from to the RGB profile to. False (pixels
// untouched) when either cannot be used.
bool ConvertRgb(const QByteArray& from, const QByteArray& to, TkxColor* pixels, std::size_t count,
                Alpha alpha, Intent intent = Intent::Picture);

// Converts opaque BGRA pixels in place from the RGB profile's space to sRGB. False (pixels
// untouched) when the profile cannot be used.
inline bool RgbToSrgb(const QByteArray& icc, TkxColor* pixels, std::size_t count)
{
    return ConvertRgb(icc, {}, pixels, count, Alpha::Opaque);
}

// Converts CMYK samples (4 bytes a pixel, as stored in the JPEG; inverted means Adobe's
// inverted form, 255 = no ink) to opaque BGRA in the RGB profile to. With an empty or unusable
// CMYK profile the plain formula gives sRGB, converted on to to. cmyk and out may be the same
// buffer.
void CmykToRgb(const QByteArray& icc, bool inverted, const std::uint8_t* cmyk, TkxColor* out,
               std::size_t count, const QByteArray& to = {});

// Converts grey samples to opaque BGRA through a grey profile into the RGB profile to (without
// a usable grey profile the samples are sRGB greys, converted on to to).
void GrayToRgb(const QByteArray& icc, const std::uint8_t* gray, TkxColor* out, std::size_t count,
               const QByteArray& to = {});

// The pixels (whose own RGB profile is icc: empty, or unusable, for sRGB) in the space wanted,
// and that space's profile in *profile (empty for sRGB). Srgb: converted to sRGB unless they
// are sRGB already. DisplayP3: converted into Display P3. Keep: left as they are with icc as
// their profile when icc is a usable RGB profile, otherwise as for Srgb.
void ToWantedSpace(const QByteArray& icc, TkxColourProfile want, TkxColor* pixels,
                   std::size_t count, Alpha alpha, QByteArray* profile);

// The profile that pixels converted for want end in, when the source's own profile cannot be
// kept (CMYK, grey): sRGB (empty) for Srgb and Keep, Display P3's for DisplayP3.
QByteArray ConvertedTarget(TkxColourProfile want);

// What a decoder tells of the colours of the pixels it made.
struct DecodedColour {
    QByteArray Profile; // the pixels' ICC profile; empty: sRGB
    // Cmyk or Gray when the output was to keep the source's space and could not: RGB pixels
    // cannot be in a CMYK or grey space, so they were converted (to sRGB).
    ProfileSpace NotKept = ProfileSpace::Invalid;
    // The decoder changed the pixels' numbers (a profile applied): they are no longer the file's.
    bool Converted = false;
};

} // namespace stampora::cms
