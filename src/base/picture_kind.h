// The kind of a picture file, told from its first bytes, never from its name: a phone's HEIC
// saved as .jpg is still a HEIC, and a video named like a picture is no picture. The codec and
// the metadata reader decide with the same table, so that neither hands a file to a reader the
// other would not.
//
// Thread affinity: none; no state.
#pragma once

#include <QByteArray>

namespace stampora {

// Formats recognised from their first bytes.
enum class PictureKind { Unknown, Jpeg, Png, Gif, Bmp, Tiff, Ico, Webp, Heif, Avif };

// The kind of the picture whose first bytes are head (16 are enough).
PictureKind KindOf(const QByteArray& head);

} // namespace stampora
