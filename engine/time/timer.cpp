#include "engine/time/timer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace engine {

namespace {
Seconds checked_duration(Seconds duration) {
    if (!std::isfinite(duration.count()) || duration.count() < 0.0) {
        throw std::invalid_argument("timer duration must be a finite, non-negative time");
    }
    return duration;
}
}  // namespace

Timer::Timer(Seconds duration, TimerMode mode) : duration_(checked_duration(duration)), mode_(mode) {}

void Timer::tick(Seconds delta) {
    times_finished_this_tick_ = 0;
    if (mode_ == TimerMode::Repeating) finished_ = false;
    if (paused_) return;
    const double step = std::isfinite(delta.count()) ? std::max(delta.count(), 0.0) : 0.0;

    if (mode_ == TimerMode::Once) {
        if (finished_) return;
        elapsed_ += Seconds{step};
        if (elapsed_ >= duration_) {
            elapsed_ = duration_;
            finished_ = true;
            times_finished_this_tick_ = 1;
        }
        return;
    }

    const double period = duration_.count();
    if (period == 0.0) {
        // Every tick is a whole period; completing once keeps the caller's
        // per-completion work bounded.
        elapsed_ = Seconds{0.0};
        times_finished_this_tick_ = 1;
        finished_ = true;
        return;
    }
    const double total = elapsed_.count() + step;
    if (total < period) {
        elapsed_ = Seconds{total};
        return;
    }
    // fmod is exact; deriving the count from what it removed keeps the count
    // and the remainder consistent where total/period rounds across an integer.
    const double rest = std::fmod(total, period);
    const double periods = std::round((total - rest) / period);
    constexpr double most = std::numeric_limits<std::uint32_t>::max();
    times_finished_this_tick_ = static_cast<std::uint32_t>(std::min(periods, most));
    elapsed_ = Seconds{rest};
    finished_ = times_finished_this_tick_ > 0;
}

Seconds Timer::remaining() const { return std::max(duration_ - elapsed_, Seconds{0.0}); }

double Timer::fraction() const {
    if (duration_.count() == 0.0) return 1.0;
    return std::clamp(elapsed_ / duration_, 0.0, 1.0);
}

void Timer::set_duration(Seconds duration) {
    duration_ = checked_duration(duration);
    // A finished one-shot stays finished; keep its elapsed time at its end.
    if (mode_ == TimerMode::Once && finished_) elapsed_ = duration_;
}

void Timer::reset() {
    elapsed_ = Seconds{0.0};
    finished_ = false;
    times_finished_this_tick_ = 0;
}

}  // namespace engine
