// TkxWorkerThread: the one way an object of the main thread (its owner) runs work in the
// background. One job at a time runs on a thread of its own; it can be asked to stop, and what
// it hands back arrives on the owner's thread as queued calls, in the order it was posted. The
// worker belongs to its owner (a member of it), so:
// - destroying the owner stops the job and waits for its thread: nothing the job reads goes
//   before it has ended;
// - nothing the job posted arrives once the owner is gone (the owner is the calls' context);
// - a job replaced by another (Start) or stopped with Stop delivers nothing more: what it posted
//   and has not arrived yet is dropped, so no result of an older job reaches a newer one;
// - a job only asked to stop (RequestStop) is let go: it ends on its own at its next
//   checkpoint, and what it posts and its end still arrive, so that its owner learns it ended
//   without waiting for it.
// Hand-offs go through stampora::PostTo, and the thread is joined: the thread sanitizer sees
// both.
//
// Thread affinity: main thread (the owner's), except StopFlag/StopRequested and Post, which
// are for the job.
#pragma once

#include "thread_handoff.h"

#include <QObject>

#include <atomic>
#include <cstddef>
#include <functional>
#include <pthread.h>
#include <utility>

class TkxWorkerThread {
public:
    struct Settings {
        // The lowest scheduling class: the job takes only what nothing else wants.
        bool Idle = false;
        // The thread's stack; 0 for the system's default.
        std::size_t StackBytes = 0;
    };

    explicit TkxWorkerThread(QObject* owner);
    TkxWorkerThread(QObject* owner, Settings settings);
    // Stops the job and waits for its thread.
    ~TkxWorkerThread();
    TkxWorkerThread(const TkxWorkerThread&) = delete;
    TkxWorkerThread& operator=(const TkxWorkerThread&) = delete;

    // Runs job on a new thread, with the stop request cleared. ended, when given, is called on
    // the owner's thread after everything the job posted, once the job has returned and its
    // thread is gone; what the job wrote is then the owner's to read. A job still under way is
    // stopped first (Stop). Throws std::system_error when no thread can be made.
    void Start(std::function<void()> job, std::function<void()> ended = {});
    // Asks the job to stop at its next checkpoint, and returns at once.
    void RequestStop() { FStop.store(true); }
    // Asks the job to stop and waits for its thread; what it posted and has not arrived yet,
    // and its end, are dropped.
    void Stop();
    // A job was started and its end has not been handled yet.
    bool Running() const { return FRunning; }

    // For the job: the stop request, to check at its checkpoints.
    const std::atomic<bool>& StopFlag() const { return FStop; }
    bool StopRequested() const { return FStop.load(); }

    // For the job: calls work on the owner's thread, after what the job posted before, unless
    // the job has been stopped with Stop or replaced meanwhile, or the owner is gone.
    template <typename Work> void Post(Work&& work)
    {
        // Start and Stop change the serial only while no job runs (before the thread starts,
        // after it has been joined), so the job reads it without a race.
        const quint64 serial = FSerial;
        stampora::PostTo(FOwner, [this, serial, work = std::forward<Work>(work)]() mutable {
            if (serial == FSerial)
                work();
        });
    }

private:
    static void* Main(void* self) noexcept;
    void Join();

    QObject* FOwner;
    Settings FSettings;
    std::function<void()> FJob;
    std::function<void()> FEnded;
    std::atomic<bool> FStop{false};
    bool FRunning = false;
    bool FJoinable = false;
    // Grows with every Start and Stop: what an earlier job posted is dropped on arrival.
    quint64 FSerial = 0;
    pthread_t FThread{};
};
