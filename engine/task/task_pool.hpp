#pragma once
// A fixed set of worker threads for blocking background work: file reads,
// HTTP requests, the game-server connection.
//
// Capacity. A task holds its worker from start to end, so at most
// thread_count() tasks run at once and the others wait in spawn order. A task
// that blocks (an HTTP request with long time-outs, a connection loop that
// lasts a whole session) takes a worker away from everyone else for that
// long; it never starves the pool beyond that, because a finished task frees
// its worker at once. Size the pool for the long-running tasks plus at least
// one, and never let a task wait for another task of the same pool (with all
// workers waiting, nobody would run the awaited task).
//
// Stopping. A task may take a std::stop_token as its only parameter; the
// pool requests stop on shutdown(), and long-running tasks (loops, blocking
// receives) must watch it and return. shutdown() and the destructor then
// join the workers; a task that ignores the request delays them until it
// returns. Tasks still queued at shutdown never run: their handles become
// ready with a Cancelled error.
#include "engine/task/task.hpp"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class TaskPool {
public:
    static constexpr std::size_t default_thread_count = 4;

    // Throws std::invalid_argument for zero threads.
    explicit TaskPool(std::size_t thread_count = default_thread_count);
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    // Queues `fn`, callable as fn() or fn(std::stop_token), and returns the
    // handle of its result. Safe to call from any thread, tasks included.
    // The function and its captures are destroyed on the worker when it
    // returns, before the handle reports ready. After shutdown the handle is
    // ready at once with a Cancelled error.
    template <class F>
    auto spawn(F&& fn) {
        using Fn = std::decay_t<F>;
        constexpr bool takes_token = std::is_invocable_v<Fn&, std::stop_token>;
        static_assert(takes_token || std::is_invocable_v<Fn&>,
                      "a task is callable with no argument or with a std::stop_token");
        using R = std::conditional_t<takes_token, std::invoke_result<Fn&, std::stop_token>, std::invoke_result<Fn&>>::type;
        static_assert(!std::is_reference_v<R>, "a task returns its result by value");

        auto state = std::make_shared<detail::TaskState<R>>();
        enqueue(std::make_unique<Job<Fn, R, takes_token>>(std::forward<F>(fn), state));
        return Task<R>(std::move(state));
    }

    // Requests stop, cancels the queued tasks and joins the workers.
    // Idempotent; must not be called from one of this pool's tasks.
    void shutdown();

    std::size_t thread_count() const { return thread_count_; }

private:
    struct JobBase {
        virtual ~JobBase() = default;
        virtual void run(std::stop_token stop) = 0;
        virtual void cancel() = 0;
    };

    template <class Fn, class R, bool TakesToken>
    struct Job final : JobBase {
        using Outcome = std::variant<typename detail::TaskState<R>::Stored, TaskError>;

        Job(Fn&& f, std::shared_ptr<detail::TaskState<R>> s) : fn(std::move(f)), state(std::move(s)) {}
        Job(const Fn& f, std::shared_ptr<detail::TaskState<R>> s) : fn(f), state(std::move(s)) {}

        void run(std::stop_token stop) override {
            std::optional<Outcome> outcome;
            try {
                if constexpr (std::is_void_v<R>) {
                    invoke(stop);
                    outcome.emplace(std::in_place_index<0>);
                } else {
                    outcome.emplace(std::in_place_index<0>, invoke(stop));
                }
            } catch (const std::exception& e) {
                outcome.emplace(std::in_place_index<1>, TaskError{TaskError::Kind::Failed, e.what()});
            } catch (...) {
                outcome.emplace(std::in_place_index<1>,
                                TaskError{TaskError::Kind::Failed, "the task threw a non-standard exception"});
            }
            fn.reset();
            state->complete(std::move(*outcome));
        }

        void cancel() override {
            fn.reset();
            state->complete(TaskError{TaskError::Kind::Cancelled, "the task pool shut down before the task ran"});
        }

        decltype(auto) invoke(std::stop_token stop) {
            if constexpr (TakesToken) {
                return (*fn)(std::move(stop));
            } else {
                return (*fn)();
            }
        }

        std::optional<Fn> fn;
        std::shared_ptr<detail::TaskState<R>> state;
    };

    void enqueue(std::unique_ptr<JobBase> job);
    void work(std::stop_token stop);

    std::size_t thread_count_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<std::unique_ptr<JobBase>> queue_;
    bool shut_down_ = false;
    std::stop_source stop_;
    std::mutex join_mutex_;
    std::vector<std::thread> workers_;
};

}  // namespace engine
