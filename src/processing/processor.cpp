#include "processor.h"

#include "picture_set.h"

#include <algorithm>

TkxProcessor::TkxProcessor(TkxLook& look, TkxPictureSet* pictures, QObject* parent)
    : QObject(parent)
    , FLook(look)
    , FWork(std::make_unique<TkxBitmap>(0, 0))
{
    // Every change of the look shows in the preview at once.
    connect(&FLook, &TkxLook::Changed, this, &TkxProcessor::StartPreview);
    if (pictures)
        connect(pictures, &TkxPictureSet::AboutToRemove, this, &TkxProcessor::Forget);
}

TkxProcessor::~TkxProcessor()
{
    // The jobs work on copies and never wait for this thread: stopping and destroying them
    // (which joins their threads) is enough.
    if (FJob)
        FJob->Stop();
    for (const auto& job : FRetired)
        job->Stop();
    FJob.reset();
    FRetired.clear();
}

void TkxProcessor::Select(TkxPictureEntry* entry)
{
    if (entry != FSelected) {
        LetJobGo();
        FSource.reset(); // another picture's: never shown for this one
    }
    FSelected = entry;
    ReloadSource = true;
    FPreviewError.clear();
    StartPreview();
}

void TkxProcessor::Forget(TkxPictureEntry* entry)
{
    if (!entry || (FSelected != entry && (!FJob || FJob->Entry() != entry)))
        return;
    // Its job must not write back into it (an initialised crop) once it is gone.
    LetJobGo();
    if (FSelected == entry) {
        FSelected = nullptr;
        FSource.reset();
        ReloadSource = true;
    }
}

void TkxProcessor::StartPreview()
{
    if (!FSelected)
        return;
    LetJobGo();
    emit PreviewStarted();
    StartJob(*FSelected);
}

void TkxProcessor::LetJobGo()
{
    if (!FJob)
        return;
    FJob->Stop();
    if (FJob->Ended())
        FJob.reset(); // its thread has ended: nothing to wait for
    else
        FRetired.push_back(std::move(FJob));
}

void TkxProcessor::StartJob(TkxPictureEntry& entry)
{
    TkxRenderInput input;
    input.Entry = entry;
    input.ReloadSource = ReloadSource || !FSource;
    input.Source = FSource;
    input.Styles = CloneItems(FLook.Styles());
    input.Watermarks = CloneItems(FLook.Watermarks());
    FJob = std::make_unique<TkxPreviewJob>(&entry, std::move(input));
    TkxPreviewJob* job = FJob.get();
    // The job object is the context: a job destroyed before its end is delivered is ignored.
    connect(
        job, &TkxPreviewJob::WorkEnded, job, [this, job] { JobEnded(job); }, Qt::QueuedConnection);
    job->Begin();
}

void TkxProcessor::JobEnded(TkxPreviewJob* job)
{
    // A job let go is deleted once its thread has ended, so that deleting it never waits.
    const auto it = std::find_if(FRetired.begin(), FRetired.end(),
                                 [job](const auto& retired) { return retired.get() == job; });
    if (it != FRetired.end())
        FRetired.erase(it);
    else
        JobFinished(job);
}

void TkxProcessor::JobFinished(TkxPreviewJob* job)
{
    if (job != FJob.get())
        return; // let go: its result is not this picture's any more
    TkxRenderOutput& out = job->Output();
    job->SetDone();
    if (job->StopRequested() || out.Result == TkxRenderOutput::Status::Stopped)
        return;
    bool reloaded = false;
    if (out.NewSource) {
        FSource = out.NewSource;
        reloaded = true;
    }
    if (out.Result == TkxRenderOutput::Status::Finished) {
        FWork = std::move(out.Work);
        if (out.CropInitialised && job->Entry())
            job->Entry()->CropRect = out.CropRect;
        // What the render learned (offset limits) goes back to the real items, when the lists
        // are still the ones the job cloned.
        const TkxItemList& styles = FLook.Styles();
        const TkxItemList& watermarks = FLook.Watermarks();
        if (job->RenderedStyles().size() == styles.size()) {
            for (std::size_t i = 0; i < styles.size(); ++i)
                styles[i]->ReportRenderResult(*job->RenderedStyles()[i]);
        }
        if (job->RenderedWatermarks().size() == watermarks.size()) {
            for (std::size_t i = 0; i < watermarks.size(); ++i)
                watermarks[i]->ReportRenderResult(*job->RenderedWatermarks()[i]);
        }
        ReloadSource = false;
        FPreviewError.clear();
        emit PreviewReady(reloaded);
        return;
    }
    // Nothing of another picture may stand in for this one.
    FWork = std::make_unique<TkxBitmap>(0, 0);
    if (!out.NewSource) {
        FSource.reset(); // it did not load: read it again next time
        ReloadSource = true;
    } else {
        ReloadSource = false;
    }
    FPreviewError = out.Error;
    emit PreviewFailed(out.Error);
}
