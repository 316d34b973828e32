#pragma once
// Signing in at the account site: the session token and the account's
// characters, then a game token for the chosen character. The routines block
// and run inside background tasks only.
#include "src/network/http/client.hpp"
#include "src/network/http/json_body.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace network::login {

// Raised by the login form: sign in and fetch the account's characters.
// Its debug form hides the password.
struct FetchCharacters {
    std::string email;
    std::string password;
};

// Raised when a character is confirmed: fetch a game token for it.
struct GenerateLoginToken {
    std::uint32_t character_id = 0;
};

struct AuthResponse {
    std::string session_token;
};

struct CharacterSummary {
    std::uint32_t id = 0;
    std::string name;
    std::uint16_t level = 0;
    std::string vocation;

    bool operator==(const CharacterSummary&) const = default;
};

// The account's characters, in the site's order, and the session token of the
// login that fetched them. Its debug form leaves the token out.
struct CharacterList {
    std::vector<CharacterSummary> characters;
    std::string session_token;
};

struct GameTokenResponse {
    std::string auth_token;
};

// The user-facing failure texts of the two routines.
inline constexpr std::string_view kAuthFailedTitle = "Failed to authenticate";
inline constexpr std::string_view kAuthFailedText = "Failed to authenticate. Try again later or contact support.";
inline constexpr std::string_view kConnectFailedTitle = "Failed to connect";
inline constexpr std::string_view kConnectFailedText = "Failed to connect. Try again later or contact support.";

// What a routine hands back when it fails: the text shown to the player. The
// details went to the log.
struct ErrorText {
    std::string text;
    bool operator==(const ErrorText&) const = default;
};

using CharactersResult = std::variant<CharacterList, ErrorText>;
// The game token, or why there is none.
using GameTokenResult = std::variant<std::string, ErrorText>;

// Strict decoders of the site's answers. Other members are ignored; a missing,
// repeated, mistyped or out-of-range member, or anything but whitespace after
// the value, fails the whole answer.
engine::Expected<AuthResponse> decode_auth_response(std::string_view body);
engine::Expected<std::vector<CharacterSummary>> decode_character_list(std::string_view body);
engine::Expected<GameTokenResponse> decode_game_token_response(std::string_view body);

// Signs in with the e-mail address and password, then fetches the character
// list with the session token. Any failure gives kAuthFailedText. `stop` is
// the running task's: a stop request cuts a waiting request short.
CharactersResult auth_and_get_characters(const http::Site& site, std::string email, std::string password,
                                         std::stop_token stop = {});
// The same against the configured account site.
CharactersResult auth_and_get_characters(std::string email, std::string password);

// Fetches the game token of one character, authorised by the session token.
// Any failure gives kConnectFailedText. `stop` as above.
GameTokenResult request_game_token(const http::Site& site, std::string session_token, std::uint32_t character_id,
                                   std::stop_token stop = {});
// The same against the configured account site.
GameTokenResult request_game_token(std::string session_token, std::uint32_t character_id);

}  // namespace network::login

template <>
struct fmt::formatter<network::login::FetchCharacters> : fmt::formatter<std::string_view> {
    auto format(const network::login::FetchCharacters& event, format_context& ctx) const {
        return fmt::format_to(ctx.out(), "FetchCharacters {{ email: {:?}, password: <redacted> }}", event.email);
    }
};

template <>
struct fmt::formatter<network::login::CharacterSummary> : fmt::formatter<std::string_view> {
    format_context::iterator format(const network::login::CharacterSummary& c, format_context& ctx) const;
};

template <>
struct fmt::formatter<network::login::CharacterList> : fmt::formatter<std::string_view> {
    format_context::iterator format(const network::login::CharacterList& list, format_context& ctx) const;
};
