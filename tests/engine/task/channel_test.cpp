/*
 * Drives a channel through its sending and receiving ends and checks what each end reports as
 * messages are sent, ends are copied, moved or dropped, and the channel is closed. Messages go in
 * at a sender and come out of the one receiver by polling, by blocking, or after a one-shot waker
 * has run. A channel closes when it is closed explicitly or its last sender goes, and messages
 * already queued can still be received. The threaded tests use short sleeps and time-outs to show
 * that a call blocks, and long time-outs so that a hang becomes a failure.
 */
#include "engine/task/channel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <semaphore>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using engine::RecvStatus;

TEST(Channel, DeliversInOrderThenReportsClosedOnceDrained) {
    auto [tx, rx] = engine::channel<int>();
    EXPECT_EQ(rx.try_recv().status(), RecvStatus::Empty);
    EXPECT_TRUE(tx.send(1));
    EXPECT_TRUE(tx.send(2));
    { auto gone = std::move(tx); }  // the last sender goes with two messages queued

    // The receiver counts as closed as soon as the last sender goes, even with 1 and 2 still
    // queued. try_recv gives Closed only after both are taken, so a consumer that stops at
    // is_closed() would lose messages.
    EXPECT_TRUE(rx.is_closed());
    auto first = rx.try_recv();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, 1);
    auto second = rx.try_recv();
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, 2);
    EXPECT_EQ(rx.try_recv().status(), RecvStatus::Closed);
    // Asked again, because Closed is a lasting state and must not turn back into Empty.
    EXPECT_EQ(rx.try_recv().status(), RecvStatus::Closed);
}

TEST(Channel, StaysOpenUntilTheLastCopyOfTheSenderGoes) {
    auto [tx, rx] = engine::channel<int>();
    {
        // Copies count as senders of the same channel, so after `tx` goes, `copy` and `another`
        // still hold it open. It closes at the end of this block, with 7 still to be received.
        auto copy = tx;
        auto another = copy;
        { auto gone = std::move(tx); }
        EXPECT_FALSE(rx.is_closed());
        EXPECT_TRUE(another.send(7));
    }
    EXPECT_TRUE(rx.is_closed());
    EXPECT_EQ(*rx.try_recv(), 7);
    EXPECT_TRUE(rx.try_recv().is_closed());
}

TEST(Channel, ExplicitCloseStopsEverySenderButKeepsQueuedMessages) {
    auto [tx, rx] = engine::channel<std::string>();
    auto copy = tx;
    EXPECT_TRUE(copy.send("before"));
    // Closing through one sender acts on the whole channel: `copy` is still alive, yet its next
    // send is refused, while the message it queued earlier is delivered.
    tx.close();
    EXPECT_FALSE(copy.send("after"));
    EXPECT_EQ(*rx.try_recv(), "before");
    EXPECT_TRUE(rx.try_recv().is_closed());
}

TEST(Channel, SendFailsOnceTheReceiverIsGoneAndQueuedMessagesAreFreed) {
    auto [tx, rx] = engine::channel<std::shared_ptr<int>>();
    auto payload = std::make_shared<int>(5);
    EXPECT_TRUE(tx.send(payload));
    // The two owners are the local `payload` and the copy in the queue. Dropping the receiver
    // frees the queued copy at once, and the refused send must not leave another one behind, so
    // the count stays at 1.
    EXPECT_EQ(payload.use_count(), 2);
    { auto gone = std::move(rx); }
    EXPECT_EQ(payload.use_count(), 1);
    EXPECT_FALSE(tx.send(payload));
    EXPECT_EQ(payload.use_count(), 1);
}

// A moved-from sender refuses messages, and a moved-from receiver reports Closed, not Empty, so a
// polling loop on it ends. The channel itself lives on in `tx2` and `rx2`.
TEST(Channel, MovedFromEndsAreInert) {
    auto [tx, rx] = engine::channel<int>();
    auto tx2 = std::move(tx);
    auto rx2 = std::move(rx);
    EXPECT_FALSE(tx.send(1));  // NOLINT(bugprone-use-after-move): checking the moved-from state
    EXPECT_TRUE(rx.try_recv().is_closed());
    EXPECT_TRUE(tx2.send(2));
    EXPECT_EQ(*rx2.try_recv(), 2);
}

// Replacing an end (a new connection replacing the old one's ends) releases
// the old end: the old channel's sender fails, or its receiver sees it closed.
TEST(Channel, ReplacingAnEndReleasesTheOldOne) {
    auto [old_tx, rx] = engine::channel<int>();
    auto [tx, old_rx] = engine::channel<int>();
    auto [fresh_tx, fresh_rx] = engine::channel<int>();

    rx = std::move(fresh_rx);
    EXPECT_FALSE(old_tx.send(1));
    // `fresh_tx` is copied, not moved, but the assignment still drops the only sender of the
    // channel that `old_rx` reads. `tx` and `rx` are now two ends of the third channel, so the 2
    // sent below arrives.
    tx = fresh_tx;
    EXPECT_TRUE(old_rx.try_recv().is_closed());

    EXPECT_TRUE(tx.send(2));
    EXPECT_EQ(*rx.try_recv(), 2);
}

TEST(Channel, BlockingRecvWakesForAMessageAndForTheClose) {
    auto [tx, rx] = engine::channel<int>();
    std::thread producer([tx = std::move(tx)]() mutable {
        // The pauses give the main thread time to block in recv, so that the message and then the
        // close each have to wake it.
        std::this_thread::sleep_for(20ms);
        tx.send(42);
        std::this_thread::sleep_for(20ms);
        // tx goes at the end of the thread: the channel closes
    });
    EXPECT_EQ(rx.recv(), 42);
    EXPECT_EQ(rx.recv(), std::nullopt);
    producer.join();
}

TEST(Channel, BlockingRecvReturnsWhenStopIsRequested) {
    auto [tx, rx] = engine::channel<int>();
    std::stop_source stop;
    auto waiting = std::async(std::launch::async, [&rx = rx, token = stop.get_token()] { return rx.recv(token); });
    // Still waiting after 30 ms shows that recv blocks on an open, empty channel, so its later
    // return comes from the stop request.
    EXPECT_EQ(waiting.wait_for(30ms), std::future_status::timeout);
    stop.request_stop();
    ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(waiting.get(), std::nullopt);
    // An empty optional from recv with a stop token may mean stopped or closed. Here `tx` is still
    // alive, so a caller has to ask is_closed() to tell the two apart.
    EXPECT_FALSE(rx.is_closed());
}

TEST(Channel, RecvForTimesOutEmptyAndReturnsALateMessage) {
    auto [tx, rx] = engine::channel<int>();
    EXPECT_TRUE(rx.recv_for(10ms).is_empty());
    std::thread producer([&tx = tx] {
        std::this_thread::sleep_for(20ms);
        tx.send(3);
    });
    // The five seconds are only an upper limit: the message sent after about 20 ms ends the wait
    // early.
    auto got = rx.recv_for(5s);
    producer.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, 3);
}

TEST(Channel, ManyProducersLoseNothingAndKeepEachProducersOrder) {
    constexpr int producers = 4;
    constexpr int per_producer = 20000;
    auto [tx, rx] = engine::channel<std::pair<int, int>>();
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([p, tx]() {
            for (int i = 0; i < per_producer; ++i) ASSERT_TRUE(tx.send({p, i}));
        });
    }
    { auto gone = std::move(tx); }  // closes once every producer's copy is gone

    std::vector<int> next(producers, 0);
    int total = 0;
    while (auto message = rx.recv()) {
        auto [p, i] = *message;
        // next[p] is the number due from producer p. Producers may interleave freely: (0,0),
        // (2,0), (0,1) passes, but (0,0), (0,2) fails because next[0] is 1. A repeated message
        // fails in the same way.
        ASSERT_EQ(i, next[p]) << "producer " << p;
        ++next[p];
        ++total;
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(total, producers * per_producer);
}

TEST(ChannelWaker, RunsOnceOnTheNextSendAndMustBeRearmed) {
    auto [tx, rx] = engine::channel<int>();
    int calls = 0;
    rx.notify_when_ready([&] { ++calls; });
    EXPECT_EQ(calls, 0);
    tx.send(1);
    EXPECT_EQ(calls, 1);
    tx.send(2);
    EXPECT_EQ(calls, 1);
}

TEST(ChannelWaker, RunsAtOnceWhenAMessageIsWaitingOrTheChannelIsClosed) {
    auto [tx, rx] = engine::channel<int>();
    tx.send(1);
    int calls = 0;
    rx.notify_when_ready([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    // Takes the waiting message, so that the second waker can only run because of the close.
    rx.try_recv();
    tx.close();
    rx.notify_when_ready([&] { ++calls; });
    EXPECT_EQ(calls, 2);
}

TEST(ChannelWaker, RunsWhenTheLastSenderGoes) {
    auto [tx, rx] = engine::channel<int>();
    bool woken = false;
    rx.notify_when_ready([&] { woken = true; });
    { auto gone = std::move(tx); }
    EXPECT_TRUE(woken);
}

TEST(ChannelWaker, ANewWakerReplacesTheArmedOne) {
    auto [tx, rx] = engine::channel<int>();
    int first = 0, second = 0;
    rx.notify_when_ready([&] { ++first; });
    rx.notify_when_ready([&] { ++second; });
    tx.send(1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(ChannelWaker, RunsOutsideTheLockSoItMayReceive) {
    auto [tx, rx] = engine::channel<int>();
    std::optional<int> seen;
    // The waker runs inside send, on the sending thread, so `seen` is set by the time send
    // returns. It calls back into the channel, which could block for good if send still held the
    // lock.
    rx.notify_when_ready([&, &rx = rx] {
        if (auto r = rx.try_recv()) seen = *r;
    });
    tx.send(9);
    EXPECT_EQ(seen, 9);
}

TEST(ChannelWaker, CancelWaitsForAWakerAlreadyRunning) {
    auto [tx, rx] = engine::channel<int>();
    std::latch waker_entered(1);
    std::binary_semaphore let_waker_finish(0);
    std::atomic<bool> waker_done = false;
    rx.notify_when_ready([&] {
        waker_entered.count_down();
        let_waker_finish.acquire();
        waker_done = true;
    });
    // The waker blocks the thread that sends, so the send needs a thread of its own. The latch
    // then makes sure the waker has started before the cancel is tried.
    std::thread sender([&tx = tx] { tx.send(1); });
    waker_entered.wait();

    auto cancelling = std::async(std::launch::async, [&rx = rx] { rx.cancel_notify(); });
    EXPECT_EQ(cancelling.wait_for(30ms), std::future_status::timeout);
    let_waker_finish.release();
    ASSERT_EQ(cancelling.wait_for(5s), std::future_status::ready);
    // Checked before the sender is joined, so it is the return of cancel_notify that shows the
    // waker has finished. Callers rely on this to destroy what a waker refers to.
    EXPECT_TRUE(waker_done);
    sender.join();
}

TEST(ChannelWaker, CancelledWakerNeverRuns) {
    auto [tx, rx] = engine::channel<int>();
    bool woken = false;
    rx.notify_when_ready([&] { woken = true; });
    rx.cancel_notify();
    tx.send(1);
    tx.close();
    EXPECT_FALSE(woken);
}

// An event-loop style consumer: drain, re-arm, sleep until woken. A lost
// wake-up leaves it asleep with messages queued, which the time-out catches.
TEST(ChannelWaker, DrainAndRearmLoopLosesNoWakeUp) {
    constexpr int producers = 3;
    constexpr int per_producer = 5000;
    auto [tx, rx] = engine::channel<int>();
    std::counting_semaphore<> woken(0);
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([tx]() {
            for (int i = 0; i < per_producer; ++i) tx.send(i);
        });
    }
    { auto gone = std::move(tx); }

    int received = 0;
    bool closed = false;
    while (!closed) {
        // A Closed result is not empty, so it enters the body and ends both loops. Only Empty
        // leads on to arming the waker.
        for (auto r = rx.try_recv(); !r.is_empty(); r = rx.try_recv()) {
            if (r.is_closed()) {
                closed = true;
                break;
            }
            ++received;
        }
        if (closed) break;
        // A message may arrive between the last Empty and this call. The waker then runs at once,
        // and the semaphore keeps its release until the acquire below, so the wake-up is not lost.
        rx.notify_when_ready([&] { woken.release(); });
        ASSERT_TRUE(woken.try_acquire_for(5s)) << "lost wake-up after " << received << " messages";
    }
    for (auto& t : threads) t.join();
    rx.cancel_notify();
    EXPECT_EQ(received, producers * per_producer);
}

}  // namespace
