// Colour management of decoded pixels with Little CMS: embedded ICC profiles to sRGB.
// Internal to the codec. Any thread.
#pragma once

#include "kx_types.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace stampora::cms {

enum class ProfileSpace { Invalid, Rgb, Cmyk, Gray, Other };

// The colour space an ICC profile describes (Invalid when it cannot be parsed).
ProfileSpace SpaceOf(const QByteArray& icc);

// True when the profile is sRGB for all practical purposes, so that its pixels can be kept.
bool IsSrgb(const QByteArray& icc);

// Converts opaque BGRA pixels in place from the RGB profile's space to sRGB. False (pixels
// untouched) when the profile cannot be used.
bool RgbToSrgb(const QByteArray& icc, TkxColor* pixels, std::size_t count);

// Converts CMYK samples (4 bytes a pixel, as stored in the JPEG; inverted means Adobe's
// inverted form, 255 = no ink) to opaque BGRA. With an empty or unusable profile the plain
// formula is used. cmyk and out may be the same buffer.
void CmykToSrgb(const QByteArray& icc, bool inverted, const std::uint8_t* cmyk, TkxColor* out,
                std::size_t count);

// Converts grey samples to opaque BGRA through a grey profile (plain copy when unusable).
void GrayToSrgb(const QByteArray& icc, const std::uint8_t* gray, TkxColor* out, std::size_t count);

} // namespace stampora::cms
