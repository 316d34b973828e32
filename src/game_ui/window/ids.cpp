/*
 * Hands out window ids from a 64-bit counter and dock ids from a separate 8-bit one.
 */
#include "src/shared/game_ui/window_ids.hpp"

namespace game_ui::window {

WindowId next_window_id() {
    static IdCounter<std::uint64_t> counter;
    return WindowId{counter.take()};
}

DockId next_dock_id() {
    static IdCounter<std::uint8_t> counter;
    return DockId{counter.take()};
}

}  // namespace game_ui::window
