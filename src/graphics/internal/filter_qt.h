// TkxFilterQt: the image codec of Stampora.
//
// JPEG, the format of nearly every picture users process, is decoded and encoded with
// libjpeg-turbo straight into and out of the bitmap's buffer; every other format goes through
// Qt's image reader and writer, GIF writing through giflib. Embedded colour profiles are
// applied on decoding (Little CMS where Qt cannot), so a decoded bitmap is sRGB unless the
// load asks for another space (colour_space.h), and a profile given to a save is embedded
// (profile_embed.cpp). The decoder never turns a picture by its EXIF orientation: the caller
// passes the angle and the flip.
//
// Thread affinity: any thread; one object by one thread at a time.
#pragma once

#include "filter.h"

class TkxFilterQt : public TkxFilter {
public:
    QString GetFileTypes() const override;
    TkxResult<TkxPoint> GetImageSize(const QString& fileName) override;
    using TkxFilter::LoadFromFile;
    TkxStatus LoadFromFile(const QString& fileName, TkxBitmap& bitmap,
                           const TkxLoadOptions& options, TkxLoaded* loaded = nullptr) override;
    TkxStatus LoadThumbnailFromFile(const QString& fileName, bool useEmbedded, float fitWidth,
                                    float fitHeight, TkxBitmap& bitmap) override;
    TkxStatus SaveToFile(const QString& fileName, const TkxBitmap& bitmap,
                         const QString& params) override;
    TkxStatus LoadFromStream(QIODevice& stream, TkxBitmap& bitmap) override;
    TkxStatus SaveToStream(QIODevice& stream, const TkxBitmap& bitmap, const QString& format,
                           const QString& params) override;
    TkxStatus SaveToStream(QIODevice& stream, const TkxBitmap& bitmap, const QString& format,
                           const TkxSaveParams& params) override;
};
