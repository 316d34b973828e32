#include "engine/ecs/system.hpp"

#include "engine/log/log.hpp"

namespace engine {

void warn_skipped(SystemMeta& meta, std::string_view why) {
    if (meta.warned_skip) return;
    meta.warned_skip = true;
    log::target("engine::ecs")->warn("{} {} skipped: {}", meta.kind, meta.name, why);
}

namespace detail {

void report_exception(World& w, SystemMeta& meta, std::exception_ptr ex) {
    try {
        std::rethrow_exception(ex);
    } catch (const std::exception& e) {
        w.report_error(meta.kind, meta.name, e.what());
    } catch (...) {
        w.report_error(meta.kind, meta.name, "unknown exception");
    }
}

}  // namespace detail
}  // namespace engine
