// GIF encoding with giflib and our own colour quantizer. Internal to the codec. Any thread.
#pragma once

#include <QString>

class QIODevice;
class TkxBitmap;

namespace stampora::gif {

// Writes bitmap as a single-frame GIF89a at the device's position. Pixels with alpha below 128
// become the transparent index; the others are unpremultiplied and reduced to at most 256
// colours (255 with transparency): exactly when the picture has that few, otherwise by a
// median-cut quantizer. Pictures wider or higher than 65535 pixels cannot be written.
bool Encode(const TkxBitmap& bitmap, QIODevice& device, QString& error);

} // namespace stampora::gif
