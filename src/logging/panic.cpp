#include "src/logging/panic.hpp"

#include "engine/log/log.hpp"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

namespace logging {
namespace {

constexpr const char* kLogTarget = "velmoran_client::logging";

std::atomic<std::terminate_handler> previous_handler{nullptr};
std::atomic<bool> panicking{false};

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
            const auto log = engine::log::target(kLogTarget);
            if (log->should_log(spdlog::level::err)) log->error("{}", describe_panic());
        } catch (...) {
            // Logging must not stand in the way of the process ending.
        }
    }
    if (const std::terminate_handler previous = previous_handler.load()) previous();
    std::abort();
}

void install_panic_hook() {
    if (std::get_terminate() == &log_panic) return;
    previous_handler.store(std::set_terminate(&log_panic));
}

}  // namespace logging
