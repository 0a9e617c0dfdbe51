// The generation options: where a batch's outputs go, how they are named, their format and
// quality, their colours and what they keep of their sources' metadata (the generation panel and
// the command's options; not part of a look file), and what the chosen format makes of them.
//
// Thread affinity: none; plain values and functions free of state.
#pragma once

#include "colour_space.h"
#include "filter.h"
#include "formats.h"
#include "picture_metadata.h"

#include <QString>

enum class TkxNaming { OriginalName, ImageIndex, Date, Template };
// What happens when an output's name is taken: the next free "-1", "-2"... name (never
// replacing anything), the picture left out, or the file replaced (atomically, and never a
// source picture of the run). With skip and overwrite a picture's name does not depend on what
// is on disk (only the run's own collisions count on), so that a run made again, or one share
// of a list made again, meets its own outputs under the same names; a name that another run or
// program takes while the picture renders is then skipped or replaced, never counted on.
enum class TkxIfExists { Rename, Skip, Overwrite };

struct TkxBatchOptions {
    // "Beside the originals": every output goes into its own source's folder. Otherwise "Into
    // this folder:": every output goes into DestFolder (created with its parents when missing).
    bool SameFolder = false;
    QString DestFolder;
    // Used exactly as typed.
    QString Prefix;
    QString Suffix;
    TkxNaming Naming = TkxNaming::OriginalName;
    // A QLocale date-time pattern, for TkxNaming::Date.
    QString DateFormat = QStringLiteral("yyyy-MM-dd hh-mm-ss");
    // For TkxNaming::Template (name_template.h).
    QString NameTemplate;
    TkxIfExists IfExists = TkxIfExists::Rename;
    // None stands for a format list with nothing selected.
    TkxOutputFormat Format = TkxOutputFormat::Jpeg;
    int Quality = 80;         // JPEG, WebP (lossy) and AVIF, 0 … 100
    bool Progressive = false; // JPEG
    bool Chroma444 = false;   // JPEG: colour at full resolution
    bool Lossless = false;    // WebP
    // "Metadata": what the outputs keep of their sources' EXIF, IPTC, XMP and comment: all of
    // it, the rights alone (creator, copyright, credit, usage terms, contact), or nothing.
    TkxMetadataScope Metadata = TkxMetadataScope::All;
    // "Location": what the metadata kept says of where the picture was taken: everything, no
    // coordinates (GPS), or neither coordinates nor place names. Credits, captions and the
    // camera stay either way.
    TkxLocationPolicy Location = TkxLocationPolicy::Keep;
    // The memory the pictures being rendered may take together, in bytes; 0 takes
    // DefaultMemoryBudget() when the run starts.
    qint64 MemoryLimit = 0;
    // The outputs' colour space (colour_space.h): sRGB, Display P3 or each source's own.
    TkxColourProfile ColourProfile = TkxColourProfile::Srgb;
    // An sRGB output carries the compact sRGB profile too (the others always carry theirs).
    bool EmbedProfile = false;
};

// Why the options cannot be used, word for word as the panel says it; empty when they can.
QString ValidateBatchOptions(const TkxBatchOptions& options);

// The extension outputs of the format get, with its dot (TkxFormatInfo::Extension); empty for
// None.
QString OutputExtension(TkxOutputFormat format);

// The codec's save parameters the options ask for, as the format takes them
// (TkxFormatInfo::Params): quality, progressive, chroma, lossless.
TkxSaveParams OutputSaveParams(const TkxBatchOptions& options);

// What of a source's metadata an output of the format holds (TkxFormatInfo::Holds).
TkxMetadataKinds OutputMetadataKinds(TkxOutputFormat format);
// Whether the format carries any of the source's metadata.
bool OutputKeepsMetadata(TkxOutputFormat format);
// Whether the format holds a colour profile (TkxFormatInfo::HoldsProfile).
bool OutputHoldsProfile(TkxOutputFormat format);
// The ICC profile an output carries, for pixels whose profile is pixelsProfile (empty: sRGB):
// theirs, or for sRGB the compact sRGB profile when the options ask for a profile (Display P3
// and Keep always do, EmbedProfile for sRGB); empty for none.
QByteArray OutputProfile(const TkxBatchOptions& options, const QByteArray& pixelsProfile);
