// TkxFilter: the image codec interface, and the process-wide default codec.
//
// A fresh codec object is created for every load or save (CreateDefaultFilter); a codec carries
// no state between calls: each answers what became of it (a failure's reason, or a success's
// warning) itself. Codec objects are never shared between threads; different threads may each
// use their own at the same time.
#pragma once

#include "colour_space.h"
#include "status.h"
#include "types.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;
class TkxBitmap;

// How a file is loaded into a bitmap.
struct TkxLoadOptions {
    // Degrees clockwise on screen: quarter turns copy pixels exactly, other angles resample.
    float Rotate = 0;
    // Mirror the picture as stored left to right before turning it: with the quarter turns this
    // reaches all eight orientations a camera or an editor records.
    bool Flip = false;
    // The largest scale at which the picture will be drawn (1: every pixel is needed). Below
    // 1 a format that decodes reduced sizes cheaply (JPEG: 1/2, 1/4, 1/8) may decode at one,
    // as long as the filtered reduction from it cannot be told from the one from the whole
    // picture. The load reports the scale it used.
    double TargetScale = 1;
    // The colour space the pixels are wanted in (colour_space.h).
    TkxColourProfile Colour = TkxColourProfile::Srgb;
};

// What a load reports beside the pixels.
struct TkxLoaded {
    // The size of the result against the stored picture's: 1, or 1/2 … 1/8 when the options
    // allowed a reduced decode.
    double Scale = 1;
    // The ICC profile of the pixels' colour space; empty for sRGB.
    QByteArray Profile;
    // Every pixel is opaque (a JPEG): nobody needs to look at each one to find out.
    bool Opaque = false;
    // The pixels are the file's own, at its size, neither turned, mirrored nor converted: what
    // the file's own EXIF thumbnail shows.
    bool AsStored = false;
};

struct TkxSaveParams;

class TkxFilter {
public:
    virtual ~TkxFilter();

    // File name patterns of the readable formats, separated by ";". The base has none.
    virtual QString GetFileTypes() const;
    // Stored pixel size (before any rotation) without decoding the pixels; failed with the
    // reason when the file cannot be decoded. The base reads no file and fails without one.
    virtual TkxResult<TkxPoint> GetImageSize(const QString& fileName);
    // Decodes the file into bitmap, mirrored and turned and in the colour space options say;
    // *loaded (when given) receives the scale and the pixels' profile. On failure leaves the
    // bitmap untouched. A picture whose own colour space could not be kept, or that decoded
    // only partly (a file cut short), succeeds with a warning that says so.
    virtual TkxStatus LoadFromFile(const QString& fileName, TkxBitmap& bitmap,
                                   const TkxLoadOptions& options, TkxLoaded* loaded = nullptr) = 0;
    // The same, turned by rotate degrees (clockwise on screen) and nothing else.
    TkxStatus LoadFromFile(const QString& fileName, TkxBitmap& bitmap, float rotate)
    {
        return LoadFromFile(fileName, bitmap, TkxLoadOptions{rotate, false, 1});
    }
    // Loads a reduced copy that fits fitWidth x fitHeight (never enlarged); see bitmap.h.
    virtual TkxStatus LoadThumbnailFromFile(const QString& fileName, bool useEmbedded,
                                            float fitWidth, float fitHeight, TkxBitmap& bitmap) = 0;
    // Encodes by the file name's extension. An unknown extension writes nothing and fails.
    virtual TkxStatus SaveToFile(const QString& fileName, const TkxBitmap& bitmap,
                                 const QString& params) = 0;
    // Decodes the stream's bytes from its current position to its end.
    virtual TkxStatus LoadFromStream(QIODevice& stream, TkxBitmap& bitmap) = 0;
    // Encodes at the stream's position: format "jpeg"/"jpg", "png", "bmp", "tif"/"tiff", "gif",
    // "webp" or "avif" (anything else is PNG).
    virtual TkxStatus SaveToStream(QIODevice& stream, const TkxBitmap& bitmap,
                                   const QString& format, const QString& params) = 0;
    // The same with the parameters as values, a colour profile to embed among them (a format
    // that holds none fails when given one).
    virtual TkxStatus SaveToStream(QIODevice& stream, const TkxBitmap& bitmap,
                                   const QString& format, const TkxSaveParams& params) = 0;
};

using TkxFilterFactory = std::unique_ptr<TkxFilter> (*)();

// The codec class used by every TkxBitmap load and save. Set once at start-up, before any
// thread decodes; the default is TkxFilterQt.
void SetDefaultFilterClass(TkxFilterFactory factory);
std::unique_ptr<TkxFilter> CreateDefaultFilter();
// The file dialog filter of every picture the default codec reads: "All Images (*.bmp …)".
QString PictureFileFilter();

// Encodes an AVIF file at quality 0 … 100 with the EXIF block (TIFF structured), the XMP
// packet and the ICC profile, when not empty, inside it: the format keeps its metadata in items
// that only its encoder writes. The file's bytes, or the reason it could not be made.
TkxResult<QByteArray> EncodeAvifFile(const TkxBitmap& bitmap, int quality,
                                     const QByteArray& exifTiff, const QByteArray& xmpPacket,
                                     const QByteArray& icc = {});

// Largest picture any decoder accepts, in pixels (1 gigapixel unless set otherwise): a header
// that claims more is refused before anything is allocated, so that a decompression bomb
// cannot take the program down. Set it only at start-up (the fuzzers lower it).
long long MaxImagePixels();
void SetMaxImagePixels(long long pixels);
// The failure reason for a picture above that limit.
QString TooLargeReason(long long width, long long height);

// A picture's pixel density: what size it prints at. Print shops and layout programs rely on it.
struct TkxResolution {
    enum Unit { Unknown = 0, PerInch = 1, PerCentimetre = 2 };
    Unit Units = Unknown;
    double X = 0;
    double Y = 0;

    bool IsSet() const { return Units != Unknown && X > 0 && Y > 0; }
    // The save parameter that asks for it: "Resolution=300x300" (per inch) or
    // "Resolution=118x118cm"; empty when not set.
    QString ToParam() const;
    friend bool operator==(const TkxResolution&, const TkxResolution&) = default;
};

// What a PNG file carries beside its pixels, each part when not empty, every one before the
// picture data where readers look for it.
struct TkxPngContents {
    TkxResolution Resolution; // pHYs
    QByteArray IccProfile;    // iCCP, compressed
    QByteArray ExifTiff;      // eXIf: the EXIF block in TIFF structure, without "Exif\0\0"
    QByteArray XmpPacket;     // iTXt "XML:com.adobe.xmp", uncompressed as XMP readers expect
    QString Comment;          // "Comment": tEXt, or iTXt when it is not Latin-1
};

// Encodes a PNG file with those contents (the pixels as every PNG save writes them): the file's
// bytes, or the reason it could not be made.
TkxResult<QByteArray> EncodePngFile(const TkxBitmap& bitmap, const TkxPngContents& contents);

// The parameters of a save: what a save parameter string asks for, and what only values carry.
struct TkxSaveParams {
    int Quality = -1; // -1: the format's default
    TkxResolution Resolution;
    bool Progressive = false; // JPEG: "Progressive"
    bool Chroma444 = false;   // JPEG: "Subsampling=444" (no colour detail halved)
    bool Lossless = false;    // WebP: "Lossless"
    // An ICC profile to embed (no text form: only the typed SaveToStream takes one).
    QByteArray Profile;
    // The caller vouches that every pixel is opaque (it laid the picture on white): the encoder
    // skips the pass over every pixel that would find out. No text form either.
    bool Opaque = false;
    // The metadata to write, for the formats whose encoder writes it (PNG: eXIf, iTXt and a
    // comment chunk; AVIF: its items, without a comment); the others ignore it. No text form.
    QByteArray ExifTiff; // the EXIF block in TIFF structure
    QByteArray XmpPacket;
    QString Comment;
};

// Whether the encoders write a density given as a value: one above a million per inch or
// centimetre comes from a damaged header and is refused, as its text form is (ParseSaveParams).
// A density that is not set passes.
TkxStatus CheckResolution(const TkxResolution& resolution);

// Parses a save parameter string such as "Quality=85 Resolution=300x300 foo=1": tokens are
// separated by blanks, each split at its first "="; keys in any case, the last of a key wins,
// unknown keys are ignored. Failed with the reason when a value cannot be read.
TkxResult<TkxSaveParams> ParseSaveParams(const QString& params);

// The pixel density a picture file records for itself (JPEG: its JFIF header; PNG: pHYs; BMP:
// its header), without decoding it; Unknown when it records none or cannot be read.
TkxResolution ReadPictureResolution(const QString& fileName);
