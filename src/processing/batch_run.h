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
// called there); Cancel may be called from any thread.
#pragma once

#include "batch_encode.h"
#include "batch_naming.h"
#include "batch_options.h"
#include "bitmap.h"
#include "picture_entry.h"
#include "render_job.h"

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
    bool Complete() const { return Error.isEmpty() && Written + Skipped == int(Results.size()); }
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
    // Renders a picture whose name is claimed, once the memory it needs is free, and saves it.
    void RenderReserved(TkxBatchResult& result, const TkxBatchPicture& picture,
                        const TkxItemList& styles, const TkxItemList& watermarks);
    // Saves a render and fills in the result.
    void Finish(TkxBatchResult& result, const TkxBatchPicture& source, TkxPictureEntry& entry,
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
TkxBatchRender RenderWithClones(TkxPictureEntry& entry, const TkxItemList& styles,
                                const TkxItemList& watermarks, const std::atomic<bool>& stop,
                                TkxColourProfile colour = TkxColourProfile::Srgb);
