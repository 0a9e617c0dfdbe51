/*
 * Runs a TkxBatchGenerator on a thread of its own over copied options, pictures and cloned items,
 * and turns each picture's result and the end of the run into signals.
 */
#include "generation_task.h"

#include <utility>

TkxGenerationTask::TkxGenerationTask(TkxBatchOptions options, std::vector<TkxBatchPicture> pictures,
                                     const TkxLook& look, int jobs, QObject* parent)
    : QObject(parent)
    , FGenerator(std::move(options))
    , FPictures(std::move(pictures))
    , FStyles(CloneItems(look.Styles()))
    , FWatermarks(CloneItems(look.Watermarks()))
    , FJobs(jobs)
    , FWorker(this)
{
}

TkxGenerationTask::~TkxGenerationTask()
{
    FGenerator.Cancel();
    FWorker.Stop();
}

void TkxGenerationTask::Start()
{
    if (FWorker.Running())
        return;
    // Reported from the run's thread; emitted on the main thread, in the order pictures end.
    FGenerator.OnProgress = [this](const TkxBatchResult& result, int done, int total) {
        // The lambda captures the result by value, so the posted call still holds it after the
        // run's thread has moved on.
        FWorker.Post([this, result, done, total] { emit Progress(result, done, total); });
    };
    FWorker.Start([this] { FRun = FGenerator.Run(FPictures, FStyles, FWatermarks, FJobs); },
                  [this] { emit Finished(); });
}
