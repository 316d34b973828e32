#include "src/logging/panic.hpp"

#include "src/logging/target.hpp"
#include "src/logging/line_format.hpp"

#include <cxxabi.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

namespace logging {
namespace {

constexpr ModuleTarget kTarget("logging");

std::atomic<std::terminate_handler> previous_handler{nullptr};
// Set by the first panic or crash signal; later ones only run the previous
// handling, so a panic's own abort() is not recorded a second time.
std::atomic<bool> panicking{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");

struct CrashSignal {
    int number;
    const char* name;
};
constexpr std::array<CrashSignal, 5> kCrashSignals{{
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGFPE, "SIGFPE"}, {SIGILL, "SIGILL"}, {SIGABRT, "SIGABRT"}}};

// What the signal handler may touch: set once before the handler is
// installed and never changed or freed afterwards.
int signal_log_fd = -1;
std::shared_ptr<spdlog::logger> signal_logger;  // its level is an atomic
std::array<struct sigaction, kCrashSignals.size()> previous_actions{};

void write_fully(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Async-signal-safe: clock_gettime, arithmetic on a stack buffer, write(2).
void record_crash_signal(const char* name) {
    if (!signal_logger || !signal_logger->should_log(spdlog::level::err)) return;
    char line[128];
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    format_timestamp(static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000, line);
    std::size_t length = kTimestampLength;
    auto append = [&](const char* text) {
        const std::size_t n = std::strlen(text);
        std::memcpy(line + length, text, n);
        length += n;
    };
    append(" ERROR ");
    append(kTarget.c_str());
    append(": fatal signal ");
    append(name);
    append("\n");
    write_fully(signal_log_fd, line, length);
    write_fully(STDERR_FILENO, line, length);
}

void on_crash_signal(int number) {
    const int saved_errno = errno;
    std::size_t index = 0;
    while (index + 1 < kCrashSignals.size() && kCrashSignals[index].number != number) ++index;
    if (!panicking.exchange(true)) record_crash_signal(kCrashSignals[index].name);
    // Hand the signal to what was there before (the default action, or a
    // sanitizer's report): it is blocked while this handler runs and is
    // delivered again on return; a fault would recur anyway.
    ::sigaction(number, &previous_actions[index], nullptr);
    ::raise(number);
    errno = saved_errno;
}

void install_signal_handlers(int log_fd) {
    signal_log_fd = log_fd;
    signal_logger = target<kTarget>();
    for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
        struct sigaction action {};
        action.sa_handler = &on_crash_signal;
        sigemptyset(&action.sa_mask);
        ::sigaction(kCrashSignals[i].number, &action, &previous_actions[i]);
    }
}

std::string type_name(const std::type_info* type) {
    if (type == nullptr) return "unknown type";
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type->name());
}

}  // namespace

std::string describe_panic() {
    std::string what;
    if (const std::exception_ptr current = std::current_exception()) {
        const std::string type = type_name(abi::__cxa_current_exception_type());
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            what = "uncaught exception " + type + ": " + e.what();
        } catch (...) {
            what = "uncaught exception of type " + type;
        }
    } else {
        what = "std::terminate called without an active exception";
    }
    return "panicked at an unknown location:\n" + what;
}

void log_panic() noexcept {
    // A second panic while this one is being logged (on this or another
    // thread) goes straight to the previous handler.
    if (!panicking.exchange(true)) {
        try {
            const auto log = target<kTarget>();
            if (log->should_log(spdlog::level::err)) log->error("{}", describe_panic());
        } catch (...) {
            // Logging must not stand in the way of the process ending.
        }
    }
    if (const std::terminate_handler previous = previous_handler.load()) previous();
    std::abort();
}

void install_panic_hook(int log_fd) {
    if (std::get_terminate() == &log_panic) {
        ::close(log_fd);
        return;
    }
    install_signal_handlers(log_fd);
    previous_handler.store(std::set_terminate(&log_panic));
}

}  // namespace logging
