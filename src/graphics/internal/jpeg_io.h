// JPEG decoding and encoding with libjpeg-turbo's TurboJPEG API, straight into and out of a
// TkxBitmap's buffer. Internal to the codec. Any thread (every call makes its own handles).
#pragma once

#include "color_manage.h"
#include "filter.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

class QIODevice;
class TkxBitmap;

namespace stampora::jpeg {

// What the header and the segments before the scan tell.
struct JpegInfo {
    int Width = 0;
    int Height = 0;
    int ColorSpace = -1;        // TJCS_*
    QByteArray Icc;             // embedded ICC profile, reassembled from its APP2 chunks
    bool AdobeInverted = false; // an Adobe APP14 segment: CMYK samples are stored inverted
    TkxResolution Resolution;   // from the JFIF header, where it gives one
};

// True when the data starts like a JPEG file.
bool LooksLikeJpeg(const std::uint8_t* data, std::size_t size);

// What the segments before the picture data say, read from their lengths alone.
struct JpegLayout {
    int Width = 0; // from the frame header; 0 when none was reached
    int Height = 0;
    // Non-empty when the data holds no picture at all (it ends in the headers, or before the
    // first scan has any data), or more markers before it than any picture has: why, in words.
    // The decoder would make up a picture from nothing.
    QString NoImage;
};
JpegLayout ReadLayout(const std::uint8_t* data, std::size_t size);

// Why a file whose headers are over the walk's budget of markers is refused; the decode and the
// size probe say it alike.
QString TooManyMarkersReason();

// Reads the header and the ICC and Adobe segments without decoding the scan.
bool ReadInfo(const std::uint8_t* data, std::size_t size, JpegInfo& info, QString& error);

// Decodes at 1/denominator of the size (1, 2, 4 or 8) into out, resized to the scaled size,
// opaque, in the space wanted (colour_space.h; sRGB: the embedded profile applied), which
// *colour (when given) describes. A file that is cut short or damaged but decodable succeeds
// with the decoder's complaint in warning; one without picture data fails (see ReadLayout). On
// failure out's contents are undefined.
bool Decode(const std::uint8_t* data, std::size_t size, int denominator, TkxBitmap& out,
            QString& error, QString& warning, TkxColourProfile want = TkxColourProfile::Srgb,
            cms::DecodedColour* colour = nullptr);

// The denominator (1, 2, 4 or 8) at which to decode a picture that will be reduced to scale of
// its size: the smallest decode from which the resampling filter still gives what it gives from
// the whole picture.
int ReductionFor(double scale);

// How a JPEG is written beyond its quality.
struct EncodeOptions {
    bool Progressive = false; // several scans, coarse to fine: smaller, and shown early on the web
    bool Chroma444 = false;   // colour at full resolution (graphics, text) instead of 4:2:0
    QByteArray Profile;       // an ICC profile to embed (ProfileSegments); empty: none
};

// Encodes the opaque pixels of bitmap (alpha ignored), quality 1..100, onto device.
bool Encode(const TkxBitmap& bitmap, int quality, QIODevice& device, QString& error,
            const TkxResolution& resolution = {}, const EncodeOptions& options = {});

// The APP2 "ICC_PROFILE" segments that carry icc, each with its sequence number and the count:
// up to 65,519 bytes of the profile a segment, 255 segments at most. Failed with the reason for
// a profile that does not fit.
TkxResult<QByteArray> ProfileSegments(const QByteArray& icc);

// Puts icc into a whole JPEG file in place of the profile it carries: its segments go after the
// APP0 and APP1 segments at the start (JFIF, then EXIF and XMP, as readers look for them).
// Failed with the reason, and jpeg as it was, when the data is not a JPEG or the profile does
// not fit.
TkxStatus InsertProfile(QByteArray& jpeg, const QByteArray& icc);

// The resolution the JFIF header of a JPEG (its first bytes, at least up to that header) gives;
// Unknown when it gives none (no header, or units 0: only an aspect ratio).
TkxResolution JfifResolution(const std::uint8_t* data, std::size_t size);

} // namespace stampora::jpeg
