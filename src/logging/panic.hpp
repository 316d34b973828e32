#pragma once
// Logging of panics. In this program a panic is the end of the process
// through std::terminate: an exception nothing caught (on any thread), one
// leaving a noexcept function, or a direct call. A crash signal (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT) is recorded too, by a handler that only
// formats into a stack buffer and calls write(2).
#include <string>

namespace logging {

// Makes log_panic the terminate handler and installs the crash-signal
// handler, keeping the handlers installed before them to run afterwards.
// `log_fd` is the open log file, which the signal handler writes to directly;
// the hook owns it from now on. Installing twice keeps the first
// installation (and closes the second descriptor).
void install_panic_hook(int log_fd);

// The terminate handler: logs the panic as one error record with the target
// velmoran_client::logging (when errors pass the filter), reaching every
// output, then runs the previously installed handler, normally the
// standard one that prints the exception and aborts.
[[noreturn]] void log_panic() noexcept;

// The panic in its display form: "panicked at <where>:" and, on the next
// line, what the panic says, taken from the exception being thrown (if any).
// C++ exceptions do not carry the place they were thrown from.
std::string describe_panic();

}  // namespace logging
