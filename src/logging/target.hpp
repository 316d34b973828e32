#pragma once
// The client's log targets. Every record the client writes carries as its
// target the path of the module that wrote it below the program's root
// ("velmoran_client::network::login"), so that one prefix finds, raises or
// quiets the whole client apart from the engine ("engine::...").
//
// The root is written here and nowhere else. A module names only its own
// path, and the path is joined to the root at compile time:
//
//   auto logger() { return logging::target<"player::interaction::mode">(); }
//
// A path that is empty, begins or ends with "::", or already begins with the
// root does not compile. The build checks that no other file of the client
// hands a target to the engine's logging itself (src/modules.cmake).
//
// Header-only and including nothing of the game, so that every module below
// the logging module, and the protocol, can use it.
#include "engine/log/log.hpp"

#include <cstddef>
#include <memory>
#include <string_view>

namespace logging {

inline constexpr std::string_view kRootTarget = "velmoran_client";

// Why `path` cannot name a module below the root, or null when it can.
constexpr const char* module_path_fault(std::string_view path) {
    if (path.empty()) return "a log target names a module path";
    if (path.starts_with("::") || path.ends_with("::")) return "a module path neither begins nor ends with \"::\"";
    if (path == kRootTarget || (path.starts_with(kRootTarget) && path.substr(kRootTarget.size()).starts_with("::")))
        return "a module path leaves the root out: it is added here";
    return nullptr;
}

// A module path joined to the root: "a::b" holds "velmoran_client::a::b".
// N counts the path's terminating zero, as a string literal's length does.
template <std::size_t N>
struct ModuleTarget {
    static constexpr std::size_t kLength = kRootTarget.size() + 2 + (N - 1);

    consteval ModuleTarget(const char (&path)[N]) {
        const std::string_view module(path, N - 1);
        // A throw while compiling is a compile error pointing here.
        if (const char* fault = module_path_fault(module)) throw fault;
        std::size_t at = 0;
        for (char c : kRootTarget) text[at++] = c;
        text[at++] = ':';
        text[at++] = ':';
        for (char c : module) text[at++] = c;
        text[at] = '\0';
    }

    constexpr std::string_view view() const { return {text, kLength}; }
    constexpr const char* c_str() const { return text; }

    char text[kLength + 1]{};
};

// The logger of the module at `Path`, below the root.
template <ModuleTarget Path>
std::shared_ptr<spdlog::logger> target() {
    return engine::log::target(Path.view());
}

}  // namespace logging
