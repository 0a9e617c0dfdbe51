// Encoding one finished picture of a batch as its output file: the format, quality and colour
// profile the options ask for, and what the format holds of the source's metadata.
//
// Thread affinity: any thread; the entry's metadata reader is changed, and the caller owns it
// for that thread.
#pragma once

#include "batch_options.h"
#include "bitmap.h"
#include "formats.h"
#include "picture_entry.h"
#include "picture_metadata.h"

#include <QByteArray>
#include <QString>

// The kinds the metadata reader has.
TkxMetadataKinds MetadataKindsOf(const TkxPictureMetadata& metadata);

// How saving one picture went.
struct TkxSaveOutcome {
    enum class Status { Written, MetadataLost, Failed };
    Status Result = Status::Failed;
    // The file and the reason. Written: a warning when part of the source's metadata had to be
    // left out (EXIF entries other programs cannot read), empty when everything came over.
    QString Message;
};

// What a render knows of its finished picture that spares the encoder work
// (TkxRenderOutput::Opaque and AsStored).
struct TkxRenderFacts {
    bool Opaque = false;   // every pixel opaque: no need to look, nor to lay it on white
    bool AsStored = false; // the source's own pixels: its own EXIF thumbnail still shows them
};

// A finished picture encoded as its output file, in the options' format and quality, its
// pixels in the space of pixelsProfile (empty: sRGB) with the profile OutputProfile gives. In the
// formats that hold metadata, when the source has some: what the options keep of it
// (TkxPictureMetadata::OutputRequest), its EXIF with "Software" rewritten (where present),
// Orientation 1, the pixel size of the output and its colour space (sRGB, or another one), a new
// thumbnail of the output (JPEG only, where the source had one), without the entries other programs
// cannot read; its XMP brought in line; its IPTC datasets byte for byte and its comment. Each
// format takes what it can hold of it (PNG: eXIf, XMP and comment chunks; WebP and TIFF: their own
// metadata blocks; AVIF: the encoder's items). Metadata that cannot be written leaves the pixels
// (MetadataLost, with the reason). name is the output's, for messages. The entry's reader is
// changed ("Software"): the caller owns it for this thread. For JPEG and BMP, which have no
// transparency, the picture is laid on white in place first (a copy would double its memory).
struct TkxEncodedPicture {
    TkxSaveOutcome Outcome;
    QByteArray Bytes; // the whole file; empty when the outcome is Failed
    // What the source has, metadata being asked for, that the format cannot hold: left out,
    // which the run says once for all its pictures (TkxBatchRun::Notes).
    TkxMetadataKinds NotHeld;
};
TkxEncodedPicture EncodeBatchPicture(TkxBitmap& picture, TkxPictureEntry& entry,
                                     const QString& name, const TkxBatchOptions& options,
                                     const QByteArray& pixelsProfile = {},
                                     TkxRenderFacts facts = {});

// The EXIF thumbnail of an output: the picture fitted into 160 × 120 (never enlarged), as a JPEG
// at quality 75.
QByteArray MakeExifThumbnail(const TkxBitmap& picture);
