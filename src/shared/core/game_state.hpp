#pragma once
// The client's top-level state. Every change goes through the next-state
// request and takes effect at the frame's state-transition point.
#include <cstdint>
#include <string_view>

#include <fmt/format.h>

namespace core {

enum class GameState : std::uint8_t {
    LoadingAssets = 0,  // the asset catalogues are being loaded; the initial value
    LoginScreen = 1,    // title and login screens
    Connecting = 2,     // a game token arrived; the game connection is opening
    InGame = 3,         // a game session is running
};

constexpr std::string_view to_string(GameState state) {
    switch (state) {
        case GameState::LoadingAssets: return "LoadingAssets";
        case GameState::LoginScreen: return "LoginScreen";
        case GameState::Connecting: return "Connecting";
        case GameState::InGame: return "InGame";
    }
    return "GameState(?)";
}

}  // namespace core

template <>
struct fmt::formatter<core::GameState> : fmt::formatter<std::string_view> {
    auto format(core::GameState state, fmt::format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(core::to_string(state), ctx);
    }
};
