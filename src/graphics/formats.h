// The output formats: one row per format that the program writes, read by the codec (which
// encoder, by which names and extensions), the batch (extension, metadata, colour profile), the
// command (names, option texts), the generation panel (the list and its option widgets) and the
// tests. Adding a format is a row here and its encoder.
//
// The table is fixed at start-up and never changes: any thread may read it.
#pragma once

#include "filter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <span>

class QIODevice;
class TkxBitmap;

enum class TkxOutputFormat { None, Jpeg, Png, Bmp, Gif, Webp, Tiff, Avif };

// Kinds of metadata: what a source has, what a format can hold.
struct TkxMetadataKinds {
    bool Exif = false;
    bool Iptc = false;
    bool Xmp = false;
    bool Comment = false; // a JPEG's comment

    bool Any() const { return Exif || Iptc || Xmp || Comment; }
    // The kinds this has and other has not.
    TkxMetadataKinds Without(const TkxMetadataKinds& other) const
    {
        return {Exif && !other.Exif, Iptc && !other.Iptc, Xmp && !other.Xmp,
                Comment && !other.Comment};
    }
    TkxMetadataKinds& operator|=(const TkxMetadataKinds& other)
    {
        Exif |= other.Exif;
        Iptc |= other.Iptc;
        Xmp |= other.Xmp;
        Comment |= other.Comment;
        return *this;
    }
    friend bool operator==(const TkxMetadataKinds&, const TkxMetadataKinds&) = default;
};

// The encoding choices a format takes, as flags of TkxFormatInfo::Options.
namespace TkxFormatOption {
enum : unsigned {
    Quality = 1,     // a quality of 0 … 100 (TkxSaveParams::Quality)
    Progressive = 2, // a progressive scan order (TkxSaveParams::Progressive)
    Chroma = 4,      // colour at full or halved resolution (TkxSaveParams::Chroma444)
    Lossless = 8,    // lossless instead of the quality (TkxSaveParams::Lossless)
    // A fixed lossless compression (TIFF's LZW): the panel shows the quality it cannot set.
    FixedCompression = 16,
    // Interlacing, offered by the panel; the outputs are written plainly either way.
    Interlace = 32,
};
}

// How the source's metadata gets into an output of the format.
enum class TkxMetadataWriting {
    None,    // the format holds none
    Encoder, // the encoder writes the blocks it is given (TkxSaveParams::ExifTiff …)
    Jpeg,    // the metadata library writes the encoded JPEG anew, with a new EXIF thumbnail
    Rewrite, // the metadata library writes its blocks into the encoded file
};

// Writes a picture in one format, the pixels laid on white already for a format without
// transparency (params.Opaque: the caller vouches that every pixel is opaque). False with the
// reason.
using TkxFormatEncoder = bool (*)(const TkxBitmap& pixels, const TkxSaveParams& params,
                                  QIODevice& device, QString& reason);

struct TkxFormatInfo {
    TkxOutputFormat Id = TkxOutputFormat::None;
    // The command's name for it ("jpeg"); the extensions are names for it too.
    QString Name;
    // Without their dot, lower case; the first is the one outputs get.
    QStringList Extensions;
    // As the generation panel lists it (untranslated; Caption() gives it translated).
    const char* CaptionSource = "";
    unsigned Options = 0; // TkxFormatOption flags
    // What of a source's metadata an output holds, and how it is written.
    TkxMetadataKinds Holds;
    TkxMetadataWriting Writing = TkxMetadataWriting::None;
    // The metadata library writes the file anew without the colour profile the encoder put in:
    // the profile goes in again after it.
    bool ProfileAfterMetadata = false;
    bool HoldsProfile = false;
    // Without transparency the picture is laid on white, as a transparent area looks on paper.
    bool Transparency = true;
    TkxFormatEncoder Encoder = nullptr;

    QString Caption() const;
    // The extension outputs get, with its dot: ".jpg".
    QString Extension() const { return u'.' + Extensions.first(); }
    bool Takes(unsigned option) const { return (Options & option) != 0; }
    // The typed parameters of the choices this format takes: the quality clamped to 0 … 100
    // unless the format takes Lossless and it is asked for; the other choices as given. The
    // choices it does not take stay at their defaults.
    TkxSaveParams Params(int quality, bool progressive, bool chroma444, bool lossless) const;
};

// Every output format, in the order the generation panel lists them.
std::span<const TkxFormatInfo> OutputFormats();
// The row of a format; nullptr for None.
const TkxFormatInfo* FindOutputFormat(TkxOutputFormat format);
// The row a name or an extension (without its dot) stands for, in any case; nullptr for none.
const TkxFormatInfo* FindOutputFormat(const QString& name);
// "jpeg, png, … or avif": the names, joined as a sentence lists them.
QString OutputFormatNames();
// The captions of the formats that take option ("JPEG, WebP and AVIF").
QString OutputFormatCaptions(unsigned option);
