// TkxPlanTask: the names a run would write ("Names..."), worked out on a thread of the task's
// own. A plan reads every picture whose name template asks for its metadata ({exif:Model}): a
// few seconds for thousands of pictures, which the window must not wait for. How far the plan
// has got, and the plan itself, arrive on the main thread as signals.
//
// The task takes copies of the options and the pictures when it is made: the window may change
// them while it plans. Destroying it stops the plan at the next picture and waits for that one;
// nothing arrives after it is gone.
//
// Thread affinity: main thread (make, Start, destroy there; signals arrive there).
#pragma once

#include "batch_run.h"
#include "worker_thread.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <vector>

class TkxPlanTask : public QObject {
    Q_OBJECT
public:
    TkxPlanTask(TkxBatchOptions options, std::vector<TkxBatchPicture> pictures,
                QObject* parent = nullptr);
    ~TkxPlanTask() override;

    // Starts planning; Finished follows unless the task is destroyed first.
    void Start();
    bool Running() const { return FWorker.Running(); }
    int Total() const { return int(FPictures.size()); }
    // Valid once Finished has been emitted.
    const std::vector<TkxBatchResult>& Result() const { return FPlan; }

    // For tests: called on the task's thread before each picture is planned; a test that blocks
    // in it holds the plan there. Set it before Start.
    std::function<void()> WorkerGate;

signals:
    // done of Total() pictures are planned. Not every step is reported: a new report is sent
    // when the last one has arrived, so that a fast plan does not flood the window.
    void Progress(int done, int total);
    // The plan is complete; Result() holds it.
    void Finished();

private:
    void ReportProgress();

    TkxBatchGenerator FGenerator;
    std::vector<TkxBatchPicture> FPictures;
    // Written by the plan, read once it has ended.
    std::vector<TkxBatchResult> FPlan;
    std::atomic<int> FDone{0};
    std::atomic<bool> FReportPending{false};
    TkxWorkerThread FWorker;
};
