#pragma once
// Leveled logging with a per-record target naming the module that wrote it.
//
// Target names: the writer's namespace path, "::"-separated, lower case.
//   - The engine logs as "engine::<area>" ("engine::ecs", "engine::render"),
//     never with the game's name, so it reads the same under any game.
//   - The game logs as "velmoran_client::<module>[::<sub-module>]"
//     ("velmoran_client::network::login"), mirroring the source folder and
//     namespace of the code that writes.
// So one prefix quiets or raises a whole area ("engine",
// "velmoran_client::network"). No record carries a secret (tokens, passwords).
//
// Every target is its own spdlog logger; all of them write into one shared
// distributing sink that holds the output layers (console plus any extra
// layer such as the log file). So a layer added later reaches every target,
// old and new, and adding one while other threads log is safe.
//
// Which records pass is decided per target: the level set for the longest
// matching target prefix (see set_target_level), else the default level.
//
// Header-only on purpose: code with no other engine dependency (the protocol)
// can log through it.
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

namespace detail {
struct Registry {
    std::mutex mutex;
    std::shared_ptr<spdlog::sinks::dist_sink_mt> sinks;  // every target's only sink
    std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> loggers;
    spdlog::level::level_enum level = spdlog::level::info;
    std::vector<std::pair<std::string, spdlog::level::level_enum>> target_levels;
};

inline Registry& registry() {
    static Registry r;
    return r;
}

// The console layer is created with the first logger or sink, not at static
// initialisation, so that a program can log from anywhere.
inline void ensure_sinks_locked(Registry& r) {
    if (!r.sinks) {
        r.sinks = std::make_shared<spdlog::sinks::dist_sink_mt>();
        r.sinks->add_sink(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    }
}

// `prefix` covers the target itself and its sub-modules ("a::b" covers
// "a::b" and "a::b::c", not "a::bc"); the empty prefix covers every target.
inline bool covers(std::string_view prefix, std::string_view target) {
    if (prefix.empty()) return true;
    if (!target.starts_with(prefix)) return false;
    return target.size() == prefix.size() || target.substr(prefix.size()).starts_with("::");
}

inline spdlog::level::level_enum level_for_locked(const Registry& r, std::string_view target) {
    auto level = r.level;
    std::size_t longest = 0;
    bool matched = false;
    for (const auto& [prefix, prefix_level] : r.target_levels) {
        if (covers(prefix, target) && (!matched || prefix.size() > longest)) {
            level = prefix_level;
            longest = prefix.size();
            matched = true;
        }
    }
    return level;
}

inline void apply_levels_locked(Registry& r) {
    for (auto& [name, logger] : r.loggers) logger->set_level(level_for_locked(r, name));
}
}  // namespace detail

// The logger of a target, created on first use with the shared sinks and the
// target's level.
inline std::shared_ptr<spdlog::logger> target(std::string_view name) {
    auto& r = detail::registry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.loggers.find(name); it != r.loggers.end()) return it->second;
    detail::ensure_sinks_locked(r);
    auto logger = std::make_shared<spdlog::logger>(std::string(name), r.sinks);
    logger->set_level(detail::level_for_locked(r, name));
    r.loggers.emplace(std::string(name), logger);
    return logger;
}

// Adds an output layer to every target, present and future. A layer may
// decline records by its own level and formats them with its own formatter.
inline void add_sink(spdlog::sink_ptr sink) {
    auto& r = detail::registry();
    std::lock_guard lock(r.mutex);
    detail::ensure_sinks_locked(r);
    r.sinks->add_sink(std::move(sink));
}

// Removes an output layer added with add_sink.
inline void remove_sink(const spdlog::sink_ptr& sink) {
    auto& r = detail::registry();
    std::lock_guard lock(r.mutex);
    if (r.sinks) r.sinks->remove_sink(sink);
}

// The default level: records below it are dropped for every target that no
// target level covers.
inline void set_level(spdlog::level::level_enum level) {
    auto& r = detail::registry();
    std::lock_guard lock(r.mutex);
    r.level = level;
    detail::apply_levels_locked(r);
}

// Sets the minimum level of the targets under `prefix` (the target itself and
// its sub-modules), for example to quiet a noisy library. The longest prefix
// covering a target decides; setting a prefix again replaces its level.
inline void set_target_level(std::string_view prefix, spdlog::level::level_enum level) {
    auto& r = detail::registry();
    std::lock_guard lock(r.mutex);
    bool replaced = false;
    for (auto& [existing, existing_level] : r.target_levels) {
        if (existing == prefix) {
            existing_level = level;
            replaced = true;
        }
    }
    if (!replaced) r.target_levels.emplace_back(std::string(prefix), level);
    detail::apply_levels_locked(r);
}

// The level in force for `name`, whether or not its logger exists yet.
inline spdlog::level::level_enum level_for(std::string_view name) {
    auto& r = detail::registry();
    std::lock_guard lock(r.mutex);
    return detail::level_for_locked(r, name);
}

}  // namespace engine::log
