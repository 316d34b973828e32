#pragma once
// The player's spells: the list the server sent (the cooldowns running are
// in cooldowns.hpp).
#include "src/core/spells/cooldowns.hpp"
#include "src/network/messages/value_types.hpp"

#include <optional>
#include <vector>

namespace core::spells {

// The player's spell list; none until the server has sent one.
struct SpellBook {
    std::optional<std::vector<network::messages::SpellInfo>> spells;
};

}  // namespace core::spells
