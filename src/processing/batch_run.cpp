#include "batch_run.h"

#include "batch_memory.h"
#include "batch_text.h"
#include "file_system.h"
#include "filter.h"
#include "publish.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

TkxBatchResult::Status StatusOf(TkxSaveOutcome::Status status)
{
    switch (status) {
    case TkxSaveOutcome::Status::Written:
        return TkxBatchResult::Status::Written;
    case TkxSaveOutcome::Status::MetadataLost:
        return TkxBatchResult::Status::MetadataLost;
    case TkxSaveOutcome::Status::Failed:
        break;
    }
    return TkxBatchResult::Status::Failed;
}

} // namespace

bool TkxBatchGenerator::AcquireMemory(qint64 bytes)
{
    std::unique_lock lock(FMemoryLock);
    // Alone, a picture always starts (the ones larger than the whole budget never get here);
    // beside others it starts only when it fits.
    while (FMemoryInUse > 0 && FMemoryInUse + bytes > FMemoryLimit) {
        if (FCancel.load())
            return false;
        // Woken when a picture ends; a cancel comes from a signal handler, which cannot wake
        // anyone, so the wait looks again now and then.
        FMemoryFreed.wait_for(lock, std::chrono::milliseconds(100));
    }
    FMemoryInUse += bytes;
    return true;
}

void TkxBatchGenerator::ReleaseMemory(qint64 bytes)
{
    {
        const std::lock_guard lock(FMemoryLock);
        FMemoryInUse -= bytes;
    }
    FMemoryFreed.notify_all();
}

// ---- Runs
// ----------------------------------------------------------------------------------------

QString TkxBatchRun::Summary() const
{
    QStringList parts;
    parts << BatchText::tr("%1 written").arg(Written);
    if (MetadataLost)
        parts << BatchText::tr("%1 without metadata").arg(MetadataLost);
    if (Failed)
        parts << BatchText::tr("%1 failed").arg(Failed);
    if (Skipped)
        parts << BatchText::tr("%1 skipped (already there)").arg(Skipped);
    if (Cancelled)
        parts << BatchText::tr("%1 cancelled").arg(Cancelled);
    return parts.join(QStringLiteral(", "));
}

TkxBatchPicture TkxBatchPicture::From(const TkxPictureInfo& entry)
{
    TkxBatchPicture picture;
    picture.FileName = entry.FileName;
    picture.SubFolder = entry.SubFolder;
    picture.Adjusted = true;
    picture.Angle = entry.Angle;
    picture.Flip = entry.Flip;
    picture.CropEnabled = entry.CropEnabled;
    picture.CropRect = entry.CropRect;
    return picture;
}

TkxBatchRender RenderWithClones(TkxPictureEntry& entry, const TkxItemList& styles,
                                const TkxItemList& watermarks, const std::atomic<bool>& stop,
                                TkxColourProfile colour)
{
    TkxRenderInput input;
    input.Colour = colour;
    input.Entry = entry;
    input.ReloadSource = true;
    input.KeepSource = false; // each picture is rendered once
    input.Styles = CloneItems(styles);
    input.Watermarks = CloneItems(watermarks);
    TkxRenderOutput out = RenderPicture(input, stop);
    TkxBatchRender render;
    render.Result = out.Result;
    render.Error = out.Error;
    render.Warning = out.Warning;
    render.Picture = std::move(out.Work);
    render.Profile = out.Profile;
    render.Facts = {out.Opaque, out.AsStored};
    return render;
}

TkxBatchGenerator::TkxBatchGenerator(TkxBatchOptions options)
    : FOptions(std::move(options))
{
    FOptions.DestFolder = WithTrailingSlash(FOptions.DestFolder);
}

QString TkxBatchGenerator::Prepare()
{
    const QString invalid = ValidateBatchOptions(FOptions);
    if (!invalid.isEmpty())
        return invalid;
    FCreatedFrom.clear();
    if (FOptions.SameFolder)
        return {};
    // The first folder of the destination that is not there yet: a run that writes nothing
    // leaves no folder behind.
    QString missing;
    for (QString folder = QDir::cleanPath(FOptions.DestFolder);
         !folder.isEmpty() && !QFileInfo::exists(folder);) {
        missing = folder;
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    const TkxStatus made = stampora::MakeFolders(FOptions.DestFolder);
    if (!made)
        return Named(FOptions.DestFolder,
                     BatchText::tr("cannot create the folder (%1)").arg(made.Reason()));
    FCreatedFrom = missing;
    return {};
}

void TkxBatchGenerator::SweepFolderOf(const QString& output)
{
    const QString folder = QFileInfo(output).path();
    {
        const std::lock_guard lock(FSweptLock);
        if (!FSwept.insert(folder).second)
            return;
    }
    RemoveStaleTemporaries(folder);
}

void TkxBatchGenerator::RemoveEmptyFolders(const QString& folder, const QString& upTo)
{
    // Folders of a tree made for pictures that did not come out, then the destination and the
    // parents this run made for it; rmdir leaves any that holds something.
    QDir dir(folder);
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        RemoveEmptyFolders(dir.filePath(sub), QString());
    if (upTo.isEmpty()) {
        QDir().rmdir(folder);
        return;
    }
    for (QString at = folder;; at = QFileInfo(at).path()) {
        if (!QDir().rmdir(at) || at == upTo || QFileInfo(at).path() == at)
            break;
    }
}

void TkxBatchGenerator::Finish(TkxBatchResult& result, const TkxBatchPicture& source,
                               TkxPictureEntry& entry, TkxBatchRender render)
{
    const TkxBitmap* picture = render.Picture.get();
    if (render.Result == TkxRenderOutput::Status::Stopped) {
        result.Result = TkxBatchResult::Status::Cancelled;
        return;
    }
    if (render.Result != TkxRenderOutput::Status::Finished || !picture) {
        // Nothing goes out for a picture that did not render whole: no other picture in its
        // place, and never one without the watermark that failed to draw.
        result.Result = TkxBatchResult::Status::Failed;
        result.Message = render.Error.isEmpty()
                             ? Named(result.Source, BatchText::tr("the render failed"))
                             : render.Error;
        return;
    }
    const TkxEncodedPicture encoded = EncodeBatchPicture(*render.Picture, entry, result.Output,
                                                         FOptions, render.Profile, render.Facts);
    const TkxSaveOutcome& saved = encoded.Outcome;
    if (saved.Result == TkxSaveOutcome::Status::Failed) {
        result.Result = TkxBatchResult::Status::Failed;
        result.Message = saved.Message;
        return;
    }
    // A picture of a folder tree goes into its own folder under the destination, made when its
    // first picture is ready (never for a run that writes nothing there).
    if (!source.SubFolder.isEmpty() && !FOptions.SameFolder) {
        const QString folder = QFileInfo(result.Output).path();
        const TkxStatus made = stampora::MakeFolders(folder);
        if (!made) {
            result.Result = TkxBatchResult::Status::Failed;
            result.Message =
                Named(folder, BatchText::tr("cannot create the folder (%1)").arg(made.Reason()));
            return;
        }
    }
    // What a run killed in this folder left behind goes before this run adds its own.
    SweepFolderOf(result.Output);
    for (;;) {
        const TkxResult<TkxPublishResult> published =
            result.Replaces ? ReplaceFile(result.Output, encoded.Bytes)
                            : PublishFile(result.Output, encoded.Bytes);
        QString error = published.Reason();
        if (published && published.Value() == TkxPublishResult::Written)
            break;
        if (published) { // the name is taken
            // Another run or program took the name since it was claimed. Skip and overwrite
            // meet it as they would have met it at the start: a second file under the next
            // name would make two runs of one list write every picture twice.
            if (FOptions.IfExists == TkxIfExists::Skip) {
                result.Result = TkxBatchResult::Status::Skipped;
                result.Message =
                    Named(result.Output, BatchText::tr("already there: left as it is"));
                return;
            }
            if (FOptions.IfExists == TkxIfExists::Overwrite) {
                struct stat info;
                QString refusal;
                if (::lstat(stampora::EncodeFileName(result.Output).constData(), &info) == 0)
                    refusal = ReplaceRefusal(info);
                if (refusal.isEmpty()) {
                    result.Replaces = true;
                    continue;
                }
                error = Named(result.Output, refusal);
            } else {
                // Rename: the next free name.
                TkxResult<QString> next = FNames.Claim(OutputName(
                    FOptions, result.Source, PositionOf(source, result), source.SubFolder));
                if (next) {
                    result.Output = std::move(next).Value();
                    result.Renamed = true;
                    continue;
                }
                error = next.Reason();
            }
        }
        result.Result = TkxBatchResult::Status::Failed;
        result.Message = error;
        return;
    }
    result.Result = StatusOf(saved.Result);
    result.NotHeld = encoded.NotHeld;
    result.Width = picture->Width();
    result.Height = picture->Height();
    result.Bytes = encoded.Bytes.size();
    if (saved.Result != TkxSaveOutcome::Status::Written) {
        result.Message = saved.Message;
        return;
    }

    // Both warnings of a written picture are the user's to know: a damaged source, and metadata
    // that had to be left out.
    QStringList warnings;
    for (const QString& warning : {render.Warning, saved.Message}) {
        if (!warning.isEmpty())
            warnings << warning;
    }
    result.Message = warnings.join(QStringLiteral("; "));
}

namespace {

// "EXIF, IPTC or XMP": the kinds by the names other programs give them.
QString KindNames(const TkxMetadataKinds& kinds)
{
    QStringList names;
    if (kinds.Exif)
        names << QStringLiteral("EXIF");
    if (kinds.Iptc)
        names << QStringLiteral("IPTC");
    if (kinds.Xmp)
        names << QStringLiteral("XMP");
    if (kinds.Comment)
        names << BatchText::tr("comments");
    const QString last = names.takeLast();
    return names.isEmpty() ? last
                           : BatchText::tr("%1 or %2").arg(names.join(QStringLiteral(", ")), last);
}

// Each worker renders from item lists of its own, cloned on the thread that calls Run, where the
// items live: no worker ever reads an item another thread may touch.
struct ItemLists {
    TkxItemList Styles;
    TkxItemList Watermarks;
};

std::vector<ItemLists> CloneForWorkers(int workers, const TkxItemList& styles,
                                       const TkxItemList& watermarks)
{
    std::vector<ItemLists> lists(static_cast<std::size_t>(workers));
    for (ItemLists& own : lists) {
        own.Styles = CloneItems(styles);
        own.Watermarks = CloneItems(watermarks);
    }
    return lists;
}

// Hands each input that ended (its index, from endedAt) to report on the calling thread, until
// no worker is running. Reported outside the lock: a slow progress display never holds up a
// worker.
template <typename Report>
void ReportUntilDone(std::mutex& mutex, std::condition_variable& ended, std::deque<int>& endedAt,
                     const int& running, Report report)
{
    for (;;) {
        std::deque<int> batch;
        bool finished;
        {
            std::unique_lock lock(mutex);
            ended.wait(lock, [&] { return !endedAt.empty() || running == 0; });
            batch.swap(endedAt);
            finished = running == 0;
        }
        for (const int index : batch)
            report(index);
        if (finished)
            break;
    }
}

// Only this share's pictures are reported: their results, in input order.
std::vector<TkxBatchResult> ResultsOfShare(std::vector<TkxBatchResult>& results,
                                           const std::vector<bool>& mine, int total)
{
    std::vector<TkxBatchResult> own;
    own.reserve(std::size_t(total));
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (mine[i])
            own.push_back(std::move(results[i]));
    }
    return own;
}

} // namespace

TkxBatchRun TkxBatchGenerator::Conclude(std::vector<TkxBatchResult> results)
{
    TkxBatchRun run;
    // Once for the run, not once a picture: the format is the run's, and a list of the same
    // words for each picture would bury the pictures' own warnings.
    TkxMetadataKinds notHeld;
    int without = 0;
    int written = 0;
    for (TkxBatchResult& result : results) {
        if (result.Result == TkxBatchResult::Status::Written ||
            result.Result == TkxBatchResult::Status::MetadataLost) {
            ++written;
            notHeld |= result.NotHeld;
            without += result.NotHeld.Any() ? 1 : 0;
        }
        switch (result.Result) {
        case TkxBatchResult::Status::Written:
            ++run.Written;
            continue;
        case TkxBatchResult::Status::MetadataLost:
            ++run.MetadataLost;
            continue;
        case TkxBatchResult::Status::Failed:
            ++run.Failed;
            break;
        case TkxBatchResult::Status::Skipped:
            ++run.Skipped;
            continue; // Output names the file that was there
        case TkxBatchResult::Status::Cancelled:
            ++run.Cancelled;
            if (result.Message.isEmpty())
                result.Message = Named(result.Source, BatchText::tr("cancelled"));
            break;
        }
        // The name it was given stayed claimed until now, so that which names the others got
        // never depends on when this one failed; nothing of it is on disk.
        result.Output.clear();
    }
    if (notHeld.Any())
        run.Notes << BatchText::tr("%1 cannot hold %2; it was left out of the pictures whose "
                                   "sources had it (%3 of %4)")
                         .arg(FindOutputFormat(FOptions.Format)->Caption(), KindNames(notHeld))
                         .arg(without)
                         .arg(written);
    run.Results = std::move(results);
    return run;
}

TkxBatchRun TkxBatchGenerator::Run(const QStringList& files, const TkxItemList& styles,
                                   const TkxItemList& watermarks, int jobs)
{
    std::vector<TkxBatchPicture> pictures(std::size_t(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i)
        pictures[std::size_t(i)].FileName = files[i];
    return Run(pictures, styles, watermarks, jobs);
}

// Renders a picture whose name is claimed, once the memory it needs is free, and saves it.
void TkxBatchGenerator::RenderReserved(TkxBatchResult& result, const TkxBatchPicture& picture,
                                       const TkxItemList& styles, const TkxItemList& watermarks)
{
    // What the picture will take, from its header: a picture that does not fit beside the
    // others waits for them rather than pushing the machine into swap.
    const qint64 need = EstimateRenderBytes(
        CreateDefaultFilter()->GetImageSize(picture.FileName).ValueOr({}), styles);
    if (need > FMemoryLimit) {
        result.Result = TkxBatchResult::Status::Failed;
        result.Message =
            Named(result.Source, BatchText::tr("needs about %1 MB of memory to render, more than "
                                               "the run may take (%2 MB)")
                                     .arg(need >> 20)
                                     .arg(FMemoryLimit >> 20));
        return;
    }
    if (!AcquireMemory(need)) {
        result.Result = TkxBatchResult::Status::Cancelled;
        return;
    }
    QElapsedTimer clock;
    clock.start();
    try {
        TkxPictureEntry entry(picture.FileName);
        if (picture.Adjusted) {
            entry.Angle = picture.Angle;
            entry.Flip = picture.Flip;
            entry.CropEnabled = picture.CropEnabled;
            entry.CropRect = picture.CropRect;
        }
        Finish(result, picture, entry,
               RenderWithClones(entry, styles, watermarks, FCancel, FOptions.ColourProfile));
        result.Milliseconds = clock.elapsed();
    } catch (const std::bad_alloc&) {
        result.Result = TkxBatchResult::Status::Failed;
        result.Message = Named(result.Source, BatchText::tr("not enough memory"));
    } catch (const std::exception& e) {
        result.Result = TkxBatchResult::Status::Failed;
        result.Message = Named(result.Source, QString::fromUtf8(e.what()));
    }
    ReleaseMemory(need);
}

TkxBatchRun TkxBatchGenerator::Run(const std::vector<TkxBatchPicture>& pictures,
                                   const TkxItemList& styles, const TkxItemList& watermarks,
                                   int jobs)
{
    TkxBatchRun refused;
    refused.Error = Prepare();
    if (!refused.Error.isEmpty())
        return refused;
    const int count = int(pictures.size());
    std::vector<TkxBatchResult> results(pictures.size());
    std::vector<bool> mine(pictures.size());
    int total = 0; // the pictures of this share
    for (int i = 0; i < count; ++i) {
        TkxBatchResult& result = results[std::size_t(i)];
        result.Index = i;
        result.Source = pictures[std::size_t(i)].FileName;
        mine[std::size_t(i)] = InShare(pictures[std::size_t(i)], result);
        total += mine[std::size_t(i)] ? 1 : 0;
    }
    NoteSources(pictures);
    FMemoryLimit = FOptions.MemoryLimit > 0 ? FOptions.MemoryLimit : DefaultMemoryBudget();
    FMemoryInUse = 0;

    const int workers = std::clamp(jobs, 1, std::max(1, total));
    std::vector<ItemLists> lists = CloneForWorkers(workers, styles, watermarks);

    std::mutex mutex;
    std::condition_variable ended;
    int next = 0;            // the next input to dispatch
    int running = workers;   // workers that have not returned
    std::deque<int> endedAt; // inputs that ended, not yet reported

    const auto work = [&](ItemLists& own) {
        for (;;) {
            int index;
            bool reserved;
            {
                // Dispatch and reservation are one step under the lock: names are taken in
                // input order whatever the timing of the renders.
                const std::lock_guard lock(mutex);
                // The pictures of the other shares take their names as one run of the whole
                // list would give them.
                while (next < count && !mine[std::size_t(next)]) {
                    const TkxBatchPicture& other = pictures[std::size_t(next)];
                    (void)FNames.ClaimUnseen(
                        OutputName(FOptions, other.FileName,
                                   PositionOf(other, results[std::size_t(next)]), other.SubFolder));
                    ++next;
                }
                if (next >= count || FCancel.load())
                    break;
                index = next++;
                reserved = Reserve(results[std::size_t(index)], pictures[std::size_t(index)]);
            }
            TkxBatchResult& result = results[std::size_t(index)];
            const TkxBatchPicture& picture = pictures[std::size_t(index)];
            if (reserved)
                RenderReserved(result, picture, own.Styles, own.Watermarks);
            {
                const std::lock_guard lock(mutex);
                endedAt.push_back(index);
            }
            ended.notify_one();
        }
        {
            const std::lock_guard lock(mutex);
            --running;
        }
        ended.notify_one();
    };

    std::vector<std::thread> threads;
    threads.reserve(std::size_t(workers));
    for (ItemLists& own : lists) {
        try {
            threads.emplace_back(work, std::ref(own));
        } catch (const std::system_error&) {
            const std::lock_guard lock(mutex);
            --running; // fewer workers: the others take its share
        }
    }
    if (threads.empty()) {
        // Not one thread to spare: the calling thread does the work, and reports after.
        running = 1;
        work(lists.front());
    }

    int done = 0;
    ReportUntilDone(mutex, ended, endedAt, running, [&](int index) {
        ++done;
        if (OnProgress)
            OnProgress(results[std::size_t(index)], done, total);
    });
    for (std::thread& thread : threads)
        thread.join();
    TkxBatchRun run = Conclude(ResultsOfShare(results, mine, total));
    if (run.Written + run.MetadataLost == 0 && !FCreatedFrom.isEmpty())
        RemoveEmptyFolders(QDir::cleanPath(FOptions.DestFolder), FCreatedFrom);
    return run;
}
