#pragma once
// The player's spells: the list the server sent and the cooldowns running.
#include "engine/time/timer.hpp"
#include "src/network/messages/value_types.hpp"

#include <optional>
#include <utility>
#include <vector>

namespace core::spells {

// The player's spell list; none until the server has sent one.
struct SpellBook {
    std::optional<std::vector<network::messages::SpellInfo>> spells;
};

// The spell and spell-group cooldowns still running; none at the start of a
// session.
struct SpellCooldowns {
    std::vector<std::pair<network::messages::SpellId, engine::Timer>> spells;
    std::vector<std::pair<network::messages::SpellGroup, engine::Timer>> groups;

    bool empty() const { return spells.empty() && groups.empty(); }
};

}  // namespace core::spells
