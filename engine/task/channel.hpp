#pragma once
// Unbounded multi-producer, single-consumer channels between threads.
//
//     auto [tx, rx] = engine::channel<Message>();
//
// Sending never waits. The channel closes when the last `Sender` is gone or
// when any sender calls `close()`; the receiver still gets every message sent
// before that, in order, and only then sees the channel as closed. When the
// `Receiver` is gone, sends fail and the messages still queued are dropped.
//
// Three ways to receive:
//  - `try_recv()` never waits: a value, empty, or closed (and drained). Frame
//    code polls with it.
//  - `recv()` / `recv_for()` block the calling thread; only for task code.
//  - `notify_when_ready()` arms a one-shot callback for code that must not
//    block a thread, such as an event loop: it runs once when a message
//    arrives or the channel closes (at once if that is already so), and the
//    caller then drains with `try_recv()` and re-arms.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

namespace engine {

enum class RecvStatus {
    Value,   // a message was taken
    Empty,   // nothing queued (or the wait timed out); senders remain
    Closed,  // closed and every message sent before the close was taken
};

template <class T>
class RecvResult {
public:
    static RecvResult of(T value) { return RecvResult(RecvStatus::Value, std::move(value)); }
    static RecvResult empty() { return RecvResult(RecvStatus::Empty, std::nullopt); }
    static RecvResult closed() { return RecvResult(RecvStatus::Closed, std::nullopt); }

    RecvStatus status() const { return status_; }
    bool has_value() const { return status_ == RecvStatus::Value; }
    explicit operator bool() const { return has_value(); }
    bool is_empty() const { return status_ == RecvStatus::Empty; }
    bool is_closed() const { return status_ == RecvStatus::Closed; }

    // Only when has_value().
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

private:
    RecvResult(RecvStatus status, std::optional<T> value) : status_(status), value_(std::move(value)) {}
    RecvStatus status_;
    std::optional<T> value_;
};

namespace detail {

template <class T>
struct ChannelState {
    std::mutex mutex;
    std::condition_variable_any readable;  // a message arrived or the channel closed
    std::condition_variable wakers_idle;   // no taken waker is running any more
    std::deque<T> queue;
    std::size_t senders = 1;
    bool closed = false;          // no more sends: the last sender went, or close()
    bool receiver_alive = true;
    std::function<void()> waker;  // armed by notify_when_ready, taken by the first event
    std::size_t wakers_running = 0;

    // Called with the lock held after a message or the close: wakes blocked
    // receivers, and runs the armed waker, if any, outside the lock.
    void signal(std::unique_lock<std::mutex>& lock, bool all) {
        std::function<void()> taken = std::exchange(waker, nullptr);
        if (taken) ++wakers_running;
        lock.unlock();
        if (all) {
            readable.notify_all();
        } else {
            readable.notify_one();
        }
        if (!taken) return;
        // A throwing waker would leave the count up and cancel_notify waiting
        // for ever; it is a programming error, so it ends the program here.
        [&]() noexcept { taken(); }();
        taken = nullptr;  // its captures go before anyone is told it finished
        lock.lock();
        if (--wakers_running == 0) wakers_idle.notify_all();
        lock.unlock();
    }

    // Disarms the waker and waits for one already taken to finish, so that
    // nothing it refers to is used after this returns.
    void disarm(std::unique_lock<std::mutex>& lock) {
        waker = nullptr;
        wakers_idle.wait(lock, [&] { return wakers_running == 0; });
    }
};

}  // namespace detail

template <class T>
class Receiver;

// The sending end. Copyable: each copy keeps the channel open; the channel
// closes when the last copy is destroyed. Safe to use from any thread.
template <class T>
class Sender {
public:
    Sender() = default;
    Sender(const Sender& other) : state_(other.state_) {
        if (state_) {
            std::lock_guard lock(state_->mutex);
            ++state_->senders;
        }
    }
    Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
    Sender& operator=(Sender other) noexcept {
        std::swap(state_, other.state_);
        return *this;
    }
    ~Sender() { release(); }

    // Queues `value`. Returns false, dropping it, when the channel is closed
    // or the receiver is gone.
    bool send(T value) const {
        if (!state_) return false;
        std::unique_lock lock(state_->mutex);
        if (state_->closed || !state_->receiver_alive) return false;
        state_->queue.push_back(std::move(value));
        state_->signal(lock, false);
        return true;
    }

    // Closes the channel for every sender. The receiver still gets what was
    // queued before.
    void close() const {
        if (!state_) return;
        std::unique_lock lock(state_->mutex);
        if (state_->closed) return;
        state_->closed = true;
        state_->signal(lock, true);
    }

private:
    friend class Receiver<T>;
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> channel();
    explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

    void release() {
        if (!state_) return;
        std::unique_lock lock(state_->mutex);
        if (--state_->senders == 0 && !state_->closed) {
            state_->closed = true;
            state_->signal(lock, true);
        }
        if (lock.owns_lock()) lock.unlock();
        state_.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

// The receiving end: one per channel, movable, used by one thread at a time.
// Destroying it drops the queued messages and makes every send fail.
template <class T>
class Receiver {
public:
    Receiver() = default;
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
        if (this != &other) {
            release();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() { release(); }

    // Takes the next message without waiting.
    RecvResult<T> try_recv() {
        if (!state_) return RecvResult<T>::closed();
        std::lock_guard lock(state_->mutex);
        return pop_locked();
    }

    // Waits for the next message. Returns nothing once the channel is closed
    // and drained, or when `stop` is requested. Task code only.
    std::optional<T> recv(std::stop_token stop = {}) {
        if (!state_) return std::nullopt;
        std::unique_lock lock(state_->mutex);
        state_->readable.wait(lock, stop, [&] { return ready_locked(); });
        auto result = pop_locked();
        if (!result) return std::nullopt;
        return std::move(*result);
    }

    // Waits at most `timeout` for the next message; Empty when none came.
    template <class Rep, class Period>
    RecvResult<T> recv_for(std::chrono::duration<Rep, Period> timeout) {
        if (!state_) return RecvResult<T>::closed();
        std::unique_lock lock(state_->mutex);
        state_->readable.wait_for(lock, timeout, [&] { return ready_locked(); });
        return pop_locked();
    }

    // Arms `waker` to run once, on the thread that sends the next message or
    // closes the channel, outside the channel's lock. When a message is
    // already waiting or the channel is already closed it runs at once, on
    // this thread. A new call replaces a waker that has not run yet.
    //
    // A waker must be quick, must not block (post to an event loop and
    // return) and must not throw; it may call try_recv, but must not destroy
    // this receiver or call cancel_notify.
    void notify_when_ready(std::function<void()> waker) {
        if (!state_ || !waker) return;
        std::unique_lock lock(state_->mutex);
        if (ready_locked()) {
            state_->waker = nullptr;
            lock.unlock();
            waker();
            return;
        }
        state_->waker = std::move(waker);
    }

    // Disarms the waker. When this returns no waker of this channel is
    // running or will run, so what it refers to may be destroyed.
    void cancel_notify() {
        if (!state_) return;
        std::unique_lock lock(state_->mutex);
        state_->disarm(lock);
    }

    // Closed means no sender can send any more; messages may still be queued.
    bool is_closed() const {
        if (!state_) return true;
        std::lock_guard lock(state_->mutex);
        return state_->closed;
    }
    bool is_empty() const {
        if (!state_) return true;
        std::lock_guard lock(state_->mutex);
        return state_->queue.empty();
    }

private:
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> channel();
    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

    bool ready_locked() const { return !state_->queue.empty() || state_->closed; }

    RecvResult<T> pop_locked() {
        if (!state_->queue.empty()) {
            T value = std::move(state_->queue.front());
            state_->queue.pop_front();
            return RecvResult<T>::of(std::move(value));
        }
        return state_->closed ? RecvResult<T>::closed() : RecvResult<T>::empty();
    }

    void release() {
        if (!state_) return;
        std::deque<T> dropped;
        {
            std::unique_lock lock(state_->mutex);
            state_->receiver_alive = false;
            dropped.swap(state_->queue);
            state_->disarm(lock);
        }
        state_.reset();
        // `dropped` goes here, outside the lock.
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> channel() {
    auto state = std::make_shared<detail::ChannelState<T>>();
    return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace engine
