// Batch generation: a processed copy of every picture of a list, written under a name made from
// the generation options, never over a file that exists, with the source's EXIF, IPTC and XMP
// carried into the outputs as far as their format holds them (and what it cannot hold said).
//
// The window's generation panel and the stampora-batch command drive the same class, the same
// way: Run renders the pictures on worker threads (each from its file, with clones of the look's
// items of its own) and writes them. The command gives file names (each picture as its file's
// orientation says); the window gives its entries' files with the turn, flip and crop the user
// gave them, and runs the generator on a thread of its own (TkxGenerationTask), so that both
// write the same files for the same pictures.
//
// Output names never depend on timing: a name is claimed when its picture is dispatched, in
// input order, and a picture that fails keeps its claim until the whole run has ended. A run
// with several workers therefore writes the same files under the same names as a run with one.
// Nothing is created on disk before a picture is complete: its file is written unnamed and
// linked to its name at the end (PublishFile), so that a name only ever appears with all of its
// content, whatever happens to the process, and never replaces a file.
//
// Thread affinity: a TkxBatchGenerator belongs to the thread that calls Run (OnProgress is
// called there); Cancel may be called from any thread. The naming functions are free of state
// and may be called from any thread.
#pragma once

#include "img_data.h"
#include "kx_bitmap.h"
#include "kx_formats.h"
#include "render_job.h"
#include "watermark_item.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

// ---- Options (the generation panel; not part of a look file) ---------------------------------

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
    int Quality = 80; // JPEG, WebP (lossy) and AVIF, 0 … 100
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
    // The outputs' colour space (kx_colour_space.h): sRGB, Display P3 or each source's own.
    TkxColourProfile ColourProfile = TkxColourProfile::Srgb;
    // An sRGB output carries the compact sRGB profile too (the others always carry theirs).
    bool EmbedProfile = false;
};

// ---- Memory ----------------------------------------------------------------------------------

// The memory a run may give its pictures when nobody says: three quarters of what the machine
// (or the control group the program runs in) has available when it is asked, and never less
// than 256 MB.
qint64 DefaultMemoryBudget();

// About what rendering one picture of the stored size takes at its peak, in bytes: the decoded
// picture, the Resize style's result when it makes a new one, two working copies of the
// picture for each style that draws around it (Bevel, Shadow, Glow, Reflection), and the
// encoded file.
qint64 EstimateRenderBytes(TkxPoint stored, const TkxItemList& styles);

// ---- Naming (shared, any thread) -------------------------------------------------------------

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
// The kinds the metadata reader has.
TkxMetadataKinds MetadataKindsOf(const TimgData& metadata);

// A folder name as outputs are joined to it: with a trailing "/" (an empty name stays empty).
QString WithTrailingSlash(const QString& folder);

// The folder a source's output goes into, with its trailing "/": DestFolder, or with SameFolder
// the source's own folder.
QString OutputFolder(const TkxBatchOptions& options, const QString& sourceFile);

// The base of an output name. Original Name: the file name without its folder and without
// everything from its last "." (a name without a "." stays whole). Image Index: index in
// decimal. Date: modified (the file's last modification) in the pattern, with every double
// quote, apostrophe, comma, "/" and "\" turned into "-".
QString OutputBaseName(TkxNaming naming, const QString& sourceFile, int index,
                       const QString& dateFormat, const QDateTime& modified);

// An output's name in its parts. A name longer than the file system takes (255 bytes), as its
// first choice or as a numbered alternative, gives way in its base alone: prefix, suffix, counter
// and extension stay whole, and a short hash of the whole base ("~" and 8 hex digits) goes where
// the base was cut, so that bases cut to the same bytes keep names of their own, the same in
// every run. Only when prefix and suffix leave no room for that do they give way too (the
// prefix's end first). Lengths are counted in the bytes the names are written with (file_system.h)
// and cuts fall between characters.
struct TkxOutputName {
    QString Folder; // with its trailing "/"; "" for none
    QString Prefix;
    QString Base;
    QString Suffix;
    QString Extension; // with its "."; "" for none

    // The name (n = 0) or its n-th alternative: "-n" before the extension ("a.jpg", 2 ->
    // "a-2.jpg"), fitted into the file system's limit.
    QString Path(int n = 0) const;
    // A name given whole: everything of its file name before the last "." is the base.
    static TkxOutputName FromPath(const QString& path);
};

// The output name of a source: folder (with subFolder under it), prefix, base, suffix and
// extension (the date is read from the source file, and what a template asks for from the
// picture).
TkxOutputName OutputName(const TkxBatchOptions& options, const QString& sourceFile, int index,
                         const QString& subFolder = {});

// The first choice of output name: OutputName(...).Path().
QString FirstOutputName(const TkxBatchOptions& options, const QString& sourceFile, int index,
                        const QString& subFolder = {});

// The n-th alternative to a name given whole (n >= 1): TkxOutputName::FromPath(firstName).Path(n).
QString NumberedOutputName(const QString& firstName, int n);

// The names a run has given out. A name is free when nothing in its folder has it (a file, a
// folder, a link, even one that points nowhere) and the run has not given it out before; a
// name given out stays given until the run ends, whether its picture is written or not.
// Thread-safe.
class TkxOutputNames {
public:
    // The first free one of the name and its "-1", "-2"... alternatives, now given out; an
    // empty text with the reason in *error when there is none.
    QString Claim(const TkxOutputName& name, QString* error);
    QString Claim(const QString& firstName, QString* error)
    {
        return Claim(TkxOutputName::FromPath(firstName), error);
    }
    // The first of the name and its alternatives that the run has not given out, now given
    // out, without looking at the disk: the names another share of the same list (--shard)
    // takes, so that this share names its own pictures as one run of the whole list would.
    QString ClaimUnseen(const TkxOutputName& name);

private:
    std::mutex FLock;
    std::set<QString> FClaimed;
};

// How publishing a file went.
enum class TkxPublishResult {
    Written,   // the file holds the bytes under its name
    NameTaken, // something has the name (another program took it): nothing was written
    Failed,    // nothing was written; *error says why
};

// Writes bytes as the file path, replacing what has the name: the bytes go into a temporary file
// in the folder that is renamed over the name once complete, so that the name always holds
// either the old file or the whole new one. The temporary is unnamed while it is written where
// the file system can, and carries a name of ours only for the moment of the rename (or the
// whole time, where the file system has no unnamed files): a run killed in that moment leaves
// it, and the next run into the folder removes it (RemoveStaleTemporaries). Never used for a
// name that a source of the run has.
TkxPublishResult ReplaceFile(const QString& path, const QByteArray& bytes, QString* error);

// Writes bytes as the file path without ever replacing anything. The bytes go into an unnamed
// file in the folder, linked to its name only once complete (a temporary file of ours, where the
// file system has no unnamed files), so that the name never appears with partial content, even
// when the process is killed.
TkxPublishResult PublishFile(const QString& path, const QByteArray& bytes, QString* error);

// Removes from a folder the temporary files that ReplaceFile and PublishFile left behind when
// their process was killed: hidden files of a name only they make (".stampora-" and 12 letters
// and digits, ".part"). A temporary is held by a lock for as long as its writer has it open, on
// this machine or another one sharing the folder, and only one whose lock can be taken (and that
// is still the file of that name) is removed; nothing else is touched. Where the file system
// has no locks nothing is removed. Any thread.
void RemoveStaleTemporaries(const QString& folder);

// ---- Saving (shared) ---------------------------------------------------------------------------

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
// (TimgData::OutputRequest), its EXIF with "Software" rewritten (where present), Orientation 1,
// the pixel size of the output and its colour space (sRGB, or another one), a new thumbnail of
// the output (JPEG only, where the source had one), without the entries other programs cannot
// read; its XMP brought in line; its IPTC datasets byte for byte and its comment. Each format
// takes what it can hold of it (PNG: eXIf, XMP and comment chunks; WebP and TIFF: their own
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
TkxEncodedPicture EncodeBatchPicture(TkxBitmap& picture, TkxWatermarkItem& entry,
                                     const QString& name, const TkxBatchOptions& options,
                                     const QByteArray& pixelsProfile = {},
                                     TkxRenderFacts facts = {});

// The EXIF thumbnail of an output: the picture fitted into 160 × 120 (never enlarged), as a JPEG
// at quality 75.
QByteArray MakeExifThumbnail(const TkxBitmap& picture);

// ---- Runs
// ----------------------------------------------------------------------------------------

// What became of one picture.
struct TkxBatchResult {
    enum class Status {
        Written,      // the output holds the picture (Message: a warning, e.g. a damaged source)
        MetadataLost, // written, but its metadata could not be copied (Message says why)
        Failed,       // not written: unreadable, a render or save that failed (Message says why)
        Cancelled,    // not written: the run was cancelled first
        Skipped,      // not written: its name was taken and the run skips those (Output: it)
    };
    int Index = 0;  // position in the input list
    QString Source; // the source file, as given
    QString Output; // the file written; empty when nothing was written
    Status Result = Status::Cancelled;
    QString Message;
    // The output replaces a file that had its name (TkxIfExists::Overwrite).
    bool Replaces = false;
    // The output has a numbered alternative of its name ("a-1.jpg"): the name itself was taken,
    // on disk or by an earlier picture of the run.
    bool Renamed = false;
    // Of a written picture: its size, the bytes of its file, and the time from the start of its
    // render to its file's publication.
    int Width = 0;
    int Height = 0;
    qint64 Bytes = 0;
    qint64 Milliseconds = 0;
    // Of a written picture: the metadata of its source that its format could not hold.
    TkxMetadataKinds NotHeld;
};

struct TkxBatchRun {
    // Why the run could not start (invalid options, a destination that cannot be created);
    // nothing was written then and Results is empty.
    QString Error;
    std::vector<TkxBatchResult> Results; // one per input, in input order
    int Written = 0;                     // Written
    int MetadataLost = 0;                // MetadataLost
    int Failed = 0;                      // Failed
    int Cancelled = 0;                   // Cancelled
    int Skipped = 0;                     // Skipped
    // What the run says once for all its pictures, after them: what the format could not hold of
    // the metadata the sources had ("PNG cannot hold IPTC…"). Empty when nothing was left out.
    QStringList Notes;

    // Every picture written as asked (or skipped because it was already there, when asked).
    bool Complete() const
    {
        return Error.isEmpty() && Written + Skipped == int(Results.size());
    }
    // "12 written, 1 without metadata, 2 failed" (the parts that are not 0; always "written").
    QString Summary() const;
};

// What a render hands back for one picture.
struct TkxBatchRender {
    TkxRenderOutput::Status Result = TkxRenderOutput::Status::Failed;
    QString Error;   // why it failed
    QString Warning; // finished from a damaged but decodable file, or an item's warning
    std::unique_ptr<TkxBitmap> Picture;
    QByteArray Profile; // the picture's colour profile; empty for sRGB
    TkxRenderFacts Facts;
};

// One picture of a run: its file, and what the window's user gave it. Without Adjusted the
// picture comes out as its file's orientation says, uncropped (the command).
struct TkxBatchPicture {
    QString FileName;
    // Its position in the whole list, for index names and {n} (-1: its place in the list
    // given to Run). A share of a list (--shard) keeps the positions of the whole.
    int Position = -1;
    // The folder under the destination its output goes into ("" for the destination itself;
    // "trip/day 1" for a picture found there under a folder given with --recursive).
    QString SubFolder;
    bool Adjusted = false;
    int Angle = 0;
    bool Flip = false;
    bool CropEnabled = false;
    TkxRect CropRect;

    // An entry's file with its turn, flip and crop.
    static TkxBatchPicture From(const TkxPictureInfo& entry);
};

class TkxBatchGenerator {
public:
    explicit TkxBatchGenerator(TkxBatchOptions options);

    const TkxBatchOptions& Options() const { return FOptions; }

    // Renders the pictures on `jobs` worker threads (at least 1, at most one per picture), each
    // from its file with clones of every active style and watermark. The items are cloned here,
    // on the calling thread, which waits for the run (calling OnProgress as pictures end).
    TkxBatchRun Run(const std::vector<TkxBatchPicture>& pictures, const TkxItemList& styles,
                    const TkxItemList& watermarks, int jobs);
    // The files as they are (the command).
    TkxBatchRun Run(const QStringList& files, const TkxItemList& styles,
                    const TkxItemList& watermarks, int jobs);

    // Called on the thread that called Run after each picture, in the order they end: the
    // result, how many have ended and how many there are.
    std::function<void(const TkxBatchResult& result, int done, int total)> OnProgress;

    // Takes only the share-th of shares shares of the list (0-based): the pictures whose
    // position modulo shares is share. The others' names are still given out in order, so that
    // the shares together write what one run of the whole list writes.
    void SetShare(int share, int shares)
    {
        FShareIndex = share;
        FShareCount = std::max(1, shares);
    }

    // What a run would do, and nothing of it: each picture of the share with the output name it
    // would get (collisions and the if-exists policy applied, against the disk as it is now) and
    // Written, Skipped or Failed (a name that cannot be used). Empty for invalid options.
    // Creates nothing. step, when given, is called before each picture with how many were
    // planned and how many there are; after Cancel the plan stops before the next picture
    // (what it returns then is incomplete).
    std::vector<TkxBatchResult> Plan(const std::vector<TkxBatchPicture>& pictures,
                                     const std::function<void(int done, int total)>& step = {});

    // Asks the run to stop: pictures not yet started are left out, a render in progress is
    // stopped at its next checkpoint. Any thread.
    void Cancel() { FCancel.store(true); }
    bool CancelRequested() const { return FCancel.load(); }

private:
    QString Prepare();
    // Claims the output name of a picture (in input order) as the if-exists policy says and
    // fills the result's Output; false when the picture is not to be rendered (skipped, or a
    // name that cannot be used), with the result filled in.
    bool Reserve(TkxBatchResult& result, const TkxBatchPicture& picture);
    // The position that names a picture: its own, or its place in the list.
    static int PositionOf(const TkxBatchPicture& picture, const TkxBatchResult& result);
    bool InShare(const TkxBatchPicture& picture, const TkxBatchResult& result) const;
    // Removes folder's empty folders, and folder and its parents up to upTo when empty.
    static void RemoveEmptyFolders(const QString& folder, const QString& upTo);
    // Records the files of the sources, which an overwriting run never replaces.
    void NoteSources(const std::vector<TkxBatchPicture>& pictures);
    // Why what has the output's name may not be replaced (a source of the run, or not a regular
    // file nor a link); empty when it may.
    QString ReplaceRefusal(const struct stat& info) const;
    // Removes the temporaries a killed run left in an output's folder, once per folder and run.
    void SweepFolderOf(const QString& output);
    // Saves a render and fills in the result.
    void Finish(TkxBatchResult& result, const TkxBatchPicture& source, TkxWatermarkItem& entry,
                TkxBatchRender render);
    TkxBatchRun Conclude(std::vector<TkxBatchResult> results);

    TkxBatchOptions FOptions;
    TkxOutputNames FNames;
    std::atomic<bool> FCancel{false};
    std::set<std::pair<dev_t, ino_t>> FSources;
    int FShareIndex = 0;
    int FShareCount = 1;
    QString FCreatedFrom; // the first folder of the destination this run created
    std::mutex FSweptLock;
    std::set<QString> FSwept; // the folders this run has swept

    // The memory budget of the running pictures (FMemoryLimit: the whole of it).
    // A picture waits for the memory it needs unless no other is rendering.
    bool AcquireMemory(qint64 bytes);
    void ReleaseMemory(qint64 bytes);
    std::mutex FMemoryLock;
    std::condition_variable FMemoryFreed;
    qint64 FMemoryLimit = 0;
    qint64 FMemoryInUse = 0;
};

// The renderer of the command: RenderPicture, reloading the entry's file into the colour space
// given, with fresh clones of the given items for this picture alone (so that nothing one
// render learns reaches another). Any thread, but one thread at a time per item list: each
// worker has lists of its own.
TkxBatchRender RenderWithClones(TkxWatermarkItem& entry, const TkxItemList& styles,
                                const TkxItemList& watermarks, const std::atomic<bool>& stop,
                                TkxColourProfile colour = TkxColourProfile::Srgb);
