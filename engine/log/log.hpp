#pragma once
// Leveled logging with a per-record target naming the module that wrote it
// ("velmoran_client::config"). Every target is its own spdlog logger sharing
// one list of sinks (console plus any extra layer such as the log file), so a
// sink added later reaches every target, old and new.
//
// Header-only on purpose: code with no other engine dependency (the protocol)
// can log through it.
#include <spdlog/spdlog.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

namespace detail {
struct Registry {
    std::mutex mutex;
    std::vector<spdlog::sink_ptr> sinks;
    spdlog::level::level_enum level = spdlog::level::info;
    bool initialised = false;
};
inline Registry& registry() {
    static Registry r;
    return r;
}
inline void ensure_console_locked(Registry& r) {
    if (!r.initialised) {
        r.initialised = true;
        r.sinks.push_back(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    }
}
}  // namespace detail

// The logger of a target, created on first use with the shared sinks and level.
inline std::shared_ptr<spdlog::logger> target(std::string_view name) {
    std::string key(name);
    if (auto existing = spdlog::get(key)) return existing;
    auto& r = detail::registry();
    std::lock_guard lock(r.mutex);
    if (auto existing = spdlog::get(key)) return existing;
    detail::ensure_console_locked(r);
    auto logger = std::make_shared<spdlog::logger>(key, r.sinks.begin(), r.sinks.end());
    logger->set_level(r.level);
    spdlog::register_logger(logger);
    return logger;
}

// Adds an output layer to every target, present and future.
inline void add_sink(spdlog::sink_ptr sink) {
    auto& r = detail::registry();
    std::lock_guard lock(r.mutex);
    detail::ensure_console_locked(r);
    r.sinks.push_back(sink);
    spdlog::apply_all([&](const std::shared_ptr<spdlog::logger>& l) { l->sinks().push_back(sink); });
}

// Records below this level are dropped, for every target.
inline void set_level(spdlog::level::level_enum level) {
    auto& r = detail::registry();
    std::lock_guard lock(r.mutex);
    r.level = level;
    spdlog::apply_all([&](const std::shared_ptr<spdlog::logger>& l) { l->set_level(level); });
}

}  // namespace engine::log
