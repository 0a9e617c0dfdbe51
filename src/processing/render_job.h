// The render job: one picture entry turned into a finished bitmap. The file is loaded (when the
// caller asks for a reload) turned by the entry's angle, cropped, run through the active styles
// in chain order with the Background (the underlay) drawn underneath last, and the active
// watermarks are drawn in list order.
//
// Colour: the picture is loaded into the colour space the input asks for (colour_space.h),
// which is then the render's working space: the items' own sRGB colours are taken into it
// before they draw (TkxLookItem::ToWorkingSpace), and the output names its profile. The
// window's preview renders in sRGB, the space the screen is taken to be in; only generated files
// are in Display P3 or in their source's own space.
//
// RenderPicture does the work on the calling thread (the batch generator's workers call it);
// TkxPreviewJob runs it on a worker thread of its own for the window's preview. The input holds
// copies of everything the work reads (the entry's values, clones of the items, the shared and
// never-changed source picture), so the main thread may change the real items and entry meanwhile:
// TkxProcessor then lets such a render go and throws its result away.
#pragma once

#include "bitmap.h"
#include "look_item.h"
#include "picture_entry.h"
#include "worker_thread.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

struct TkxRenderInput {
    TkxPictureInfo Entry;
    // Load the file (turned by Entry.Angle) instead of using Source.
    bool ReloadSource = true;
    // Hand a reloaded picture back in NewSource (the window keeps it for the next render);
    // otherwise it becomes the work bitmap without a copy.
    bool KeepSource = true;
    std::shared_ptr<const TkxBitmap> Source;
    TkxItemList Styles;
    TkxItemList Watermarks;
    // The space a reloaded picture is decoded into and drawn in; a Source given is sRGB.
    TkxColourProfile Colour = TkxColourProfile::Srgb;
};

struct TkxRenderOutput {
    enum class Status { Finished, Stopped, Failed };
    Status Result = Status::Stopped;
    // Why it failed (the file, the item and the reason); a warning when it finished from a
    // damaged but decodable file.
    QString Error;
    QString Warning;
    // The picture as loaded, turned and uncropped, when it was reloaded.
    std::shared_ptr<const TkxBitmap> NewSource;
    // The finished picture.
    std::unique_ptr<TkxBitmap> Work;
    // The scale the file was decoded at: below 1 when a render that keeps no source and whose
    // first style shrinks the picture a lot could read a JPEG reduced (filter.h).
    double LoadScale = 1;
    // Set when the entry's crop was on without a rectangle: the whole picture.
    bool CropInitialised = false;
    TkxRect CropRect;
    // The ICC profile of the finished picture's colour space; empty for sRGB.
    QByteArray Profile;
    // Of the finished picture, what spares the encoder work: every pixel opaque (a JPEG that
    // no style touched; watermarks drawn over opaque pixels leave them opaque), and the file's
    // own pixels untouched (nothing drawn, cut, turned or converted), which its own EXIF
    // thumbnail still shows.
    bool Opaque = false;
    bool AsStored = false;
};

// Renders on the calling thread. With KeepSource off, the file may be decoded reduced when the
// first style shrinks the picture (see TkxLookItem::FirstDrawScale); the result cannot be
// told from the full decode's. stop is checked after loading, after cropping and after
// every item; a stop ends with Status::Stopped. A picture that cannot be decoded, or an item
// that fails, ends with Status::Failed and the reason: nothing is rendered from another
// picture, and no picture goes out without the items that failed to draw on it.
TkxRenderOutput RenderPicture(TkxRenderInput& input, const std::atomic<bool>& stop);

// A render job on a worker thread (idle priority, 4 MiB stack), for the window's preview.
//
// Thread affinity: the object belongs to the main thread (create, Begin, Stop, destroy there);
// the work runs on its own thread (TkxWorkerThread). When the work has ended and its thread is
// gone, WorkEnded is emitted on the main thread: the receiver reads Output() and calls
// SetDone(). The work never waits for the main thread, so destroying a job (which waits for its
// thread) cannot deadlock; a job asked to stop ends at its next checkpoint, and WorkEnded still
// follows.
class TkxPreviewJob : public QObject {
    Q_OBJECT
public:
    TkxPreviewJob(TkxPictureEntry* entry, TkxRenderInput input, QObject* parent = nullptr);
    // Starts the work.
    void Begin();
    // Asks the work to stop and waits for the thread to end.
    ~TkxPreviewJob() override;

    TkxPictureEntry* Entry() const { return FEntry; }
    bool Started() const { return FStarted.load(); }
    // Set on the main thread once the end of the work has been handled there.
    bool Done() const { return FDone; }
    void SetDone() { FDone = true; }
    // WorkEnded has been emitted: the thread is gone.
    bool Ended() const { return FEnded; }

    // The stop request, checked at the work's checkpoints.
    void Stop() { FWorker.RequestStop(); }
    bool StopRequested() const { return FWorker.StopRequested(); }

    // Valid once WorkEnded has been emitted.
    TkxRenderOutput& Output() { return FOutput; }
    // The item clones the work used, in list order (for what a render learned).
    const TkxItemList& RenderedStyles() const { return FInput.Styles; }
    const TkxItemList& RenderedWatermarks() const { return FInput.Watermarks; }

signals:
    void WorkEnded();

private:
    TkxPictureEntry* FEntry;
    TkxRenderInput FInput;
    TkxRenderOutput FOutput;
    std::atomic<bool> FStarted{false};
    bool FDone = false;
    bool FEnded = false;
    // Last: destroyed first, so the work ends before what it reads goes.
    TkxWorkerThread FWorker;
};
