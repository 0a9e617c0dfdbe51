#include "generation_task.h"

#include "thread_handoff.h"

#include <QMetaObject>

#include <utility>

TkxGenerationTask::TkxGenerationTask(TkxBatchOptions options, std::vector<TkxBatchPicture> pictures,
                                     const TkxLook& look, int jobs, QObject* parent)
    : QObject(parent)
    , FGenerator(std::move(options))
    , FPictures(std::move(pictures))
    , FStyles(CloneItems(look.Styles()))
    , FWatermarks(CloneItems(look.Watermarks()))
    , FJobs(jobs)
{
}

TkxGenerationTask::~TkxGenerationTask()
{
    FGenerator.Cancel();
    if (FThread.joinable())
        FThread.join();
}

void TkxGenerationTask::Start()
{
    if (FRunning || FThread.joinable())
        return;
    FRunning = true;
    // Reported from the run's thread; emitted on the main thread, in the order pictures end.
    FGenerator.OnProgress = [this](const TkxBatchResult& result, int done, int total) {
        stampora::PostTo(this, [this, result, done, total] { emit Progress(result, done, total); });
    };
    FThread = std::thread([this] {
        TkxBatchRun run = FGenerator.Run(FPictures, FStyles, FWatermarks, FJobs);
        stampora::PostTo(this, [this, run = std::move(run)]() mutable {
            FThread.join(); // it has nothing left to do
            FRun = std::move(run);
            FRunning = false;
            emit Finished();
        });
    });
}
