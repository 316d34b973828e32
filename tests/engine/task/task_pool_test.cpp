/*
 * Spawns small callables on a task pool and checks what their handles report: not ready, a value
 * that can be taken once, or an error with its kind. Semaphores hold tasks at known points, so
 * that a test can drop a handle, detach it or shut the pool down while work is surely running or
 * queued. Shutdown asks running tasks to stop, waits for them and cancels those that have not
 * started, so tests that need a task to run wait for it to start first. The detach tests read the
 * log through a capturing sink.
 */
#include "engine/task/task_pool.hpp"

#include "engine/log/log.hpp"
#include "engine/task/channel.hpp"
#include "tests/engine/support/capturing_sink.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <semaphore>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using engine::TaskError;
using engine::TaskPool;

TEST(TaskPool, TaskIsPolledUntilReadyAndItsValueTakenOnce) {
    TaskPool pool(2);
    std::binary_semaphore go(0);
    auto task = pool.spawn([&] {
        go.acquire();
        return std::string("catalogue");
    });
    EXPECT_TRUE(task.valid());
    EXPECT_FALSE(task.is_ready());
    // Taking too early gives NotReady and uses nothing up: the same handle yields the value once
    // the task is done.
    auto early = task.take();
    ASSERT_FALSE(early);
    EXPECT_EQ(early.error().kind, TaskError::Kind::NotReady);

    go.release();
    ASSERT_TRUE(task.wait_for(5s));
    EXPECT_TRUE(task.is_ready());
    auto result = task.take();
    ASSERT_TRUE(result);
    EXPECT_EQ(result.value(), "catalogue");

    auto again = task.take();
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().kind, TaskError::Kind::AlreadyTaken);
}

TEST(TaskPool, AThrowingTaskFinishesWithItsMessage) {
    TaskPool pool(1);
    auto task = pool.spawn([]() -> int { throw std::runtime_error("Could not read items file"); });
    ASSERT_TRUE(task.wait_for(5s));
    auto result = task.take();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, TaskError::Kind::Failed);
    EXPECT_EQ(result.error().message, "Could not read items file");
    // Reading the value of a failed result throws, so callers have to test the result first.
    EXPECT_THROW(result.value(), engine::BadExpectedAccess);
}

TEST(TaskPool, VoidTasksReportCompletionAndFailure) {
    TaskPool pool(1);
    std::atomic<bool> ran = false;
    auto fine = pool.spawn([&] { ran = true; });
    // Throws an int, which is no std::exception and has no message text. The pool must still catch
    // it and report Failed, so only the kind is checked.
    auto broken = pool.spawn([] { throw 42; });
    ASSERT_TRUE(fine.wait_for(5s));
    ASSERT_TRUE(broken.wait_for(5s));
    EXPECT_TRUE(fine.take());
    EXPECT_TRUE(ran);
    auto failure = broken.take();
    ASSERT_FALSE(failure);
    EXPECT_EQ(failure.error().kind, TaskError::Kind::Failed);
}

TEST(TaskPool, EmptyHandleIsNeverReadyAndTakesAnError) {
    engine::Task<int> none;
    EXPECT_FALSE(none.valid());
    EXPECT_FALSE(none.is_ready());
    EXPECT_EQ(none.take().error().kind, TaskError::Kind::NoTask);
}

// The frame drops or replaces a handle while its task is still blocked: that
// must return at once, and the task must still run to its end.
TEST(TaskPool, DroppingOrReplacingAHandleNeitherWaitsNorStopsTheTask) {
    // Two threads are held by the blocked tasks and the third is for the replacement. With only
    // two, the replacement would stay queued, since `go` is released only after it has been waited
    // for.
    TaskPool pool(3);
    std::counting_semaphore<> started(0);
    std::counting_semaphore<> go(0);
    std::atomic<int> finished = 0;
    auto blocked = [&] {
        started.release();
        go.acquire();
        ++finished;
        return 1;
    };
    auto stored = pool.spawn(blocked);
    { auto dropped = pool.spawn(blocked); }
    // Both blocked tasks must have started before the shutdown below, which would cancel a queued
    // one and leave `finished` short of 2.
    started.acquire();
    started.acquire();
    stored = pool.spawn([] { return 2; });  // a newer request replaces the running one's handle
    ASSERT_TRUE(stored.wait_for(5s));
    EXPECT_EQ(stored.take().value(), 2);

    // Released before the shutdown, because shutdown waits for running tasks and these would
    // otherwise never end.
    go.release(2);
    pool.shutdown();
    EXPECT_EQ(finished, 2);
}

TEST(TaskPool, CapturesAreReleasedBeforeTheTaskReportsReady) {
    TaskPool pool(1);
    auto [tx, rx] = engine::channel<int>();
    auto task = pool.spawn([tx = std::move(tx)] { tx.send(1); });
    ASSERT_TRUE(task.wait_for(5s));
    // The task held the only sender: once it is done the channel is closed.
    EXPECT_EQ(*rx.try_recv(), 1);
    // If the lambda, and with it the sender, outlived the ready state, this could still be Empty.
    // Callers may thus take a ready task to have let go of what it captured.
    EXPECT_TRUE(rx.try_recv().is_closed());
}

TEST(TaskPool, ShutdownStopsALongRunningTaskAndCancelsQueuedOnes) {
    TaskPool pool(1);
    auto [tx, rx] = engine::channel<int>();
    // A loop over a move-only channel end that runs until asked to stop.
    std::counting_semaphore<> got(0);
    auto looping = pool.spawn([&got, rx = std::move(rx)](std::stop_token stop) mutable {
        int received = 0;
        while (rx.recv(stop)) {
            ++received;
            got.release();
        }
        return received;
    });
    // The only worker is busy in the loop above, so this task cannot start before the shutdown.
    auto queued = pool.spawn([] { return 5; });
    tx.send(1);
    tx.send(2);
    // One acquire for each message sent: both are counted before the stop is requested, which
    // makes the result exactly 2.
    got.acquire();
    got.acquire();

    pool.shutdown();
    // Checked without waiting: when shutdown returns, the running task has finished and the queued
    // one has been marked as cancelled.
    ASSERT_TRUE(looping.is_ready());
    EXPECT_EQ(looping.take().value(), 2);
    ASSERT_TRUE(queued.is_ready());
    EXPECT_EQ(queued.take().error().kind, TaskError::Kind::Cancelled);

    // Spawning on a pool that has shut down neither throws nor blocks. The handle is ready from
    // the start and carries Cancelled.
    auto late = pool.spawn([] { return 6; });
    ASSERT_TRUE(late.is_ready());
    EXPECT_EQ(late.take().error().kind, TaskError::Kind::Cancelled);
    pool.shutdown();  // a second shutdown (and the destructor) does nothing more
}

TEST(TaskPool, RunsAtMostItsThreadCountAtOnceAndAFinishedTaskFreesItsWorker) {
    TaskPool pool(2);
    std::counting_semaphore<> go(0);
    auto blocker = [&] { go.acquire(); };
    auto a = pool.spawn(blocker);
    auto b = pool.spawn(blocker);
    auto c = pool.spawn([] { return 3; });
    EXPECT_FALSE(c.wait_for(50ms));  // both workers are held
    go.release();                    // one blocker ends; its worker takes c
    EXPECT_TRUE(c.wait_for(5s));
    // One permit was released, so exactly one blocker has ended. Which of the two got it is not
    // fixed, hence the comparison.
    EXPECT_NE(a.is_ready(), b.is_ready());
    go.release();
    EXPECT_TRUE(a.wait_for(5s));
    EXPECT_TRUE(b.wait_for(5s));
}

TEST(TaskPool, ADetachedTaskRunsOnAndOnlyItsFailureIsLogged) {
    auto sink = std::make_shared<engine::test::CapturingSink>();
    engine::log::add_sink(sink);
    TaskPool pool(2);
    std::counting_semaphore<> started(0);
    std::counting_semaphore<> go(0);
    auto failing = pool.spawn([&]() -> int {
        started.release();
        go.acquire();
        throw std::runtime_error("connection refused");
    });
    std::atomic<bool> succeeded = false;
    auto fine = pool.spawn([&] {
        started.release();
        go.acquire();
        succeeded = true;
    });
    // Waits until both tasks run, so that the detach comes before either ends and the shutdown
    // cannot cancel them.
    started.acquire();
    started.acquire();
    failing.detach();
    fine.detach();
    EXPECT_FALSE(failing.valid());
    go.release(2);
    pool.shutdown();

    EXPECT_TRUE(succeeded);
    // Removed only after the shutdown, when the failing task has ended and its record has reached
    // the sink.
    engine::log::remove_sink(sink);
    auto records = sink->records_of("engine::task");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, spdlog::level::err);
    EXPECT_NE(records[0].text.find("connection refused"), std::string::npos);
}

TEST(TaskPool, AFailureThatEndedBeforeTheDetachIsLoggedToo) {
    auto sink = std::make_shared<engine::test::CapturingSink>();
    engine::log::add_sink(sink);
    TaskPool pool(1);
    auto task = pool.spawn([]() -> int { throw std::runtime_error("bad address"); });
    ASSERT_TRUE(task.wait_for(5s));
    // The failure is already stored in the handle, so detach itself has to log it. The sink is
    // removed right after, so a record written later would be missed.
    task.detach();
    engine::log::remove_sink(sink);
    auto records = sink->records_of("engine::task");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].text.find("bad address"), std::string::npos);
}

TEST(TaskPool, RefusesZeroThreads) { EXPECT_THROW(TaskPool(0), std::invalid_argument); }

}  // namespace
