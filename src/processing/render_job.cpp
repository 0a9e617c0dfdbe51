#include "render_job.h"

#include "kx_canvas.h"
#include "kx_filter.h"
#include "render_stop.h"
#include "thread_handoff.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Context of this file's texts in the translations.
struct RenderJobText {
    Q_DECLARE_TR_FUNCTIONS(RenderJob)
};

QString ItemFailure(const TkxActionItem& item, const QString& reason)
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

// The render itself; RenderPicture adds the items' warnings.
TkxRenderOutput RenderWork(TkxRenderInput& input, const std::atomic<bool>& stop)
{
    TkxRenderOutput out;
    const TkxActionItem* current = nullptr; // the item being applied, to name it on failure
    try {
        auto work = std::make_unique<TkxBitmap>();
        // Below 1 the picture was decoded reduced: the work bitmap then stands for a picture of
        // the whole size (whole), which the chain rectangle keeps describing.
        double loadScale = 1;
        TkxPoint whole;
        if (input.ReloadSource || !input.Source) {
            auto loaded = std::make_unique<TkxBitmap>();
            TkxLoadOptions options{float(input.Entry.Angle), input.Entry.Flip, 1, input.Colour};
            // A picture kept for later renders must be whole; one rendered once and shrunk by
            // its first style need not be decoded whole.
            if (!input.KeepSource)
                options.TargetScale = FirstDrawScale(input);
            TkxLoaded told;
            const TkxStatus status = loaded->LoadFromFile(input.Entry.FileName, options, &told);
            loadScale = told.Scale;
            out.Profile = told.Profile;
            out.Opaque = told.Opaque;
            out.AsStored = told.AsStored;
            if (!status) {
                out.Result = TkxRenderOutput::Status::Failed;
                out.Error = status.Reason().isEmpty()
                                ? RenderJobText::tr("%1: the picture cannot be read")
                                      .arg(input.Entry.FileName)
                                : status.Reason();
                return out;
            }
            out.Warning = status.Warning();
            if (input.KeepSource) {
                work->Assign(*loaded);
                out.NewSource = std::move(loaded);
            } else {
                work = std::move(loaded); // nobody keeps it: no copy
            }
        } else {
            work->Assign(*input.Source);
        }
        if (stop.load())
            return out;
        // The look's colours are sRGB values: in another working space they are taken into it
        // once here, on this render's own clones.
        if (const TkxWorkingSpace space(out.Profile); !space.IsSrgb()) {
            for (const TkxItemList* items : {&input.Styles, &input.Watermarks}) {
                for (const auto& item : *items) {
                    if (item->Active())
                        item->ToWorkingSpace(space);
                }
            }
        }
        out.LoadScale = loadScale;
        whole = loadScale < 1 ? TurnedSize(input.Entry)
                              : TkxPoint{float(work->Width()), float(work->Height())};
        TkxRect chainRect{0, 0, whole.X, whole.Y};

        const auto anyActive = [](const TkxItemList& items) {
            return std::any_of(items.begin(), items.end(),
                               [](const auto& item) { return item->Active(); });
        };
        const bool changed = anyActive(input.Styles) || input.Entry.CropEnabled;
        out.Opaque = out.Opaque && !changed;
        out.AsStored = out.AsStored && !changed && !anyActive(input.Watermarks);
        if (input.Entry.CropEnabled) {
            const TkxRect crop = CropOf(input.Entry, whole);
            if (input.Entry.CropRect.Width() == 0) {
                out.CropInitialised = true;
                out.CropRect = crop;
            }
            const float w = std::trunc(crop.Width()), h = std::trunc(crop.Height());
            // On a reduced picture the crop is the same part of it, in its own pixels.
            const float sx = float(work->Width()) / whole.X, sy = float(work->Height()) / whole.Y;
            auto cropped = std::make_unique<TkxBitmap>(std::max(1, int(std::lround(w * sx))),
                                                       std::max(1, int(std::lround(h * sy))));
            const TkxRect src{std::nearbyint(crop.Left) * sx, std::nearbyint(crop.Top) * sy,
                              std::nearbyint(crop.Right) * sx, std::nearbyint(crop.Bottom) * sy};
            cropped->Canvas().DrawBitmap(
                *work, src, {0, 0, float(cropped->Width()), float(cropped->Height())}, 1, false);
            chainRect = loadScale < 1
                            ? TkxRect{0, 0, w, h}
                            : TkxRect{0, 0, float(cropped->Width()), float(cropped->Height())};
            work = std::move(cropped);
            if (stop.load())
                return out;
        }

        TkxActionItem* underlay = nullptr;
        for (const auto& item : input.Styles) {
            if (item->Active()) {
                if (item->Underlay()) {
                    underlay = item.get();
                } else {
                    current = item.get();
                    item->Apply(&input.Entry, *work, chainRect);
                    current = nullptr;
                }
            }
            if (stop.load())
                return out;
        }
        if (underlay) {
            // The styled picture goes back over the background, which shows wherever the
            // picture is transparent or translucent.
            TkxBitmap styled;
            styled.Assign(*work);
            current = underlay;
            underlay->Apply(&input.Entry, *work, chainRect);
            current = nullptr;
            const TkxRect all{0, 0, float(styled.Width()), float(styled.Height())};
            work->Canvas().DrawBitmap(styled, all, all, 1, true);
        }
        for (const auto& item : input.Watermarks) {
            if (item->Active()) {
                current = item.get();
                item->Apply(&input.Entry, *work, chainRect);
                current = nullptr;
            }
            if (stop.load())
                return out;
        }
        out.Work = std::move(work);
        out.Result = TkxRenderOutput::Status::Finished;
    } catch (const std::bad_alloc&) {
        out.Result = TkxRenderOutput::Status::Failed;
        out.Error = RenderJobText::tr("%1: not enough memory to render the picture")
                        .arg(input.Entry.FileName);
    } catch (const std::exception& e) {
        out.Result = TkxRenderOutput::Status::Failed;
        const QString reason = QString::fromUtf8(e.what());
        out.Error = QStringLiteral("%1: %2").arg(input.Entry.FileName,
                                                 current ? ItemFailure(*current, reason) : reason);
    } catch (...) {
        out.Result = TkxRenderOutput::Status::Failed;
        out.Error = RenderJobText::tr("%1: the render failed").arg(input.Entry.FileName);
    }
    return out;
}

} // namespace

TkxRenderOutput RenderPicture(TkxRenderInput& input, const std::atomic<bool>& stop)
{
    QStringList warnings;
    TkxRenderOutput out;
    {
        const TkxRenderStopScope scope(stop, warnings);
        out = RenderWork(input, stop);
    }
    if (out.Result == TkxRenderOutput::Status::Finished)
        AddItemWarnings(out, warnings);
    return out;
}

TActionThread::TActionThread(TkxWatermarkItem* entry, TkxRenderInput input, QObject* parent)
    : QThread(parent)
    , FEntry(entry)
    , FInput(std::move(input))
{
    setStackSize(4 * 1024 * 1024);
}

void TActionThread::Begin()
{
    start(QThread::IdlePriority);
}

TActionThread::~TActionThread()
{
    Stop();
    wait();
    // QThread tells its end under a lock of its own (and not at all when it had ended before
    // wait was called): the sanitizer is told here, from the hand-off its owner connected to
    // the thread's end (TkxProcessor::StartJob).
    stampora::HandOffAcquire(this);
    SeeEnd(); // the work's writes to the input and output end before they are destroyed
}

void TActionThread::run()
{
    FStarted.store(true);
    FOutput = RenderPicture(FInput, FStop);
    FEnded.store(true, std::memory_order_release);
    emit WorkEnded();
}
