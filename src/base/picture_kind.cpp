/*
 * Tells a picture's format from its leading bytes by testing each format's fixed signature in
 * turn, first match winning; a head too short for a test skips it, and nothing matched gives
 * Unknown.
 */
#include "picture_kind.h"

#include <cstring>

namespace stampora {

PictureKind KindOf(const QByteArray& head)
{
    const auto* b = reinterpret_cast<const unsigned char*>(head.constData());
    const qsizetype n = head.size();
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
        return PictureKind::Jpeg;
    if (n >= 8 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0)
        return PictureKind::Png;
    if (n >= 6 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0))
        return PictureKind::Gif;
    if (n >= 14 && b[0] == 'B' && b[1] == 'M')
        return PictureKind::Bmp;
    // "II" stores numbers little-endian, so the 42 or 43 sits in byte 2; "MM" is big-endian,
    // putting it in byte 3.
    if (n >= 4 && ((b[0] == 'I' && b[1] == 'I' && (b[2] == 42 || b[2] == 43) && b[3] == 0) ||
                   (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == 42 || b[3] == 43))))
        return PictureKind::Tiff;
    // Two zero bytes, then type 1 little-endian, then an image count that must not be zero.
    if (n >= 6 && b[0] == 0 && b[1] == 0 && b[2] == 1 && b[3] == 0 && (b[4] | b[5]) != 0)
        return PictureKind::Ico;
    if (n >= 12 && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WEBP", 4) == 0)
        return PictureKind::Webp;
    // ISO base media files: a "ftyp" box first, whose major brand names the kind.
    if (n >= 12 && std::memcmp(b + 4, "ftyp", 4) == 0) {
        const QByteArray brand(reinterpret_cast<const char*>(b + 8), 4);
        // Only the major brand at bytes 8 to 11 is compared; compatible brands later in the box
        // are never read.
        if (brand == "avif" || brand == "avis")
            return PictureKind::Avif;
        for (const char* heif : {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"}) {
            if (brand == heif)
                return PictureKind::Heif;
        }
    }
    return PictureKind::Unknown;
}

} // namespace stampora
