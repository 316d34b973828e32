#pragma once
// The player's status conditions as the server last described them.
#include <cstdint>

namespace core::status {

// One bit per status condition; 0 when none is set.
struct PlayerStatuses {
    std::uint32_t bits = 0;
};

}  // namespace core::status
