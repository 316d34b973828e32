#pragma once
// Ending the program when it cannot go on: a catalogue that cannot be loaded
// at start-up, or a programming error that leaves nothing sensible to do.
// The reason ends the process through std::terminate while it is the current
// exception, so the panic logging records its type and message.
#include <exception>
#include <string>

namespace core::assets {

[[noreturn]] void stop_program(std::exception_ptr reason);

}  // namespace core::assets
