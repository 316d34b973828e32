/*
 * Worker threads share one mutex-guarded queue and take jobs in arrival order, until shutdown
 * closes and empties it, requests stop, cancels the jobs it removed and joins the threads.
 */
#include "engine/task/task_pool.hpp"

#include "engine/log/log.hpp"

#include <stdexcept>

namespace engine {

namespace detail {
void report_detached_failure(const TaskError& error) {
    log::target("engine::task")->error("detached task failed: {}", error.message);
}
}  // namespace detail

TaskPool::TaskPool(std::size_t thread_count) : thread_count_(thread_count) {
    if (thread_count == 0) throw std::invalid_argument("a task pool needs at least one worker thread");
    workers_.reserve(thread_count);
    for (std::size_t i = 0; i < thread_count; ++i) {
        workers_.emplace_back([this, stop = stop_.get_token()] { work(stop); });
    }
}

TaskPool::~TaskPool() { shutdown(); }

void TaskPool::enqueue(std::unique_ptr<JobBase> job) {
    {
        std::lock_guard lock(mutex_);
        if (!shut_down_) {
            queue_.push_back(std::move(job));
            job = nullptr;
        }
    }
    // Still set only when the pool refused it; cancelling outside the lock lets destructors of the
    // task's captures call spawn without deadlocking.
    if (job) {
        job->cancel();
        return;
    }
    wake_.notify_one();
}

void TaskPool::work(std::stop_token stop) {
    for (;;) {
        std::unique_ptr<JobBase> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, stop, [&] { return !queue_.empty(); });
            // A stop request ends the wait even with an empty queue, so this check must precede
            // front().
            if (stop.stop_requested()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job->run(stop);
    }
}

void TaskPool::shutdown() {
    // A concurrent second call waits here for the joins, then finds no joinable worker.
    std::lock_guard join_lock(join_mutex_);
    std::deque<std::unique_ptr<JobBase>> never_started;
    {
        std::lock_guard lock(mutex_);
        // Flag and swap share one lock, so a job no worker took is either swapped out here or
        // refused by enqueue.
        shut_down_ = true;
        never_started.swap(queue_);
    }
    stop_.request_stop();
    for (auto& job : never_started) job->cancel();
    for (auto& worker : workers_) {
        if (worker.joinable()) worker.join();
    }
}

}  // namespace engine
