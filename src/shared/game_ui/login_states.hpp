#pragma once
// The login screens' state: which screen is up (LoginPhase), a phase to open
// on the next return to the login screen, and an error waiting to be shown.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace game_ui::login {

// Exists exactly while GameState is LoginScreen, starting at EnterGame each
// time it comes into existence.
enum class LoginPhase : std::uint8_t {
    EnterGame = 0,          // the login form
    LoadingCharacters = 1,  // busy: version check and sign-in under way
    CharacterList = 2,      // the account's characters
    EnteringGame = 3,       // busy: the game token is being fetched
    UpdateRequired = 4,     // the site requires another client version
};

constexpr std::string_view to_string(LoginPhase phase) {
    switch (phase) {
        case LoginPhase::EnterGame: return "EnterGame";
        case LoginPhase::LoadingCharacters: return "LoadingCharacters";
        case LoginPhase::CharacterList: return "CharacterList";
        case LoginPhase::EnteringGame: return "EnteringGame";
        case LoginPhase::UpdateRequired: return "UpdateRequired";
    }
    return "LoginPhase(?)";
}

// The phase to open when the login screen is next entered (after a game
// session: the character list). Absent otherwise.
struct PendingLoginPhase {
    LoginPhase phase = LoginPhase::CharacterList;
};

// At most one error waiting to be shown over the login form. A new error
// replaces the one held; showing it empties the resource.
struct PendingLoginError {
    struct Error {
        std::string title;
        std::string text;
        bool operator==(const Error&) const = default;
    };
    std::optional<Error> error;

    void set(std::string title, std::string text) { error = Error{std::move(title), std::move(text)}; }
    // The held error, leaving the resource empty.
    std::optional<Error> take() { return std::exchange(error, std::nullopt); }
};

}  // namespace game_ui::login

template <>
struct fmt::formatter<game_ui::login::LoginPhase> : fmt::formatter<std::string_view> {
    auto format(game_ui::login::LoginPhase phase, fmt::format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(game_ui::login::to_string(phase), ctx);
    }
};
