// TkxGenerationTask: a batch run for the window. The generator runs on a thread of the task's
// own, with the command's workers (one per processor by default), so that the window stays
// responsive and writes what the command writes for the same pictures. Each picture's result,
// and the end of the run, arrive on the main thread as signals.
//
// The task takes copies of everything it uses when it is made (the options, the pictures with
// their turns and crops, clones of the look's items): the window may change any of them while
// it runs.
//
// Thread affinity: main thread (make, Start, Cancel, destroy there; signals arrive there).
#pragma once

#include "batch_run.h"
#include "look.h"
#include "worker_thread.h"

#include <QObject>

#include <vector>

class TkxGenerationTask : public QObject {
    Q_OBJECT
public:
    TkxGenerationTask(TkxBatchOptions options, std::vector<TkxBatchPicture> pictures,
                      const TkxLook& look, int jobs, QObject* parent = nullptr);
    // Cancels a run under way and waits for its thread (the renders stop at their next
    // checkpoint).
    ~TkxGenerationTask() override;

    // Starts the run; Finished follows, whatever happens.
    void Start();
    // Pictures not yet started are left out, renders under way stop at their next checkpoint.
    void Cancel() { FGenerator.Cancel(); }
    bool Running() const { return FWorker.Running(); }

    const TkxBatchOptions& Options() const { return FGenerator.Options(); }
    int Total() const { return int(FPictures.size()); }
    // Valid once Finished has been emitted.
    const TkxBatchRun& Result() const { return FRun; }

signals:
    // A picture ended (written, failed or cancelled): done of total have ended.
    void Progress(const TkxBatchResult& result, int done, int total);
    // The run ended; Result() holds every picture's outcome.
    void Finished();

private:
    TkxBatchGenerator FGenerator;
    std::vector<TkxBatchPicture> FPictures;
    TkxItemList FStyles;
    TkxItemList FWatermarks;
    int FJobs;
    // Written by the run, read once it has ended.
    TkxBatchRun FRun;
    TkxWorkerThread FWorker;
};
