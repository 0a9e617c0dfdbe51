// The picture entry: one per source file in the picture list, holding what is particular to
// that picture: its file, size, rotation, crop, date and metadata.
//
// TkxPictureInfo is the plain-value part that a render job copies and that styles and
// watermarks read (file name, date, size and tag lines for the text macros); TkxPictureEntry
// adds the metadata reader, which only the main thread uses.
//
// Thread affinity: main thread; a TkxPictureInfo copy may go to any thread.
#pragma once

#include "filter.h"
#include "picture_metadata.h"
#include "types.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

struct TkxPictureInfo {
    QString FileName; // full path, as it was added
    // The folder it was found in under a folder added with its subfolders, relative to that
    // folder: where its output goes under the destination ("" for the destination itself).
    QString SubFolder;
    TkxPoint ImageSize; // stored size (before rotation) as the codec reports it; (0, 0)
                        // when the file cannot be decoded
    int Angle = 0;      // degrees clockwise: 0, 90, 180 or 270
    bool Flip = false;  // mirrored left to right as stored, before the turn
    bool CropEnabled = false;
    TkxRect CropRect;     // in pixels of the rotated, uncropped picture; zero width: not set
    QDateTime FileDate;   // the EXIF date, else the file's modification time
    QStringList TagLines; // "Description=value", one per EXIF or IPTC tag
    // The pixel density the file records (its own header's, else its EXIF's); outputs keep it.
    TkxResolution Resolution;
};

class TkxPictureEntry : public TkxPictureInfo {
public:
    // Builds the entry for a file: its size from the codec (without decoding the pixels), its
    // date, tag lines and rotation from its metadata. A file without readable metadata still
    // makes a valid entry (no tag lines, Angle 0, the file's date).
    explicit TkxPictureEntry(const QString& fileName);
    ~TkxPictureEntry();
    TkxPictureEntry(const TkxPictureEntry&) = delete;
    TkxPictureEntry& operator=(const TkxPictureEntry&) = delete;

    // The metadata reader, kept for the entry's life (information dialog, EXIF copy on output).
    TkxPictureMetadata& ExifData() { return *FExifData; }
    const TkxPictureMetadata& ExifData() const { return *FExifData; }
    // Whether the reader found an EXIF block: the row shows its "Info" button then.
    bool HasInfo() const { return FHasInfo; }
    // Why the codec cannot read the file, in its words and naming the file (as a batch run
    // reports it); empty when the file's header gave a size.
    const QString& ReadError() const { return FReadError; }

    // The angle for an EXIF orientation text: "Clockwise 90°" 270, "CounterClockwise 90°" 90,
    // "Rotated 180°" 180, anything else 0.
    static int AngleForOrientation(const QString& orientationText);
    // What shows a picture of EXIF orientation 1 … 8 upright and unmirrored: a flip of the
    // picture as stored, then a clockwise turn. Anything else counts as 1.
    struct Orientation {
        int Angle = 0;
        bool Flip = false;
    };
    static Orientation ForExifOrientation(int orientation);

private:
    std::unique_ptr<TkxPictureMetadata> FExifData;
    bool FHasInfo = false;
    QString FReadError;
};
