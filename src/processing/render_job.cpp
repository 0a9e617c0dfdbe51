#include "render_job.h"

#include "kx_canvas.h"
#include "render_stop.h"

#include <cmath>
#include <exception>

TkxItemList CloneItems(const TkxItemList& items)
{
    TkxItemList clones;
    clones.reserve(items.size());
    for (const auto& item : items)
        clones.push_back(item->Clone());
    return clones;
}

namespace {

QString ItemFailure(const TkxActionItem& item, const QString& reason)
{
    return QStringLiteral("%1: %2").arg(item.Caption(), reason);
}

} // namespace

namespace {
thread_local const std::atomic<bool>* tlsStop = nullptr;
} // namespace

bool RenderStopRequested()
{
    return tlsStop && tlsStop->load(std::memory_order_relaxed);
}

TkxRenderStopScope::TkxRenderStopScope(const std::atomic<bool>& stop)
    : FPrevious(tlsStop)
{
    tlsStop = &stop;
}

TkxRenderStopScope::~TkxRenderStopScope()
{
    tlsStop = FPrevious;
}

TkxRenderOutput RenderPicture(TkxRenderInput& input, const std::atomic<bool>& stop)
{
    const TkxRenderStopScope stopScope(stop);
    TkxRenderOutput out;
    const TkxActionItem* current = nullptr; // the item being applied, to name it on failure
    try {
        auto work = std::make_unique<TkxBitmap>();
        if (input.ReloadSource || !input.Source) {
            auto loaded = std::make_unique<TkxBitmap>();
            QString message;
            if (!loaded->LoadFromFile(input.Entry.FileName, float(input.Entry.Angle), &message)) {
                out.Result = TkxRenderOutput::Status::Failed;
                out.Error =
                    message.isEmpty()
                        ? QStringLiteral("%1: the picture cannot be read").arg(input.Entry.FileName)
                        : message;
                return out;
            }
            out.Warning = message;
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

        if (input.Entry.CropEnabled) {
            TkxRect crop = input.Entry.CropRect;
            if (crop.Width() == 0) {
                crop = {0, 0, float(work->Width()), float(work->Height())};
                out.CropInitialised = true;
                out.CropRect = crop;
            }
            auto cropped = std::make_unique<TkxBitmap>(int(std::trunc(crop.Width())),
                                                       int(std::trunc(crop.Height())));
            const TkxRect src{std::nearbyint(crop.Left), std::nearbyint(crop.Top),
                              std::nearbyint(crop.Right), std::nearbyint(crop.Bottom)};
            cropped->Canvas().DrawBitmap(
                *work, src, {0, 0, float(cropped->Width()), float(cropped->Height())}, 1, false);
            work = std::move(cropped);
            if (stop.load())
                return out;
        }

        TkxRect chainRect{0, 0, float(work->Width()), float(work->Height())};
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
        out.Error =
            QStringLiteral("%1: not enough memory to render the picture").arg(input.Entry.FileName);
    } catch (const std::exception& e) {
        out.Result = TkxRenderOutput::Status::Failed;
        const QString reason = QString::fromUtf8(e.what());
        out.Error = QStringLiteral("%1: %2").arg(input.Entry.FileName,
                                                 current ? ItemFailure(*current, reason) : reason);
    } catch (...) {
        out.Result = TkxRenderOutput::Status::Failed;
        out.Error = QStringLiteral("%1: the render failed").arg(input.Entry.FileName);
    }
    return out;
}

TActionThread::TActionThread(TkxWatermarkItem* entry, bool preview, TkxRenderInput input,
                             QObject* parent)
    : QThread(parent)
    , FEntry(entry)
    , FPreview(preview)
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
}

void TActionThread::run()
{
    FStarted.store(true);
    FOutput = RenderPicture(FInput, FStop);
    emit WorkEnded();
}
