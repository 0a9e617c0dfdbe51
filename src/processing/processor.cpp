#include "processor.h"

#include "style_items.h"
#include "watermarks.h"

#include <QCoreApplication>
#include <QEventLoop>

TkxProcessor::TkxProcessor(QObject* parent)
    : QObject(parent)
    , FWork(std::make_unique<TkxBitmap>(0, 0))
{
    RegisterStyleClasses();
    RegisterWatermarkClasses();
}

TkxProcessor::~TkxProcessor()
{
    // The job works on copies and never waits for this thread: stopping and destroying it
    // (which joins its thread) is enough.
    if (FJob)
        FJob->Stop();
    FJob.reset();
}

// ---- The chain -------------------------------------------------------------------------------

void TkxProcessor::Connect(TkxActionItem& item)
{
    item.OnChange = [this](TkxActionItem* changed) {
        OnItemChanged(changed);
    };
}

void TkxProcessor::OnItemChanged(TkxActionItem*)
{
    if (FLoading > 0) {
        FLoadChanged = true;
        return;
    }
    StartPreview();
}

void TkxProcessor::BuildDefaultChain()
{
    AddChainItem(std::make_unique<TkxBackgroundItem>());
    AddChainItem(std::make_unique<TkxResizeItem>());
    AddChainItem(std::make_unique<TkxMaskItem>());
    AddChainItem(std::make_unique<TkxShapeItem>());
    AddChainItem(std::make_unique<TkxBevelItem>());
    AddChainItem(std::make_unique<TkxShadowItem>());
    AddChainItem(std::make_unique<TkxGlowItem>());
    AddChainItem(std::make_unique<TkxReflectionItem>());
    StartPreview();
}

TkxActionItem* TkxProcessor::AddChainItem(std::unique_ptr<TkxActionItem> item)
{
    StopJob();
    Connect(*item);
    FStyles.push_back(std::move(item));
    emit ItemsChanged();
    return FStyles.back().get();
}

TkxActionItem* TkxProcessor::AddWatermark(std::unique_ptr<TkxActionItem> item)
{
    StopJob();
    Connect(*item);
    FWatermarks.push_back(std::move(item));
    emit ItemsChanged();
    StartPreview();
    return FWatermarks.back().get();
}

void TkxProcessor::RemoveWatermark(TkxActionItem* item)
{
    StopJob();
    const auto it = std::find_if(FWatermarks.begin(), FWatermarks.end(),
                                 [item](const auto& w) { return w.get() == item; });
    if (it == FWatermarks.end())
        return;
    FWatermarks.erase(it);
    emit ItemsChanged();
    StartPreview();
}

void TkxProcessor::ClearChain()
{
    ++FLoading; // the styles switching off must not each restart the preview
    for (const auto& style : FStyles) {
        if (style->HasEye())
            style->SetActive(false);
    }
    --FLoading;
    FLoadChanged = false;
    StopJob();
    FWatermarks.clear();
    emit ItemsChanged();
    StartPreview();
}

// ---- Render state ----------------------------------------------------------------------------

void TkxProcessor::Select(TkxWatermarkItem* entry)
{
    FSelected = entry;
    ReloadSource = true;
    FPreviewError.clear();
    StartPreview();
}

void TkxProcessor::Forget(TkxWatermarkItem* entry)
{
    StopJob();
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
    StopJob();
    emit PreviewStarted();
    StartJob(*FSelected, true);
}

void TkxProcessor::StopJob()
{
    // A handler run while waiting may start a job of its own; it is stopped and replaced too.
    while (FJob && !FJob->Done()) {
        FJob->Stop();
        WaitForJob();
    }
    DiscardJob();
}

void TkxProcessor::WaitForJob()
{
    while (FJob && !FJob->Done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TkxProcessor::DiscardJob()
{
    FJob.reset();
}

TActionThread* TkxProcessor::StartJob(TkxWatermarkItem& entry, bool preview)
{
    TkxRenderInput input;
    input.Entry = entry;
    input.ReloadSource = ReloadSource || !FSource;
    input.Source = FSource;
    input.Styles = CloneItems(FStyles);
    input.Watermarks = CloneItems(FWatermarks);
    FJob = std::make_unique<TActionThread>(&entry, preview, std::move(input));
    TActionThread* job = FJob.get();
    // The job object is the context: a job destroyed before its end is delivered is ignored.
    connect(
        job, &TActionThread::WorkEnded, job, [this, job] { JobFinished(job); },
        Qt::QueuedConnection);
    job->Begin();
    return job;
}

void TkxProcessor::JobFinished(TActionThread* job)
{
    if (job != FJob.get())
        return;
    TkxRenderOutput& out = job->Output();
    const bool stopped = job->StopRequested() || out.Result == TkxRenderOutput::Status::Stopped;
    bool reloaded = false;
    if (!stopped) {
        if (out.NewSource) {
            FSource = out.NewSource;
            reloaded = true;
        }
        if (out.Result == TkxRenderOutput::Status::Finished) {
            FWork = std::move(out.Work);
            if (out.CropInitialised && job->Entry())
                job->Entry()->CropRect = out.CropRect;
            // What the render learned (offset limits) goes back to the real items; the lists
            // cannot have changed while the job ran.
            if (job->RenderedStyles().size() == FStyles.size()) {
                for (std::size_t i = 0; i < FStyles.size(); ++i)
                    FStyles[i]->ReportRenderResult(*job->RenderedStyles()[i]);
            }
            if (job->RenderedWatermarks().size() == FWatermarks.size()) {
                for (std::size_t i = 0; i < FWatermarks.size(); ++i)
                    FWatermarks[i]->ReportRenderResult(*job->RenderedWatermarks()[i]);
            }
            ReloadSource = false;
            if (job->Preview())
                FPreviewError.clear();
        } else {
            // Nothing of another picture may stand in for this one, in the view or in a file.
            FWork = std::make_unique<TkxBitmap>(0, 0);
            if (!out.NewSource) {
                FSource.reset(); // it did not load: read it again next time
                ReloadSource = true;
            } else {
                ReloadSource = false;
            }
            if (job->Preview())
                FPreviewError = out.Error;
        }
    }
    job->SetDone();
    if (job->Preview() && !stopped) {
        if (out.Result == TkxRenderOutput::Status::Finished)
            emit PreviewReady(reloaded);
        else
            emit PreviewFailed(out.Error);
    }
}

TkxRenderOutput::Status TkxProcessor::RenderForGeneration(TkxWatermarkItem& entry, QString* error)
{
    StopJob();
    ReloadSource = true;
    TActionThread* job = StartJob(entry, false);
    WaitForJob();
    TkxRenderOutput::Status status = TkxRenderOutput::Status::Stopped;
    if (FJob.get() == job) {
        status = job->Output().Result;
        if (error)
            *error = job->Output().Error;
    }
    DiscardJob();
    // The next preview reads the selected picture again.
    ReloadSource = true;
    return status;
}
