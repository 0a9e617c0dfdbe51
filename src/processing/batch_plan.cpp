#include "batch_run.h"
#include "batch_text.h"
#include "file_system.h"

#include <sys/stat.h>

// The decisions a run makes for each picture before any renders: its output name, claimed in
// input order as the if-exists policy says, and whether it is rendered at all; and the plan,
// which makes those decisions alone.
bool TkxBatchGenerator::Reserve(TkxBatchResult& result, const TkxBatchPicture& picture)
{
    const TkxOutputName first =
        OutputName(FOptions, result.Source, PositionOf(picture, result), picture.SubFolder);
    if (FOptions.IfExists == TkxIfExists::Rename) {
        TkxResult<QString> claimed = FNames.Claim(first);
        if (!claimed) {
            result.Result = TkxBatchResult::Status::Failed;
            result.Message = claimed.Reason();
            return false;
        }
        result.Output = std::move(claimed).Value();
        result.Renamed = result.Output != first.Path();
        return true;
    }
    // Skip and overwrite give each picture the name one run gives it whatever is on disk (the
    // run's own collisions still count on), so that running again, or running one share of a
    // list again, meets the same names: skipped where they are there, or replaced.
    result.Output = FNames.ClaimUnseen(first);
    result.Renamed = result.Output != first.Path();
    struct stat info;
    if (::lstat(stampora::EncodeFileName(result.Output).constData(), &info) != 0)
        return true; // free (or a folder that is not there yet)
    if (FOptions.IfExists == TkxIfExists::Skip) {
        result.Result = TkxBatchResult::Status::Skipped;
        result.Message = Named(result.Output, BatchText::tr("already there: left as it is"));
        return false;
    }
    if (const QString refusal = ReplaceRefusal(info); !refusal.isEmpty()) {
        result.Result = TkxBatchResult::Status::Failed;
        result.Message = Named(result.Output, refusal);
        result.Output.clear();
        return false;
    }
    result.Replaces = true;
    return true;
}

QString TkxBatchGenerator::ReplaceRefusal(const struct stat& info) const
{
    if (FSources.count({info.st_dev, info.st_ino}) != 0)
        return BatchText::tr("is a source picture of this run: never replaced");
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
        return BatchText::tr("cannot be replaced (%1)")
            .arg(stampora::NotRegularReason(info.st_mode));
    return {};
}

int TkxBatchGenerator::PositionOf(const TkxBatchPicture& picture, const TkxBatchResult& result)
{
    return picture.Position >= 0 ? picture.Position : result.Index;
}

void TkxBatchGenerator::NoteSources(const std::vector<TkxBatchPicture>& pictures)
{
    FSources.clear();
    if (FOptions.IfExists != TkxIfExists::Overwrite)
        return;
    for (const TkxBatchPicture& picture : pictures) {
        struct stat info;
        if (::stat(stampora::EncodeFileName(picture.FileName).constData(), &info) == 0)
            FSources.insert({info.st_dev, info.st_ino});
    }
}

std::vector<TkxBatchResult>
TkxBatchGenerator::Plan(const std::vector<TkxBatchPicture>& pictures,
                        const std::function<void(int done, int total)>& step)
{
    std::vector<TkxBatchResult> planned;
    if (!ValidateBatchOptions(FOptions).isEmpty())
        return planned;
    NoteSources(pictures);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (step)
            step(int(i), int(pictures.size()));
        if (CancelRequested())
            break;
        TkxBatchResult result;
        result.Index = int(i);
        result.Source = pictures[i].FileName;
        if (!InShare(pictures[i], result)) {
            (void)FNames.ClaimUnseen(OutputName(
                FOptions, result.Source, PositionOf(pictures[i], result), pictures[i].SubFolder));
            continue;
        }
        if (Reserve(result, pictures[i]))
            result.Result = TkxBatchResult::Status::Written; // would be
        planned.push_back(std::move(result));
    }
    return planned;
}

bool TkxBatchGenerator::InShare(const TkxBatchPicture& picture, const TkxBatchResult& result) const
{
    return FShareCount <= 1 || PositionOf(picture, result) % FShareCount == FShareIndex;
}
