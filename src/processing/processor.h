// TkxProcessor: the style chain, the watermark list and the render state of the main window,
// without the window. It owns the eight styles (in chain order) and the watermarks, keeps the
// selected picture as loaded (SourceBitmap) and the last finished render (WorkBitmap), and runs
// the one render job the window may have at a time.
//
// The protocol: every change that affects the rendered picture ends in StartPreview, which
// stops the running job, waits for it (processing events, never blocking the event loop) and
// starts a new one for the selected picture. A job renders clones of the items taken when it
// starts; what it produces is taken over here on the main thread when it ends, and a job that
// was stopped is thrown away. Every list change (adding, removing, clearing items) stops and
// awaits the running job first.
//
// Thread affinity: main thread only (the job works on its own thread, on copies).
#pragma once

#include "render_job.h"
#include "watermark_item.h"

#include <QObject>
#include <QString>

#include <memory>

// How loading a look file went: everything read before a fault stays applied.
struct TkxLookLoadResult {
    bool Complete = true;
    QString Error; // the file, the reason and the byte offset when not complete
    int StylesLoaded = 0;
    int WatermarksLoaded = 0;
};

class TkxProcessor : public QObject {
    Q_OBJECT
public:
    explicit TkxProcessor(QObject* parent = nullptr);
    // Stops and awaits a running job.
    ~TkxProcessor() override;

    // ---- The chain ---------------------------------------------------------------------------
    // Background, Resize, Mask, Shape, Bevel, Shadow, Glow, Reflection, all off. Once, at
    // start-up.
    void BuildDefaultChain();
    // Appends a style (connected to this processor's preview restart).
    TkxActionItem* AddChainItem(std::unique_ptr<TkxActionItem> item);
    // Appends a watermark and restarts the preview.
    TkxActionItem* AddWatermark(std::unique_ptr<TkxActionItem> item);
    // Removes a watermark (after stopping the job) and restarts the preview.
    void RemoveWatermark(TkxActionItem* item);
    // "Clear" beside the tabs: every style off, every watermark gone, then a restart.
    void ClearChain();
    const TkxItemList& Styles() const { return FStyles; }
    const TkxItemList& Watermarks() const { return FWatermarks; }

    // ---- Look files ----------------------------------------------------------------------------
    // Writes the style records by position and the watermarks by class name, to a temporary
    // file renamed into place. Throws std::runtime_error naming the file and the reason; the
    // file the user had is then untouched.
    void SaveLook(const QString& path) const;
    // The same records in memory (as written to a file).
    QByteArray LookBytes() const;
    // Reads a look file into the styles in place and appends its watermarks. A fault (a damaged
    // or truncated file, a class that is not registered, more style records than styles) stops
    // loading there: what was read before stays, and the result says why.
    TkxLookLoadResult LoadLook(const QString& path);
    TkxLookLoadResult LoadLookBytes(const QByteArray& bytes, const QString& name);

    // ---- Render state ------------------------------------------------------------------------
    // The picture whose preview is rendered (owned by the picture list), or none. Selecting
    // another picture reloads the source and restarts the preview.
    void Select(TkxWatermarkItem* entry);
    TkxWatermarkItem* Selected() const { return FSelected; }
    // The selected picture's source must be read again (it was turned, for one).
    void InvalidateSource() { ReloadSource = true; }
    // Before the selected entry goes away: stops and awaits the job and forgets the entry.
    void Forget(TkxWatermarkItem* entry);

    bool ReloadSource = true;
    // The selected picture as loaded and turned, uncropped (null before the first load, and
    // after a picture failed to load).
    const std::shared_ptr<const TkxBitmap>& SourceBitmap() const { return FSource; }
    // The last finished render (1 × 1 before the first).
    const TkxBitmap& WorkBitmap() const { return *FWork; }
    // Why the last preview of the selected picture failed; empty after a success.
    const QString& PreviewError() const { return FPreviewError; }

    // The current job, preview or generation, or null.
    TActionThread* PreviewJob() const { return FJob.get(); }
    bool JobRunning() const { return FJob && !FJob->Done(); }

    // Stops any running job and starts a preview job for the selected picture; nothing when no
    // picture is selected.
    void StartPreview();
    // Stops the current job and waits until it has ended, processing events meanwhile.
    void StopJob();
    // Processes events until the current job is done (or there is none).
    void WaitForJob();

    // Renders one entry as generation does: a job that reloads the file, awaited while events
    // are processed. The result stays in WorkBitmap; returns the job's output status and
    // fills *error on failure.
    TkxRenderOutput::Status RenderForGeneration(TkxWatermarkItem& entry, QString* error);

signals:
    // A preview job started (show the busy indicator).
    void PreviewStarted();
    // A preview job finished: WorkBitmap holds the new picture (reloaded says whether the
    // source was read anew, so that the view fits it).
    void PreviewReady(bool reloaded);
    // A preview job failed: the reason (the file and why), WorkBitmap is not this picture's.
    void PreviewFailed(const QString& reason);
    // The lists changed (an item added, removed or cleared).
    void ItemsChanged();

private:
    void Connect(TkxActionItem& item);
    void OnItemChanged(TkxActionItem* item);
    TActionThread* StartJob(TkxWatermarkItem& entry, bool preview);
    void JobFinished(TActionThread* job);
    void DiscardJob();

    TkxItemList FStyles;
    TkxItemList FWatermarks;
    TkxWatermarkItem* FSelected = nullptr;
    std::shared_ptr<const TkxBitmap> FSource;
    std::unique_ptr<TkxBitmap> FWork;
    std::unique_ptr<TActionThread> FJob;
    QString FPreviewError;
    int FLoading = 0; // while a look file loads, changes only mark the preview stale
    bool FLoadChanged = false;
};
