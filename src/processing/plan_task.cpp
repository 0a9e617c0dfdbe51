#include "plan_task.h"

#include "thread_handoff.h"

#include <utility>

TkxPlanTask::TkxPlanTask(TkxBatchOptions options, std::vector<TkxBatchPicture> pictures,
                         QObject* parent)
    : QObject(parent)
    , FGenerator(std::move(options))
    , FPictures(std::move(pictures))
{
}

TkxPlanTask::~TkxPlanTask()
{
    FGenerator.Cancel();
    if (FThread.joinable())
        FThread.join();
}

void TkxPlanTask::Start()
{
    if (FRunning || FThread.joinable())
        return;
    FRunning = true;
    FThread = std::thread([this] {
        std::vector<TkxBatchResult> plan = FGenerator.Plan(FPictures, [this](int done, int) {
            FDone.store(done);
            // One report on its way at a time: the window reads the latest count when it
            // arrives.
            if (!FReportPending.exchange(true))
                stampora::PostTo(this, [this] { ReportProgress(); });
            if (WorkerGate)
                WorkerGate();
        });
        if (FGenerator.CancelRequested())
            return; // the task is being destroyed: nobody waits for the plan
        stampora::PostTo(this, [this, plan = std::move(plan)]() mutable {
            FThread.join(); // it has nothing left to do
            FPlan = std::move(plan);
            FRunning = false;
            FDone.store(Total());
            emit Progress(Total(), Total());
            emit Finished();
        });
    });
}

void TkxPlanTask::ReportProgress()
{
    FReportPending.store(false);
    if (FRunning)
        emit Progress(FDone.load(), Total());
}
