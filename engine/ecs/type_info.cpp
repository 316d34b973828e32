/*
 * Numbers C++ types from one atomic counter and makes their mangled names readable.
 */
#include "engine/ecs/type_info.hpp"

#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace engine::detail {

std::uint32_t next_type_seq() {
    static std::atomic<std::uint32_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

std::string demangle(const char* mangled) {
    int status = 0;
    // The demangler allocates its result with malloc, so it must be released with std::free, not
    // delete.
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(mangled);
}

}  // namespace engine::detail
