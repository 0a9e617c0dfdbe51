#include "render_job.h"

#include "canvas.h"
#include "filter.h"
#include "render_stop.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Context of this file's texts in the translations.
struct RenderJobText {
    Q_DECLARE_TR_FUNCTIONS(RenderJob)
};

QString ItemFailure(const TkxLookItem& item, const QString& reason)
{
    return QStringLiteral("%1: %2").arg(item.Caption(), reason);
}

} // namespace

namespace {
thread_local const std::atomic<bool>* tlsStop = nullptr;
thread_local QStringList* tlsWarnings = nullptr;
} // namespace

bool RenderStopRequested()
{
    return tlsStop && tlsStop->load(std::memory_order_relaxed);
}

void ReportRenderWarning(const QString& warning)
{
    if (tlsWarnings && !tlsWarnings->contains(warning))
        tlsWarnings->append(warning);
}

TkxRenderStopScope::TkxRenderStopScope(const std::atomic<bool>& stop, QStringList& warnings)
    : FPrevious(tlsStop)
    , FPreviousWarnings(tlsWarnings)
{
    tlsStop = &stop;
    tlsWarnings = &warnings;
}

TkxRenderStopScope::~TkxRenderStopScope()
{
    tlsStop = FPrevious;
    tlsWarnings = FPreviousWarnings;
}

namespace {

// The picture's size as loaded at full size: the stored size, turned.
TkxPoint TurnedSize(const TkxPictureInfo& entry)
{
    const bool quarter = entry.Angle == 90 || entry.Angle == 270;
    return quarter ? TkxPoint{entry.ImageSize.Y, entry.ImageSize.X} : entry.ImageSize;
}

// The crop a render applies, in pixels of the turned picture of size whole.
TkxRect CropOf(const TkxPictureInfo& entry, TkxPoint whole)
{
    if (entry.CropRect.Width() == 0)
        return {0, 0, whole.X, whole.Y};
    return entry.CropRect;
}

// The largest scale at which the first style draws the picture (1 when it needs every pixel, or
// when the picture's size is not known).
double FirstDrawScale(const TkxRenderInput& input)
{
    const TkxPoint whole = TurnedSize(input.Entry);
    if (!(whole.X >= 1 && whole.Y >= 1))
        return 1;
    TkxRect chainRect{0, 0, whole.X, whole.Y};
    if (input.Entry.CropEnabled) {
        const TkxRect crop = CropOf(input.Entry, whole);
        chainRect = {0, 0, std::trunc(crop.Width()), std::trunc(crop.Height())};
    }
    for (const auto& item : input.Styles) {
        if (item->Active() && !item->Underlay())
            return std::min(1.0, item->FirstDrawScale(chainRect));
    }
    return 1;
}

// The picture's own warning (a damaged file) first, then what the items could not do.
void AddItemWarnings(TkxRenderOutput& out, const QStringList& warnings)
{
    if (warnings.isEmpty())
        return;
    QStringList all;
    if (!out.Warning.isEmpty())
        all << out.Warning;
    all << warnings;
    out.Warning = all.join(QStringLiteral("; "));
}

// One render, stage by stage: load, take the colours into the working space, crop, apply the
// items. Each stage leaves the picture in Work; RenderPicture adds the items' warnings.
class RenderRun {
public:
    RenderRun(TkxRenderInput& input, const std::atomic<bool>& stop)
        : FInput(input)
        , FStop(stop)
    {
    }

    TkxRenderOutput Run()
    {
        try {
            if (!Load() || FStop.load())
                return std::move(FOut);
            TakeColours();
            SetWhole();
            if (FInput.Entry.CropEnabled) {
                Crop();
                if (FStop.load())
                    return std::move(FOut);
            }
            if (!ApplyStyles() || !ApplyWatermarks())
                return std::move(FOut);
            FOut.Work = std::move(FWork);
            FOut.Result = TkxRenderOutput::Status::Finished;
        } catch (const std::bad_alloc&) {
            Fail(RenderJobText::tr("%1: not enough memory to render the picture")
                     .arg(FInput.Entry.FileName));
        } catch (const std::exception& e) {
            const QString reason = QString::fromUtf8(e.what());
            Fail(QStringLiteral("%1: %2").arg(FInput.Entry.FileName,
                                              FCurrent ? ItemFailure(*FCurrent, reason) : reason));
        } catch (...) {
            Fail(RenderJobText::tr("%1: the render failed").arg(FInput.Entry.FileName));
        }
        return std::move(FOut);
    }

private:
    void Fail(const QString& error)
    {
        FOut.Result = TkxRenderOutput::Status::Failed;
        FOut.Error = error;
    }

    // The picture into Work: the file decoded (when asked, or when there is no source), or a
    // copy of the source. False when the file cannot be read.
    bool Load()
    {
        FWork = std::make_unique<TkxBitmap>();
        if (!FInput.ReloadSource && FInput.Source) {
            FWork->Assign(*FInput.Source);
            return true;
        }
        auto loaded = std::make_unique<TkxBitmap>();
        TkxLoadOptions options{float(FInput.Entry.Angle), FInput.Entry.Flip, 1, FInput.Colour};
        // A picture kept for later renders must be whole; one rendered once and shrunk by
        // its first style need not be decoded whole.
        if (!FInput.KeepSource)
            options.TargetScale = FirstDrawScale(FInput);
        TkxLoaded told;
        const TkxStatus status = loaded->LoadFromFile(FInput.Entry.FileName, options, &told);
        FLoadScale = told.Scale;
        FOut.Profile = told.Profile;
        FOut.Opaque = told.Opaque;
        FOut.AsStored = told.AsStored;
        if (!status) {
            Fail(
                status.Reason().isEmpty()
                    ? RenderJobText::tr("%1: the picture cannot be read").arg(FInput.Entry.FileName)
                    : status.Reason());
            return false;
        }
        FOut.Warning = status.Warning();
        if (FInput.KeepSource) {
            FWork->Assign(*loaded);
            FOut.NewSource = std::move(loaded);
        } else {
            FWork = std::move(loaded); // nobody keeps it: no copy
        }
        return true;
    }

    // The size the chain rectangle describes, and what the items will change. Below 1 the
    // picture was decoded reduced: the work bitmap then stands for a picture of the whole size.
    void SetWhole()
    {
        FOut.LoadScale = FLoadScale;
        FWhole = FLoadScale < 1 ? TurnedSize(FInput.Entry)
                                : TkxPoint{float(FWork->Width()), float(FWork->Height())};
        FChainRect = {0, 0, FWhole.X, FWhole.Y};
        const auto anyActive = [](const TkxItemList& items) {
            return std::any_of(items.begin(), items.end(),
                               [](const auto& item) { return item->Active(); });
        };
        const bool changed = anyActive(FInput.Styles) || FInput.Entry.CropEnabled;
        FOut.Opaque = FOut.Opaque && !changed;
        FOut.AsStored = FOut.AsStored && !changed && !anyActive(FInput.Watermarks);
    }

    // The look's colours are sRGB values: in another working space they are taken into it once
    // here, on this render's own clones.
    void TakeColours()
    {
        const TkxWorkingSpace space(FOut.Profile);
        if (space.IsSrgb())
            return;
        for (const TkxItemList* items : {&FInput.Styles, &FInput.Watermarks}) {
            for (const auto& item : *items) {
                if (item->Active())
                    item->ToWorkingSpace(space);
            }
        }
    }

    void Crop()
    {
        const TkxRect crop = CropOf(FInput.Entry, FWhole);
        if (FInput.Entry.CropRect.Width() == 0) {
            FOut.CropInitialised = true;
            FOut.CropRect = crop;
        }
        const float w = std::trunc(crop.Width()), h = std::trunc(crop.Height());
        // On a reduced picture the crop is the same part of it, in its own pixels.
        const float sx = float(FWork->Width()) / FWhole.X, sy = float(FWork->Height()) / FWhole.Y;
        auto cropped = std::make_unique<TkxBitmap>(std::max(1, int(std::lround(w * sx))),
                                                   std::max(1, int(std::lround(h * sy))));
        const TkxRect src{std::nearbyint(crop.Left) * sx, std::nearbyint(crop.Top) * sy,
                          std::nearbyint(crop.Right) * sx, std::nearbyint(crop.Bottom) * sy};
        cropped->Canvas().DrawBitmap(
            *FWork, src, {0, 0, float(cropped->Width()), float(cropped->Height())}, 1, false);
        FChainRect = FLoadScale < 1
                         ? TkxRect{0, 0, w, h}
                         : TkxRect{0, 0, float(cropped->Width()), float(cropped->Height())};
        FWork = std::move(cropped);
    }

    void Apply(TkxLookItem& item)
    {
        FCurrent = &item;
        item.Apply(&FInput.Entry, *FWork, FChainRect);
        FCurrent = nullptr;
    }

    // The active styles in chain order, the Background last and underneath. False when stopped.
    bool ApplyStyles()
    {
        TkxLookItem* underlay = nullptr;
        for (const auto& item : FInput.Styles) {
            if (item->Active()) {
                if (item->Underlay())
                    underlay = item.get();
                else
                    Apply(*item);
            }
            if (FStop.load())
                return false;
        }
        if (underlay) {
            // The styled picture goes back over the background, which shows wherever the
            // picture is transparent or translucent.
            TkxBitmap styled;
            styled.Assign(*FWork);
            Apply(*underlay);
            const TkxRect all{0, 0, float(styled.Width()), float(styled.Height())};
            FWork->Canvas().DrawBitmap(styled, all, all, 1, true);
        }
        return true;
    }

    // The active watermarks in list order. False when stopped.
    bool ApplyWatermarks()
    {
        for (const auto& item : FInput.Watermarks) {
            if (item->Active())
                Apply(*item);
            if (FStop.load())
                return false;
        }
        return true;
    }

    TkxRenderInput& FInput;
    const std::atomic<bool>& FStop;
    TkxRenderOutput FOut;
    std::unique_ptr<TkxBitmap> FWork;
    const TkxLookItem* FCurrent = nullptr; // the item being applied, to name it on failure
    double FLoadScale = 1;
    TkxPoint FWhole;
    TkxRect FChainRect;
};

} // namespace

TkxRenderOutput RenderPicture(TkxRenderInput& input, const std::atomic<bool>& stop)
{
    QStringList warnings;
    TkxRenderOutput out;
    {
        const TkxRenderStopScope scope(stop, warnings);
        out = RenderRun(input, stop).Run();
    }
    if (out.Result == TkxRenderOutput::Status::Finished)
        AddItemWarnings(out, warnings);
    return out;
}

TkxPreviewJob::TkxPreviewJob(TkxPictureEntry* entry, TkxRenderInput input, QObject* parent)
    : QObject(parent)
    , FEntry(entry)
    , FInput(std::move(input))
    , FWorker(this, {true, 4 * 1024 * 1024})
{
}

void TkxPreviewJob::Begin()
{
    FWorker.Start(
        [this] {
            FStarted.store(true);
            FOutput = RenderPicture(FInput, FWorker.StopFlag());
        },
        [this] {
            FEnded = true;
            emit WorkEnded();
        });
}

TkxPreviewJob::~TkxPreviewJob()
{
    FWorker.Stop();
}
