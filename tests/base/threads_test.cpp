// The worker thread's promises to its owner, and the parallel loop's.
#include "parallel.h"
#include "test_support.h"
#include "worker_thread.h"

#include <QCoreApplication>
#include <QObject>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// What arrived on the owner's thread, in order, and how much had when the end came.
struct Owner {
    QObject Context;
    std::vector<int> Arrived;
    int Ends = 0;
    std::size_t ArrivedAtEnd = 0;
    TkxWorkerThread Worker{&Context};

    // A job that posts 0 … count − 1, each once gate lets it.
    void StartCounting(int count, QSemaphore* gate = nullptr)
    {
        Worker.Start(
            [this, count, gate] {
                for (int i = 0; i < count && !Worker.StopRequested(); ++i) {
                    // Held at the gate, a checkpoint like any job's.
                    while (gate && !gate->tryAcquire(1, 5)) {
                        if (Worker.StopRequested())
                            return;
                    }
                    Worker.Post([this, i] { Arrived.push_back(i); });
                }
            },
            [this] {
                ++Ends;
                ArrivedAtEnd = Arrived.size();
            });
    }
};

TEST(WorkerThread, PostsArriveInOrderBeforeTheEnd)
{
    Owner owner;
    owner.StartCounting(200);
    EXPECT_TRUE(owner.Worker.Running());
    ASSERT_TRUE(WaitFor([&] { return owner.Ends == 1; }));
    EXPECT_FALSE(owner.Worker.Running());
    EXPECT_EQ(owner.ArrivedAtEnd, 200u);
    ASSERT_EQ(owner.Arrived.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(owner.Arrived[std::size_t(i)], i);
}

// Stop waits for the job and drops what it posted and its end; a restart drops the old job's
// posts too, and only the new job's arrive.
TEST(WorkerThread, AStoppedOrReplacedJobDeliversNothingMore)
{
    Owner owner;
    QSemaphore gate;
    owner.StartCounting(1000, &gate);
    gate.release(3);
    // Three posts are on their way (or already queued); none is delivered after the stop.
    while (gate.available() > 0)
        std::this_thread::yield();
    owner.Worker.Stop();
    EXPECT_FALSE(owner.Worker.Running());
    QCoreApplication::processEvents();
    EXPECT_TRUE(owner.Arrived.empty());
    EXPECT_EQ(owner.Ends, 0);

    gate.release(1000);
    owner.StartCounting(5, &gate);
    owner.StartCounting(2); // replaces it: the first job is stopped, its posts dropped
    ASSERT_TRUE(WaitFor([&] { return owner.Ends == 1; }));
    EXPECT_EQ(owner.Arrived, (std::vector<int>{0, 1}));
}

// A job only asked to stop ends at its next checkpoint by itself and still reports its end.
TEST(WorkerThread, AJobLetGoEndsOnItsOwnAndSaysSo)
{
    Owner owner;
    QSemaphore gate;
    owner.StartCounting(1000, &gate);
    owner.Worker.RequestStop();
    EXPECT_TRUE(owner.Worker.Running()); // not waited for
    gate.release(1000);
    ASSERT_TRUE(WaitFor([&] { return owner.Ends == 1; }));
    EXPECT_LE(owner.Arrived.size(), 1u);
}

// The owner going first: the worker is stopped and joined, and nothing arrives afterwards.
TEST(WorkerThread, NothingArrivesAfterTheOwnerIsGone)
{
    auto arrived = std::make_shared<std::atomic<int>>(0);
    {
        QSemaphore gate;
        Owner owner;
        owner.Worker.Start([&owner, &gate, arrived] {
            gate.tryAcquire(1, 60000);
            owner.Worker.Post([arrived] { ++*arrived; });
        });
        gate.release();
        // The post may or may not be queued when the owner goes; either way it is dropped.
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(arrived->load(), 0);
}

TEST(WorkerThread, TheEndMayDestroyTheOwner)
{
    auto owner = std::make_unique<Owner>();
    bool ended = false;
    owner->Worker.Start([] {},
                        [&] {
                            owner.reset();
                            ended = true;
                        });
    ASSERT_TRUE(WaitFor([&] { return ended; }));
    EXPECT_FALSE(owner);
}

TEST(RunParts, EveryPartRunsOnceAndTheFirstFailureComesOut)
{
    for (const int parts : {0, 1, 2, 7}) {
        std::vector<std::atomic<int>> runs(std::size_t(std::max(parts, 1)));
        stampora::RunParts(parts, [&](int i) { ++runs[std::size_t(i)]; });
        for (int i = 0; i < parts; ++i)
            EXPECT_EQ(runs[std::size_t(i)].load(), 1) << parts << " parts, part " << i;
    }

    std::atomic<int> ended{0};
    EXPECT_THROW(stampora::RunParts(4,
                                    [&](int i) {
                                        if (i == 2)
                                            throw std::runtime_error("part 2");
                                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                        ++ended;
                                    }),
                 std::runtime_error);
    EXPECT_EQ(ended.load(), 3); // every other part had ended before the call did
}

} // namespace
