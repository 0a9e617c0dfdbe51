// The encoder of each output format (formats.h), one function a format: the codec's rows
// point at them.
#pragma once

#include "formats.h"

namespace stampora::encoders {

bool Jpeg(const TkxBitmap& pixels, const TkxSaveParams& params, QIODevice& device, QString& reason);
bool Png(const TkxBitmap& pixels, const TkxSaveParams& params, QIODevice& device, QString& reason);
bool Bmp(const TkxBitmap& pixels, const TkxSaveParams& params, QIODevice& device, QString& reason);
bool Gif(const TkxBitmap& pixels, const TkxSaveParams& params, QIODevice& device, QString& reason);
bool Webp(const TkxBitmap& pixels, const TkxSaveParams& params, QIODevice& device, QString& reason);
bool Tiff(const TkxBitmap& pixels, const TkxSaveParams& params, QIODevice& device, QString& reason);
bool Avif(const TkxBitmap& pixels, const TkxSaveParams& params, QIODevice& device, QString& reason);

} // namespace stampora::encoders
