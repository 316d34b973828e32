#pragma once
// Sheet eviction: a sprite sheet whose texture no entity has drawn from for
// five minutes of real time gives its texture back. Every entity that draws
// from a sheet carries a SheetUser naming the sheet's group; once a second
// sweep_sheets notes which requested sheets are in use and evicts those
// unused for 300 seconds, announcing each with SheetEvicted so that the
// keepers of per-sheet GPU data (materials, icons) let theirs go too. A later
// request loads the sheet anew.
#include "engine/app/app.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/time/time.hpp"
#include "src/core/sprite/appearances.hpp"

#include <chrono>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace core::sheet_eviction {

// How long a requested sheet may go unused before it is evicted.
inline constexpr std::chrono::seconds kUnusedLimit{300};
// How often sweep_sheets runs, in real time.
inline constexpr std::chrono::seconds kSweepPeriod{1};

// Real time elapsed since start-up.
using TimePoint = std::chrono::nanoseconds;

// The group of the sprite sheet an entity draws from.
struct SheetUser {
    std::string group;
};

struct SheetEviction {
    // When the sweep last saw each requested sheet in use, or first saw it
    // requested but unused.
    std::unordered_map<std::string, TimePoint> last_used;
};

// Triggered globally for each evicted sheet.
struct SheetEvicted {
    std::string group;
    std::string sheet_name;
};

// The groups not in use whose last use lies at least kUnusedLimit before
// `now`. A time point after `now` never expires.
std::vector<std::string> expired_groups(const std::unordered_map<std::string, TimePoint>& last_used,
                                        const std::unordered_set<std::string_view>& in_use, TimePoint now);

// The sweep itself, at real time `now`: refreshes `last_used` from the
// groups in use, evicts the expired sheets and returns the events to
// trigger, in eviction order. A group that the catalogue does not know, or
// whose slot was already empty, is forgotten without an event.
std::vector<SheetEvicted> sweep(core::sprite::Appearances& appearances, SheetEviction& eviction,
                                const std::unordered_set<std::string_view>& in_use, TimePoint now);

// Update-stage system, run while Appearances exists and once every
// kSweepPeriod of real time.
void sweep_sheets(engine::Commands commands, engine::ResMut<core::sprite::Appearances> appearances,
                  engine::ResMut<SheetEviction> eviction, engine::Query<const SheetUser&> users,
                  engine::Res<engine::RealTime> clock);

// Inserts an empty SheetEviction and schedules sweep_sheets (part of
// CorePlugin).
struct SheetEvictionPlugin {
    void build(engine::App& app) const;
};

}  // namespace core::sheet_eviction
