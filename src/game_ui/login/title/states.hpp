#pragma once
// The two states the title backdrop and the busy spinner are bound to.
#include "src/shared/core/game_state.hpp"
#include "src/shared/game_ui/login_states.hpp"

#include <optional>

namespace game_ui::login::title {

// Present while the title backdrop shows: on the login screens and while the
// game connection opens.
struct TitleScreen {
    bool operator==(const TitleScreen&) const = default;

    static std::optional<TitleScreen> compute(std::optional<core::GameState> game) {
        if (game == core::GameState::LoginScreen || game == core::GameState::Connecting) return TitleScreen{};
        return std::nullopt;
    }
};

// Present while the player waits on the network: signing in, fetching the
// game token and opening the connection. EnteringGame is followed directly by
// Connecting, so the spinner stays up without a break across that change.
struct LoginBusy {
    bool operator==(const LoginBusy&) const = default;

    static std::optional<LoginBusy> compute(std::optional<core::GameState> game, std::optional<LoginPhase> phase) {
        if (game == core::GameState::Connecting || phase == LoginPhase::LoadingCharacters ||
            phase == LoginPhase::EnteringGame)
            return LoginBusy{};
        return std::nullopt;
    }
};

}  // namespace game_ui::login::title
