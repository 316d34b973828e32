#include "src/core/sheet_eviction/sheet_eviction.hpp"

namespace core::sheet_eviction {

std::vector<std::string> expired_groups(const std::unordered_map<std::string, TimePoint>& last_used,
                                        const std::unordered_set<std::string_view>& in_use, TimePoint now) {
    std::vector<std::string> out;
    for (const auto& [group, used] : last_used) {
        // A time point after now gives a negative difference: never expired.
        if (!in_use.contains(group) && now - used >= kUnusedLimit) out.push_back(group);
    }
    return out;
}

std::vector<SheetEvicted> sweep(core::sprite::Appearances& appearances, SheetEviction& eviction,
                                const std::unordered_set<std::string_view>& in_use, TimePoint now) {
    for (const core::sprite::LoadedSheet& loaded : appearances.loaded_sheets()) {
        if (in_use.contains(loaded.group)) {
            eviction.last_used.insert_or_assign(std::string(loaded.group), now);
        } else {
            // An unused sheet keeps the time of its last use; one never seen
            // in use starts counting at the first sweep that finds it.
            eviction.last_used.try_emplace(std::string(loaded.group), now);
        }
    }
    std::vector<SheetEvicted> evicted;
    for (std::string& group : expired_groups(eviction.last_used, in_use, now)) {
        eviction.last_used.erase(group);
        if (auto sheet_name = appearances.evict_sheet(group))
            evicted.push_back({std::move(group), std::move(*sheet_name)});
    }
    return evicted;
}

void sweep_sheets(engine::Commands commands, engine::ResMut<core::sprite::Appearances> appearances,
                  engine::ResMut<SheetEviction> eviction, engine::Query<const SheetUser&> users,
                  engine::Res<engine::RealTime> clock) {
    std::unordered_set<std::string_view> in_use;
    users.for_each([&](const SheetUser& user) { in_use.insert(user.group); });
    const auto now = std::chrono::duration_cast<TimePoint>(clock->elapsed);
    // Only an eviction changes Appearances; the sweeps in between leave it
    // unmarked for whoever watches it.
    auto evicted = sweep(appearances.bypass_change_detection(), eviction.edit(), in_use, now);
    if (!evicted.empty()) appearances.edit();
    for (SheetEvicted& event : evicted) commands.trigger(std::move(event));
}

void SheetEvictionPlugin::build(engine::App& app) const {
    app.insert_resource(SheetEviction{});
    app.add_systems(engine::Update, engine::named<&sweep_sheets>())
        .run_if(engine::resource_exists<core::sprite::Appearances>() && engine::on_real_timer(kSweepPeriod));
}

}  // namespace core::sheet_eviction
