#pragma once
// The accounts of the local world and the tokens the account site hands out:
// one demo account with two characters. A sign-in gives a session token; a
// session token gives a game token for one of the account's characters; the
// game server takes a game token once. Tokens are random, kept in memory
// only and never logged. Safe to use from the site's and the game server's
// threads at once.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace local_world {

struct Character {
    std::uint32_t id = 0;
    std::string name;
    std::uint16_t level = 0;
    std::string vocation;
};

struct Account {
    std::string email;
    std::string password;
    std::vector<Character> characters;
};

// The account every local world has.
Account demo_account();

class Accounts {
public:
    explicit Accounts(std::vector<Account> accounts);

    // A new session token, or none when the e-mail address and password do
    // not match an account.
    std::optional<std::string> sign_in(std::string_view email, std::string_view password);
    // The characters of the session's account; none for an unknown token.
    std::optional<std::vector<Character>> characters(std::string_view session_token) const;
    // A new game token for a character of the session's account; none for an
    // unknown token or a character of another account.
    std::optional<std::string> game_token(std::string_view session_token, std::uint32_t character_id);
    // The character a game token was made for; the token is used up.
    std::optional<Character> redeem(std::string_view game_token);

private:
    mutable std::mutex mutex_;
    std::vector<Account> accounts_;
    std::map<std::string, std::size_t, std::less<>> sessions_;  // token -> account
    std::map<std::string, Character, std::less<>> game_tokens_;
};

// 32 random bytes as hex, from the system's secure generator.
std::string new_token();

}  // namespace local_world
