#pragma once
// Translation of SDL's events and key codes into ours.
#include "engine/platform/event.hpp"

#include <SDL2/SDL.h>

#include <optional>

namespace engine::platform {

input::KeyCode key_code_from_sdl(SDL_Keycode key);

// The event in our terms, or nothing for events we do not use. Events of
// other windows than `window_id` are dropped (0 accepts any window).
std::optional<Event> translate_event(const SDL_Event& event, std::uint32_t window_id = 0);

}  // namespace engine::platform
