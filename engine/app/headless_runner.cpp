/*
 * Runs the app's frames without a window, paced against a steady clock. The returned function
 * installs signal handlers for the length of the run; a handler only stores the signal number in a
 * shared flag, which the loop reads after each update, so a stop takes effect between frames. The
 * app's own exit status is checked first, then the signal, then the deadline.
 */
#include "engine/app/headless_runner.hpp"

#include "engine/log/log.hpp"

#include <csignal>
#include <thread>

namespace engine {

namespace {

volatile std::sig_atomic_t g_stop_signal = 0;

extern "C" void note_stop_signal(int signal) { g_stop_signal = signal; }

// Installs the stop handlers for its lifetime.
class StopSignals {
public:
    StopSignals() {
        // Cleared before the handlers go in, so a signal left from an earlier run cannot end this
        // one.
        g_stop_signal = 0;
        struct sigaction action {};
        action.sa_handler = note_stop_signal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &old_int_);
        sigaction(SIGTERM, &action, &old_term_);
    }
    ~StopSignals() {
        sigaction(SIGINT, &old_int_, nullptr);
        sigaction(SIGTERM, &old_term_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction old_int_ {};
    struct sigaction old_term_ {};
};

}  // namespace

std::function<int(App&)> headless_runner(Seconds run_time) {
    return [run_time](App& app) -> int {
        auto logger = log::target("engine::app");
        logger->info("no window: running headless for {} s", run_time.count());
        StopSignals signals;
        using Clock = std::chrono::steady_clock;
        const auto frame = std::chrono::duration_cast<Clock::duration>(Seconds{1.0 / 60.0});
        const auto start = Clock::now();
        const auto deadline = start + std::chrono::duration_cast<Clock::duration>(run_time);
        auto next = start;
        for (;;) {
            app.update();
            if (auto status = app.exit_status()) return *status;
            if (int signal = g_stop_signal) {
                logger->info("headless run stopped by signal {}", signal);
                return 0;
            }
            // Tested after the update, so even a run time of zero gives one frame.
            if (Clock::now() >= deadline) {
                logger->info("headless run ended after {} s", run_time.count());
                return 0;
            }
            // Counting from the planned time, not from now, avoids drift: after a 5 ms update the
            // sleep is about 11.7 ms.
            next += frame;
            const auto now = Clock::now();
            if (next < now) next = now;  // a slow frame does not cause a burst
            std::this_thread::sleep_until(next);
        }
    };
}

}  // namespace engine
