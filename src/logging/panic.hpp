#pragma once
// Logging of panics. In this program a panic is the end of the process
// through std::terminate: an exception nothing caught (on any thread), one
// leaving a noexcept function, or a direct call.
#include <string>

namespace logging {

// Makes log_panic the terminate handler, keeping the one installed before it
// to run afterwards. Installing twice keeps the first installation.
void install_panic_hook();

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
