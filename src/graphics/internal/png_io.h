// PNG reading and writing with libpng, straight from and into a TkxBitmap's buffer. Internal to
// the codec. Any thread (every call makes its own decoder or encoder).
//
// libpng is driven here rather than through Qt's reader because only here can its allocations be
// bounded: no chunk may ask for more memory than the file could hold, and the chunks the codec
// does not use are skipped without being stored at all. It writes here because only here can a
// PNG carry the picture's metadata (eXIf, the XMP's iTXt). libpng's complaints come back as the
// reason or the warning of the call; nothing reaches the console.
#pragma once

#include "colour_space.h"

#include <QByteArray>
#include <QString>

class QIODevice;
class TkxBitmap;
struct TkxPngContents;

namespace stampora::png {

// The stored size from the header, read through the chunks before the picture data under the same
// bounds as a decode. False with the reason when the header cannot be read (a picture above
// MaxImagePixels() is not refused here: the caller names its size).
bool ReadSize(QIODevice& device, qint64& width, qint64& height, QString& reason);

// Decodes the picture on device (from its start) into out as premultiplied pixels in the space
// wanted (colour_space.h; sRGB: the embedded profile, sRGB or gamma chunks applied as they
// ask), whose profile goes into *profile (when given; empty for sRGB). A picture whose data
// ends early or is damaged part-way succeeds with what could be decoded (the rest transparent)
// and the reason in warning; one of which nothing could be decoded fails. A header above
// MaxImagePixels() is refused before anything is allocated. On failure out is left as it was.
bool Decode(QIODevice& device, TkxBitmap& out, QString& reason, QString& warning,
            TkxColourProfile want = TkxColourProfile::Srgb, QByteArray* profile = nullptr);

// Encodes bitmap at device's position as 8-bit RGB (opaque) or straight RGBA, at zlib's default
// level with libpng's adaptive filters, one row at a time (no copy of the picture is made), with
// contents' chunks before the picture data. False with the reason.
bool Encode(const TkxBitmap& bitmap, const TkxPngContents& contents, QIODevice& device,
            QString& reason);

} // namespace stampora::png
