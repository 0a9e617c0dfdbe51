// TkxPictureMetadata: a picture's EXIF, IPTC and XMP metadata, read from a file and written into
// the outputs (JPEG, TIFF and WebP files; blocks for the PNG and AVIF encoders). The adapter over
// Exiv2: no Exiv2 type appears here, every entry point catches the library's exceptions and
// reports failure as a value.
//
// Thread affinity: any thread, one object by one thread at a time. Exiv2 is not re-entrant,
// so every call into it is serialised on one process-wide lock.
#pragma once

#include "status.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// How much of its source's metadata an output keeps: all of it (brought in line with the
// output), only who made the picture and on what terms (creator, copyright, credit, source,
// usage terms, contact: no camera, no place, no comment), or none.
enum class TkxMetadataScope { All, Rights, None };

// What an output keeps of where its picture was taken: all of it; everything but the
// coordinates (EXIF GPS, every XMP property that holds GPS coordinates, IPTC Extension
// locations' GPS fields, a maker note's position); or neither coordinates nor place names
// (IPTC City, Sub-location, Province/State, Country and their XMP twins, the IPTC Extension
// locations whole).
enum class TkxLocationPolicy { Keep, StripGps, StripLocation };

// The colour space of an output's pixels as its metadata states it: sRGB (EXIF ColorSpace 1,
// InteropIndex R98), or another one (ColorSpace Uncalibrated, and no R98 or R03 claim).
enum class TkxOutputColourSpace { Srgb, Other };

class TkxPictureMetadata {
public:
    // One tag as the program shows it: "Date Time Original" = "2002:07:13 15:58:28".
    struct Tag {
        QString Description;
        QString Value;
    };

    // buildCode 255 asks for every block kind (EXIF, IPTC and the JPEG comment); it is kept for
    // the callers' sake and changes nothing.
    explicit TkxPictureMetadata(int buildCode = 255);
    ~TkxPictureMetadata();
    TkxPictureMetadata(const TkxPictureMetadata&) = delete;
    TkxPictureMetadata& operator=(const TkxPictureMetadata&) = delete;

    // Reads the metadata of a picture file, of the kind its first bytes say, whatever its name:
    // JPEG, PNG, TIFF, WebP, GIF and BMP through Exiv2's readers; HEIF and AVIF through their
    // container libraries, whose EXIF and XMP blocks alone go to Exiv2's parsers. Failed with the
    // reason, naming the file (the reader stays empty), when the file cannot be read, is of
    // another kind (a video named like a picture is never read) or holds no metadata structure
    // the library knows. Time and memory are bounded by the file's length, whatever its boxes or
    // segments claim.
    TkxStatus ReadFile(const QString& path);

    bool HasExif() const;
    bool HasIptc() const;
    // An XMP packet, readable or not (one that cannot be read is reported when written).
    bool HasXmp() const;
    // Any of EXIF, IPTC, XMP or a JPEG comment.
    bool HasMetadata() const;
    QString Comment() const;

    // Every EXIF tag of the main picture (IFD0, Exif, GPS and Interoperability groups; not the
    // thumbnail's IFD1 nor maker notes) in file order. A description is the tag name with a
    // blank before each capital that follows a non-capital.
    QList<Tag> ExifTags() const;
    // DateTimeOriginal, else DateTimeDigitized, else DateTime; ZeroDateTime() when none is set
    // or the value cannot be read.
    QDateTime PictureDateTime() const;
    // The value text of the first main-picture tag with this name ("Orientation",
    // "DateTimeOriginal", "GPSLatitude"...), or an empty text. Orientation reads
    // "Clockwise 90°" for EXIF value 8, "CounterClockwise 90°" for 6, "Rotated 180°" for 3.
    QString ExifTagByName(const QString& name) const;
    // The EXIF Orientation of the main picture, 1..8; 1 when absent or invalid (0 counts as 1),
    // and for HEIF and AVIF, whose containers carry the turn themselves.
    int Orientation() const;
    // The main picture's XResolution and YResolution with their ResolutionUnit (2: per inch, 3:
    // per centimetre; absent means per inch); false when either is absent or not positive.
    bool Resolution(double* x, double* y, int* unit) const;

    // The keys of the XMP properties in packet order ("Xmp.dc.creator", "Xmp.exif.GPSLatitude",
    // "Xmp.xmp.Thumbnails[1]/xmpGImg:image"...), and the value text of one; empty when absent.
    QStringList XmpKeys() const;
    QString XmpValue(const QString& key) const;

    // Parses the IPTC block into tags (idempotent); the count is 0 before parsing.
    void ParseIptc();
    int IptcTagCount() const;
    // Index 0 .. IptcTagCount() - 1; an empty tag outside that range.
    Tag IptcTag(int index) const;

    // Sets an existing EXIF text tag (by tag name, e.g. "Software") to the whole new text.
    // Failed, with nothing changed, when the tag is absent or holds no text.
    TkxStatus SetExifText(const QString& name, const QString& text);

    // What an output's metadata says, beside what its source says: the output's pixels and
    // what the user keeps of the source's metadata. EmbedInJpeg, EmbedInPicture and
    // OutputBlocks write the same metadata from the same request, whatever the format.
    struct OutputRequest {
        // The output's pixel size, set in every size tag that describes the pixels (EXIF
        // PixelX/YDimension, XMP tiff:ImageWidth/ImageLength and exif:PixelX/YDimension); 0
        // leaves them as the source says. IFD0 ImageWidth/ImageLength and the strip and tile
        // layout of a TIFF source are never carried over: they describe the source's file.
        int Width = 0;
        int Height = 0;
        // The pixels were turned upright before encoding: Orientation 1 in the EXIF and XMP.
        bool ResetOrientation = true;
        // A JPEG of the output for the EXIF thumbnail of a JPEG output. Written only where the
        // source had an EXIF thumbnail, and never when larger than a tenth of the output.
        QByteArray Thumbnail;
        // The output's pixels are the source's own (nothing drawn, cut, turned or converted):
        // the source's EXIF thumbnail still shows them and is kept as it is, under the same
        // rules as a new one (all metadata kept, at most a tenth of the output).
        bool KeepSourceThumbnail = false;
        TkxMetadataScope Scope = TkxMetadataScope::All;
        TkxLocationPolicy Location = TkxLocationPolicy::Keep;
        TkxOutputColourSpace ColourSpace = TkxOutputColourSpace::Srgb;
    };

    // Whether the source has an EXIF thumbnail (IFD1).
    bool HasExifThumbnail() const;

    // Rewrites the JPEG file at path, whose bytes are jpeg (the encoded output), with this
    // reader's metadata as request says: its EXIF block (without the source's thumbnail, the
    // entries whose type or count other programs cannot read left out), its XMP (brought in line
    // with the EXIF: turn, size, colour space, no thumbnails), its IPTC datasets byte for byte
    // and its comment. Only metadata segments change; the image data stays byte for byte. The
    // file is replaced atomically. Failed with the reason on failure; Done with a warning
    // naming the file when something of the source had to be left out.
    TkxStatus WriteExifJpeg(const QByteArray& jpeg, const QString& path,
                            const OutputRequest& request);
    // The same rewrite in memory: output receives the whole file (nothing on failure); path
    // only names it in the messages. With TkxMetadataScope::None output is jpeg as it is.
    TkxStatus EmbedInJpeg(const QByteArray& jpeg, QByteArray& output, const QString& path,
                          const OutputRequest& request);

    // The same metadata for a WebP or TIFF picture encoded in memory (without a thumbnail):
    // output receives the whole file. Failed when picture is neither.
    TkxStatus EmbedInPicture(const QByteArray& picture, QByteArray& output, const QString& path,
                             const OutputRequest& request);
    // The same metadata as blocks for an encoder that embeds them itself (PNG, AVIF): the EXIF in
    // TIFF structure (little-endian, no "Exif" header) and the XMP packet; either may be empty.
    TkxStatus OutputBlocks(const QString& path, const OutputRequest& request, QByteArray& exifTiff,
                           QByteArray& xmpPacket);

    // Names of the EXIF (IFD0 and Exif groups) and GPS tags the library knows, in table order.
    static QStringList ExifTagNames();
    static QStringList GpsTagNames();

    // The embedded EXIF thumbnail (a complete JPEG file, usually) of a picture held in memory;
    // empty when there is none, the data cannot be read or is of a kind ReadFile does not give
    // Exiv2.
    static QByteArray ExifThumbnail(const QByteArray& fileData);

    // 1899-12-30 00:00, the "no date" value of picture dates.
    static QDateTime ZeroDateTime();

    // "DateTimeOriginal" -> "Date Time Original".
    static QString DescriptionOf(const QString& tagName);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
