#pragma once
// The frame's handle on a background task: poll `is_ready()` each frame, then
// `take()` the result once. Nothing here ever blocks the caller, except
// `wait_for`, which exists for tests and for shutdown paths.
#include "engine/error/expected.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace engine {

struct TaskError {
    enum class Kind {
        Failed,        // the task's function threw; `message` is what it said
        Cancelled,     // the pool shut down before the task could run
        NotReady,      // taken before is_ready()
        AlreadyTaken,  // taken a second time
        NoTask,        // an empty, moved-from or detached handle
    };
    Kind kind;
    std::string message;
};

// A task's value or the error that took its place. value() of an error throws
// engine::BadExpectedAccess.
template <class T>
using TaskResult = Expected<T, TaskError>;

namespace detail {

// Reports a failure nobody will take (the handle was detached). A task
// cancelled at shutdown is not a failure and is not reported.
void report_detached_failure(const TaskError& error);

template <class T>
class TaskState {
public:
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    bool is_ready() const { return ready_.load(std::memory_order_acquire); }

    void complete(std::variant<Stored, TaskError> outcome) {
        std::optional<TaskError> unclaimed_failure;
        {
            std::lock_guard lock(mutex_);
            if (!detached_) {
                outcome_.emplace(std::move(outcome));
            } else if (outcome.index() == 1 && std::get<1>(outcome).kind == TaskError::Kind::Failed) {
                unclaimed_failure = std::get<1>(std::move(outcome));
            }
            ready_.store(true, std::memory_order_release);
        }
        done_.notify_all();
        if (unclaimed_failure) report_detached_failure(*unclaimed_failure);
    }

    TaskResult<T> take() {
        std::lock_guard lock(mutex_);
        if (!outcome_) return Unexpected{TaskError{TaskError::Kind::NotReady, "the task has not finished"}};
        if (taken_) return Unexpected{TaskError{TaskError::Kind::AlreadyTaken, "the task's result was already taken"}};
        taken_ = true;
        if (outcome_->index() == 1) return Unexpected{std::get<1>(std::move(*outcome_))};
        if constexpr (std::is_void_v<T>) {
            return TaskResult<void>();
        } else {
            return TaskResult<T>(std::get<0>(std::move(*outcome_)));
        }
    }

    void detach() {
        std::optional<TaskError> failure;
        {
            std::lock_guard lock(mutex_);
            detached_ = true;
            if (outcome_ && outcome_->index() == 1 && !taken_ &&
                std::get<1>(*outcome_).kind == TaskError::Kind::Failed) {
                failure = std::get<1>(*outcome_);
            }
            outcome_.reset();  // nobody will take it: free it now
        }
        if (failure) report_detached_failure(*failure);
    }

    template <class Rep, class Period>
    bool wait_for(std::chrono::duration<Rep, Period> timeout) {
        std::unique_lock lock(mutex_);
        return done_.wait_for(lock, timeout, [&] { return is_ready(); });
    }

private:
    std::atomic<bool> ready_{false};
    mutable std::mutex mutex_;
    std::condition_variable done_;
    std::optional<std::variant<Stored, TaskError>> outcome_;
    bool taken_ = false;
    bool detached_ = false;
};

}  // namespace detail

class TaskPool;

// A pollable handle, owned by one thread. Movable, not copyable. Destroying
// or replacing it never waits: the task runs on and its result is dropped.
template <class T>
class Task {
public:
    Task() = default;

    // False for an empty, moved-from or detached handle.
    bool valid() const { return state_ != nullptr; }

    // Whether the task has finished (completed, failed or been cancelled), so
    // that take() returns its outcome at once.
    bool is_ready() const { return state_ && state_->is_ready(); }

    // The task's value, once; an error when the task failed or was cancelled,
    // when it has not finished yet, on a second take, and on an empty handle.
    TaskResult<T> take() {
        if (!state_) return Unexpected{TaskError{TaskError::Kind::NoTask, "no task behind this handle"}};
        return state_->take();
    }

    // Lets the task run to its end with nobody to take its result. A failure
    // of a detached task is logged. The handle becomes empty.
    void detach() {
        if (!state_) return;
        state_->detach();
        state_.reset();
    }

    // Blocks until the task finishes or `timeout` passes; true when finished.
    // For tests and shutdown paths only, never on the frame.
    template <class Rep, class Period>
    bool wait_for(std::chrono::duration<Rep, Period> timeout) const {
        return state_ && state_->wait_for(timeout);
    }

private:
    friend class TaskPool;
    explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::TaskState<T>> state_;
};

}  // namespace engine
