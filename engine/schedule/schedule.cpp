/*
 * Collects systems and sets, turns their ordering rules into one linear order and runs the systems
 * in it on a World. Nodes and sets refer to each other by index into `nodes_` and `sets_`, which
 * only grow here. Adding a system or linking a set marks the schedule dirty, and `run` and
 * `conflicts` rebuild a dirty schedule first. The build spreads set membership through parents,
 * turns every rule into an edge between two systems and sorts the result. Commands are applied
 * after each system or, when `deferred_` is set, gathered until a synced system or the end of the
 * run.
 */
#include "engine/schedule/schedule.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace engine {

namespace {
// Its type number keeps the keys of unnamed groups apart from those of other sets; `next_group_`
// tells the groups from each other.
struct AnonymousGroup {};
}  // namespace

Schedule::~Schedule() = default;

// ---- configuration -------------------------------------------------------------

std::size_t Schedule::set_index(const SetKey& key, bool reference) {
    dirty_ = true;
    for (std::size_t i = 0; i < sets_.size(); ++i)
        if (sets_[i].key == key) {
            // A set first named in an ordering becomes real once something joins or configures it,
            // so `before(A)` may come ahead of `in_set(A)`. If that never happens, `build` throws.
            if (!reference) sets_[i].referenced_only = false;
            return i;
        }
    sets_.push_back(SetInfo{key, {}, {}, {}, {}, false, reference, false});
    return sets_.size() - 1;
}

std::int64_t Schedule::new_group() {
    SetKey key{detail::type_seq<AnonymousGroup>(), next_group_, fmt::format("group#{}", next_group_)};
    ++next_group_;
    return static_cast<std::int64_t>(set_index(key, false));
}

SystemConfig Schedule::add(std::unique_ptr<System> system) {
    dirty_ = true;
    nodes_.push_back(Node{});
    nodes_.back().system = std::move(system);
    // Group -1 means no group: later settings go to the system itself rather than to a shared set.
    return SystemConfig(*this, {nodes_.size() - 1}, -1);
}

// Each system runs after the one before it and syncs first: a chain a, b, c gives the edges a→b
// and b→c, with sync points before b and c. All share one set, so settings on the chain apply to
// it as a whole.
SystemConfig Schedule::add(Chain chain) {
    auto group = new_group();
    std::vector<std::size_t> added;
    for (auto& s : chain.systems) {
        nodes_.push_back(Node{});
        Node& n = nodes_.back();
        n.system = std::move(s);
        n.sets.push_back(static_cast<std::size_t>(group));
        if (!added.empty()) {
            n.after_nodes.push_back(added.back());
            n.sync_before = true;
        }
        added.push_back(nodes_.size() - 1);
    }
    return SystemConfig(*this, std::move(added), group);
}

SystemConfig Schedule::add(Group group_systems) {
    auto group = new_group();
    std::vector<std::size_t> added;
    for (auto& s : group_systems.systems) {
        nodes_.push_back(Node{});
        nodes_.back().system = std::move(s);
        nodes_.back().sets.push_back(static_cast<std::size_t>(group));
        added.push_back(nodes_.size() - 1);
    }
    return SystemConfig(*this, std::move(added), group);
}

void Schedule::configure(SetConfig config) {
    // The set is kept as an index because the `set_index` calls below may grow `sets_`, which
    // would leave a reference dangling. Configuring the same key again adds to what is there.
    std::size_t idx = set_index(config.key_, false);
    sets_[idx].configured = true;
    if (config.synced_) sets_[idx].synced = true;
    for (auto& k : config.parents_) {
        std::size_t p = set_index(k, false);
        sets_[idx].parents.push_back(p);
    }
    for (auto& k : config.before_) {
        std::size_t b = set_index(k, true);
        sets_[idx].before.push_back(b);
    }
    for (auto& k : config.after_) {
        std::size_t a = set_index(k, true);
        sets_[idx].after.push_back(a);
    }
    for (auto& c : config.conditions_) sets_[idx].conditions.push_back(c.instantiate());
}

SystemConfig& SystemConfig::link(SetKey set, Link kind) {
    // Looked up before `pick` takes a reference into `sets_`, since adding a set can move them
    // all. Joining a set makes it real; ordering against it does not.
    std::size_t idx = schedule_->set_index(set, kind != Link::InSet);
    auto pick = [kind](auto& holder) -> std::vector<std::size_t>& {
        if (kind == Link::InSet) {
            if constexpr (requires { holder.parents; })
                return holder.parents;
            else
                return holder.sets;
        }
        return kind == Link::Before ? holder.before : holder.after;
    };
    // For a group the link is stored on its set, and the members take it over through `closure` at
    // build time.
    if (group_ >= 0)
        pick(schedule_->sets_[group_]).push_back(idx);
    else
        for (auto n : nodes_) pick(schedule_->nodes_[n]).push_back(idx);
    return *this;
}

SystemConfig& SystemConfig::in_set(SetKey set) { return link(std::move(set), Link::InSet); }
SystemConfig& SystemConfig::before(SetKey set) { return link(std::move(set), Link::Before); }
SystemConfig& SystemConfig::after(SetKey set) { return link(std::move(set), Link::After); }

SystemConfig& SystemConfig::run_if(Condition condition) {
    // A group shares one condition instance, evaluated at most once per run. A lone system gets
    // its own, so its timers tick separately.
    if (group_ >= 0)
        schedule_->sets_[group_].conditions.push_back(condition.instantiate());
    else
        for (auto n : nodes_) schedule_->nodes_[n].conditions.push_back(condition.instantiate());
    return *this;
}

SystemConfig& SystemConfig::named(std::string name) {
    for (auto n : nodes_) schedule_->nodes_[n].system->meta().name = name;
    return *this;
}

// ---- ordering --------------------------------------------------------------------

std::vector<std::size_t> Schedule::closure(std::size_t set) const {
    std::vector<std::size_t> out{set};
    // The list grows while it is walked, hence the index loop. With A in B and B in C, A yields A,
    // B, C; skipping known sets makes it end even on circular parents.
    for (std::size_t k = 0; k < out.size(); ++k)
        for (auto p : sets_[out[k]].parents)
            if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    return out;
}

void Schedule::build() {
    for (const auto& s : sets_)
        if (s.referenced_only)
            throw std::logic_error(fmt::format("schedule {}: ordering against set {}, which nothing in this schedule "
                                               "belongs to or configures",
                                               name_, s.key.name));
    // A set may not contain itself through its parents.
    for (std::size_t i = 0; i < sets_.size(); ++i)
        for (auto p : closure(i))
            if (p != i)
                for (auto q : closure(p))
                    if (q == i)
                        throw std::logic_error(
                            fmt::format("schedule {}: set {} is nested in itself", name_, sets_[i].key.name));

    const std::size_t n = nodes_.size();
    std::vector<std::vector<std::size_t>> node_sets(n);
    std::vector<std::vector<std::size_t>> members(sets_.size());
    for (std::size_t i = 0; i < n; ++i) {
        for (auto s : nodes_[i].sets)
            for (auto c : closure(s))
                if (std::find(node_sets[i].begin(), node_sets[i].end(), c) == node_sets[i].end())
                    node_sets[i].push_back(c);
        // In index order, so that the guards collected below are evaluated in the order in which
        // the sets were first named.
        std::sort(node_sets[i].begin(), node_sets[i].end());
        for (auto s : node_sets[i]) members[s].push_back(i);
    }

    std::vector<std::vector<bool>> edge(n, std::vector<bool>(n, false));  // edge[u][v]: u before v
    // `v != u` lets a system be ordered against a set it belongs to; an edge to itself would count
    // as a cycle.
    auto order_before = [&](std::size_t u, std::size_t set) {
        for (auto v : members[set])
            if (v != u) edge[u][v] = true;
    };
    auto order_after = [&](std::size_t u, std::size_t set) {
        for (auto v : members[set])
            if (v != u) edge[v][u] = true;
    };
    for (std::size_t u = 0; u < n; ++u) {
        for (auto s : nodes_[u].before) order_before(u, s);
        for (auto s : nodes_[u].after) order_after(u, s);
        for (auto p : nodes_[u].after_nodes) edge[p][u] = true;
        // Rules of a set hold for all its members, inherited ones included: S with systems 0 and
        // 1, before T with system 2, gives 0→2 and 1→2.
        for (auto s : node_sets[u]) {
            for (auto b : sets_[s].before) order_before(u, b);
            for (auto a : sets_[s].after) order_after(u, a);
        }
    }

    // Kahn's algorithm; among the ready systems the earliest registered runs first.
    std::vector<std::size_t> indegree(n, 0);
    for (std::size_t u = 0; u < n; ++u)
        for (std::size_t v = 0; v < n; ++v) indegree[v] += edge[u][v];
    std::vector<bool> done(n, false);
    order_.clear();
    // Each step scans from the start again. With systems 0, 1, 2 and the single edge 2→0, the
    // order becomes 1, 2, 0.
    for (std::size_t step = 0; step < n; ++step) {
        std::size_t pick = n;
        for (std::size_t i = 0; i < n && pick == n; ++i)
            if (!done[i] && indegree[i] == 0) pick = i;
        // Every remaining system waits for another. The names may include systems that only come
        // after the cycle. `dirty_` stays set, so the next run builds again.
        if (pick == n) {
            std::string names;
            for (std::size_t i = 0; i < n; ++i)
                if (!done[i]) names += (names.empty() ? "" : ", ") + nodes_[i].system->name();
            throw std::logic_error(fmt::format("schedule {}: ordering cycle among {}", name_, names));
        }
        done[pick] = true;
        order_.push_back(pick);
        for (std::size_t v = 0; v < n; ++v)
            if (edge[pick][v]) --indegree[v];
    }

    edge_ = std::move(edge);
    for (std::size_t i = 0; i < n; ++i) {
        nodes_[i].guarded_by.clear();
        nodes_[i].synced = nodes_[i].sync_before;
        for (auto s : node_sets[i]) {
            if (!sets_[s].conditions.empty()) nodes_[i].guarded_by.push_back(s);
            if (sets_[s].synced) nodes_[i].synced = true;
        }
    }
    dirty_ = false;
}

std::vector<Schedule::Conflict> Schedule::conflicts() {
    if (dirty_) build();
    const std::size_t n = nodes_.size();
    // Direct edges are not enough: with 0→1 and 1→2, systems 0 and 2 are ordered too. The
    // intermediate system `k` must be the outermost loop for a single sweep to find all paths.
    std::vector<std::vector<bool>> reach = edge_;  // transitive closure
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t i = 0; i < n; ++i)
            if (reach[i][k])
                for (std::size_t j = 0; j < n; ++j)
                    if (reach[k][j]) reach[i][j] = true;
    std::vector<Conflict> out;
    for (std::size_t a = 0; a < order_.size(); ++a)
        for (std::size_t b = a + 1; b < order_.size(); ++b) {
            const std::size_t u = order_[a], v = order_[b];
            const SystemMeta& mu = nodes_[u].system->meta();
            const SystemMeta& mv = nodes_[v].system->meta();
            if (mu.exclusive || mv.exclusive || reach[u][v] || reach[v][u]) continue;
            std::vector<std::string> shared;
            // Only writes are compared with writes; a system that reads what another writes is not
            // reported.
            for (const auto& w : mu.writes)
                for (const auto& x : mv.writes)
                    if (may_overlap(w, x)) {
                        std::string what = (w.resource ? "resource " : "") + *w.name;
                        if (std::find(shared.begin(), shared.end(), what) == shared.end()) shared.push_back(what);
                    }
            if (!shared.empty()) out.push_back({mu.name, mv.name, std::move(shared)});
        }
    return out;
}

// Shows the last build and does not start one, so it is empty before the first and lacks later
// changes.
std::vector<std::string> Schedule::order() const {
    std::vector<std::string> names;
    for (auto i : order_) names.push_back(nodes_[i].system->name());
    return names;
}

// ---- running -----------------------------------------------------------------------

void Schedule::run(World& world) {
    if (dirty_) build();
    std::vector<std::int8_t> set_ok(sets_.size(), -1);  // conditions of a set: once per run
    CommandQueue deferred;
    for (auto i : order_) {
        Node& node = nodes_[i];
        // Comes before the conditions, so they already see the commands of earlier systems, and a
        // system that is then skipped still acts as a sync point.
        if (deferred_ && node.synced) world.apply(deferred);
        bool ok = true;
        for (auto s : node.guarded_by) {
            // Evaluated when the first guarded system is reached, and the result holds for the
            // rest of the run, even if the world changes in between. Conditions after a false one
            // are not evaluated, so their timers do not tick.
            if (set_ok[s] < 0) {
                bool all = true;
                for (auto& c : sets_[s].conditions)
                    if (!c->evaluate(world)) {
                        all = false;
                        break;
                    }
                set_ok[s] = all ? 1 : 0;
            }
            if (!set_ok[s]) {
                ok = false;
                break;
            }
        }
        // A system's own conditions are evaluated only when all its sets allow it to run, and stop
        // at the first false.
        for (std::size_t c = 0; ok && c < node.conditions.size(); ++c) ok = node.conditions[c]->evaluate(world);
        if (!ok) continue;
        node.system->run(world);
        if (deferred_)
            deferred.append(std::move(node.system->meta().commands));
        else
            world.apply(node.system->meta().commands);
    }
    // Applies what was queued after the last sync point; without deferral the queue is empty.
    world.apply(deferred);
}

}  // namespace engine
