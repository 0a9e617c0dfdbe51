/*
 * Runs the generator's plan for the given pictures on the worker thread; progress counts from the
 * worker reach the window through posted reports, and Finished follows the worker's end.
 */
#include "plan_task.h"

#include <utility>

TkxPlanTask::TkxPlanTask(TkxBatchOptions options, std::vector<TkxBatchPicture> pictures,
                         QObject* parent)
    : QObject(parent)
    , FGenerator(std::move(options))
    , FPictures(std::move(pictures))
    , FWorker(this)
{
}

TkxPlanTask::~TkxPlanTask()
{
    FGenerator.Cancel();
    FWorker.Stop();
}

void TkxPlanTask::Start()
{
    // A second Start while the plan runs is ignored.
    if (FWorker.Running())
        return;
    FWorker.Start(
        [this] {
            FPlan = FGenerator.Plan(FPictures, [this](int done, int) {
                FDone.store(done);
                // One report on its way at a time: the window reads the latest count when it
                // arrives.
                if (!FReportPending.exchange(true))
                    FWorker.Post([this] { ReportProgress(); });
                if (WorkerGate)
                    WorkerGate();
            });
        },
        [this] {
            // The end reports every picture done, whatever the last callback counted.
            FDone.store(Total());
            emit Progress(Total(), Total());
            emit Finished();
        });
}

void TkxPlanTask::ReportProgress()
{
    // Cleared before the count is read, so a count stored after this posts a fresh report.
    FReportPending.store(false);
    if (FWorker.Running())
        emit Progress(FDone.load(), Total());
}
