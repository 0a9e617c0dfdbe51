#include "worker_thread.h"

#include <cerrno>
#include <sched.h>
#include <system_error>

TkxWorkerThread::TkxWorkerThread(QObject* owner)
    : FOwner(owner)
{
}

TkxWorkerThread::TkxWorkerThread(QObject* owner, Settings settings)
    : FOwner(owner)
    , FSettings(settings)
{
}

TkxWorkerThread::~TkxWorkerThread()
{
    Stop();
}

void TkxWorkerThread::Start(std::function<void()> job, std::function<void()> ended)
{
    Stop();
    ++FSerial;
    FStop.store(false);
    FJob = std::move(job);
    FEnded = std::move(ended);

    // A pthread rather than std::thread: the stack size is a setting of the thread's own.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (FSettings.StackBytes > 0)
        pthread_attr_setstacksize(&attributes, FSettings.StackBytes);
    const int failed = pthread_create(&FThread, &attributes, &TkxWorkerThread::Main, this);
    pthread_attr_destroy(&attributes);
    if (failed) {
        FJob = nullptr;
        FEnded = nullptr;
        throw std::system_error(failed, std::generic_category(), "no thread for the worker");
    }
    FJoinable = true;
    FRunning = true;
}

void* TkxWorkerThread::Main(void* self) noexcept
{
    auto* worker = static_cast<TkxWorkerThread*>(self);
    if (worker->FSettings.Idle) {
        // Best effort: a system that refuses the idle class runs the job at normal priority.
        const sched_param none{};
        (void)pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
    }
    worker->FJob();
    // The job's last word: the owner joins the thread (which has nothing left to do) and hears
    // of the end. A Stop or Start since then has joined it already, and drops this.
    stampora::PostTo(worker->FOwner, [worker, serial = worker->FSerial] {
        if (serial != worker->FSerial)
            return;
        worker->Join();
        worker->FRunning = false;
        worker->FJob = nullptr; // its captures go on the owner's thread
        // Moved out first: the end may destroy the owner, and this worker with it.
        const std::function<void()> ended = std::move(worker->FEnded);
        if (ended)
            ended();
    });
    return nullptr;
}

void TkxWorkerThread::Stop()
{
    if (!FJoinable)
        return;
    FStop.store(true);
    Join();
    ++FSerial;
    FRunning = false;
    FJob = nullptr;
    FEnded = nullptr;
}

void TkxWorkerThread::Join()
{
    if (!FJoinable)
        return;
    pthread_join(FThread, nullptr);
    FJoinable = false;
}
