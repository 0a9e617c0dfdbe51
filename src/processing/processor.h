// TkxProcessor: the render state of the window's preview, without the window. It renders the
// selected picture of a picture set with a look, keeps the picture as loaded (SourceBitmap) and
// the last finished render (WorkBitmap), and runs the preview's render job.
//
// Nothing here waits. A change of the look, the selection or the picture restarts the preview
// at once: the running job is asked to stop and let go (it renders clones, so nothing it reads
// can change under it); it ends on its own thread and is deleted when its end arrives, and its
// result is never looked at. A new job starts in the same call. A picture that leaves the set
// is forgotten before it goes (the set announces it), so no job result ever reaches an entry
// that is gone.
//
// Thread affinity: main thread only (the jobs work on their own threads, on copies, and hand
// their results back through queued signals).
#pragma once

#include "look.h"
#include "picture_entry.h"
#include "render_job.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class TkxPictureSet;

class TkxProcessor : public QObject {
    Q_OBJECT
public:
    // Renders previews of look; with pictures, forgets the set's entries before they go.
    explicit TkxProcessor(TkxLook& look, TkxPictureSet* pictures = nullptr,
                          QObject* parent = nullptr);
    // Stops every job and waits for their threads (they never wait for this one).
    ~TkxProcessor() override;

    TkxLook& Look() const { return FLook; }

    // ---- Render state ------------------------------------------------------------------------
    // The picture whose preview is rendered, or none. Selecting another picture reloads the
    // source and restarts the preview.
    void Select(TkxPictureEntry* entry);
    TkxPictureEntry* Selected() const { return FSelected; }
    // The selected picture's source must be read again (it was turned, for one).
    void InvalidateSource() { ReloadSource = true; }
    // The entry goes away: when it is the selected one, its job is let go and it is unselected.
    void Forget(TkxPictureEntry* entry);

    bool ReloadSource = true;
    // The selected picture as loaded and turned, uncropped (null before the first load, and
    // after a picture failed to load).
    const std::shared_ptr<const TkxBitmap>& SourceBitmap() const { return FSource; }
    // The last finished render (0 × 0 before the first).
    const TkxBitmap& WorkBitmap() const { return *FWork; }
    // Why the last preview of the selected picture failed; empty after a success.
    const QString& PreviewError() const { return FPreviewError; }

    // The job whose result will be shown, or null; jobs let go are not counted.
    TkxPreviewJob* PreviewJob() const { return FJob.get(); }
    bool JobRunning() const { return FJob && !FJob->Done(); }
    // Jobs let go that have not ended yet (for tests: they end on their own).
    int RetiredJobs() const { return int(FRetired.size()); }

    // Lets the running job go and starts a preview job for the selected picture; nothing when
    // no picture is selected. Returns at once.
    void StartPreview();

signals:
    // A preview job started (show the busy indicator).
    void PreviewStarted();
    // A preview job finished: WorkBitmap holds the new picture (reloaded says whether the
    // source was read anew, so that the view fits it).
    void PreviewReady(bool reloaded);
    // A preview job failed: the reason (the file and why), WorkBitmap is not this picture's.
    void PreviewFailed(const QString& reason);

private:
    // Asks the current job to stop and keeps it until its thread has ended.
    void LetJobGo();
    void StartJob(TkxPictureEntry& entry);
    void JobEnded(TkxPreviewJob* job);
    void JobFinished(TkxPreviewJob* job);

    TkxLook& FLook;
    TkxPictureEntry* FSelected = nullptr;
    std::shared_ptr<const TkxBitmap> FSource;
    std::unique_ptr<TkxBitmap> FWork;
    std::unique_ptr<TkxPreviewJob> FJob;
    std::vector<std::unique_ptr<TkxPreviewJob>> FRetired;
    QString FPreviewError;
};
