#pragma once
// The end of a game session: its reason, the event that ends it, and the set
// in which every module resets what belonged to the session.
#include <cstdint>
#include <string_view>

#include <fmt/format.h>

namespace core::session {

enum class SessionEndReason : std::uint8_t {
    Logout = 0,
    Disconnected = 1,
    Died = 2,
};

constexpr std::string_view to_string(SessionEndReason reason) {
    switch (reason) {
        case SessionEndReason::Logout: return "Logout";
        case SessionEndReason::Disconnected: return "Disconnected";
        case SessionEndReason::Died: return "Died";
    }
    return "SessionEndReason(?)";
}

// Ends the session and sends the client back to the character list.
struct EndGameSession {
    SessionEndReason reason;
};

// Present while an end-of-session modal is shown; keyboard play input stops.
struct SessionEnding {};

// The id the account site gives the character chosen in the character list.
struct ActiveCharacter {
    std::uint32_t id = 0;
};

// Every module's session clean-up, in the on-exit stage of InGame.
struct SessionCleanup {
    static constexpr std::string_view name = "SessionCleanup";
};

}  // namespace core::session

template <>
struct fmt::formatter<core::session::SessionEndReason> : fmt::formatter<std::string_view> {
    auto format(core::session::SessionEndReason reason, fmt::format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(core::session::to_string(reason), ctx);
    }
};
