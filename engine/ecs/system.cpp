/*
 * Decides whether two declared writes can collide, and reports system runs that were skipped or
 * failed. A missing parameter goes through report_missing to a log warning or the handler, an
 * exception to the world's error handler. Policy and handler are process-wide, so they apply to
 * every world.
 */
#include "engine/ecs/system.hpp"

#include "engine/log/log.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace engine {

namespace {
bool shares_any(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    return std::any_of(a.begin(), a.end(), [&](std::uint32_t id) { return std::find(b.begin(), b.end(), id) != b.end(); });
}
}  // namespace

// For two writes of component 5, one demanding 8 and the other excluding 8, the result is false;
// without filters it is true.
bool may_overlap(const DataWrite& a, const DataWrite& b) {
    if (a.resource != b.resource || a.id != b.id) return false;
    // No entity has a component one query demands and the other excludes.
    return !shares_any(a.with, b.without) && !shares_any(a.without, b.with);
}

void warn_skipped(SystemMeta& meta, std::string_view why) {
    if (meta.warned_skip) return;
    meta.warned_skip = true;
    log::target("engine::ecs")->warn("{} {} skipped: {}", meta.kind, meta.name, why);
}

namespace {
#ifdef NDEBUG
std::atomic<MissingParam> policy{MissingParam::Warn};
#else
std::atomic<MissingParam> policy{MissingParam::Fail};
#endif
void abort_on_missing(std::string_view kind, std::string_view name, std::string_view why) {
    log::target("engine::ecs")->error("{} {} cannot run: {}", kind, name, why);
    std::abort();
}
std::atomic<MissingParamHandler> handler{&abort_on_missing};
}  // namespace

void set_missing_param_policy(MissingParam p) { policy = p; }
MissingParam missing_param_policy() { return policy; }
// Null restores the aborting default, so the stored pointer can be called unchecked.
void set_missing_param_handler(MissingParamHandler h) { handler = h ? h : &abort_on_missing; }

// If the handler returns, the caller's ready still yields false and the run is skipped.
void report_missing(SystemMeta& meta, std::string_view why) {
    if (policy == MissingParam::Warn) return warn_skipped(meta, why);
    handler.load()(meta.kind, meta.name, why);
}

namespace detail {

// Rethrowing is how the stored exception gets its type back, so that what() can be read.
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
