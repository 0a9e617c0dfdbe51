// HEIC/HEIF pictures through libheif and AVIF pictures through libavif: decoding into a bitmap
// (premultiplied ARGB, as TkxBitmap holds it) and encoding AVIF. Internal to the codec.
//
// Every size is checked against MaxImagePixels() before anything of that size is allocated.
// HEIF pictures come out as they are shown (their stored turn and mirror applied by libheif).
//
// Thread affinity: any thread; nothing is shared between calls.
#pragma once

#include "colour_space.h"

#include <QByteArray>
#include <QSize>
#include <QString>

class TkxBitmap;

namespace stampora::heif {

// The stored size of a HEIF or AVIF picture from its header; invalid when it cannot be read.
QSize ProbeHeifSize(const QByteArray& data);
QSize ProbeAvifSize(const QByteArray& data);

// Decode the primary picture in the colour space wanted (colour_space.h), from the space its
// ICC profile or its nclx colour signalling states (Display P3 or sRGB); *profile (when given)
// receives the pixels' profile (empty for sRGB). False with the reason ("not a picture … (…)").
bool DecodeHeif(const QByteArray& data, TkxBitmap& out, QString& reason,
                TkxColourProfile want = TkxColourProfile::Srgb, QByteArray* profile = nullptr);
bool DecodeAvif(const QByteArray& data, TkxBitmap& out, QString& reason,
                TkxColourProfile want = TkxColourProfile::Srgb, QByteArray* profile = nullptr);

// Encodes AVIF at quality 0 … 100 (100: the finest quantizer, 4:4:4), with the EXIF block (TIFF
// structured, without the "Exif\0\0" header), the XMP packet and the ICC profile when not
// empty. The file states its colour: without a profile sRGB (primaries BT.709, transfer sRGB);
// with one, the profile, beside the nclx box the encoder writes of its own. Matrix BT.601, full
// range.
bool EncodeAvif(const TkxBitmap& bitmap, int quality, const QByteArray& exif, const QByteArray& xmp,
                QByteArray& out, QString& reason, const QByteArray& icc = {});

} // namespace stampora::heif
