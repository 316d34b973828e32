/*
 * Turns credentials into random tokens in two steps and trades the second kind for a character.
 * Signing in ties a session token to an account's index; that token then picks a character for a
 * game token, which is erased when redeemed. The token methods hold one mutex for their whole
 * body, so a lookup and the change after it cannot interleave with another call.
 */
#include "tools/local_world/accounts.hpp"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace local_world {

namespace {

// Compares without stopping at the first difference.
bool same_secret(std::string_view a, std::string_view b) {
    // The sizes are tested first because CRYPTO_memcmp reads a.size() bytes from both buffers and
    // would run past a shorter b.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

Account demo_account() {
    return Account{"demo@velmoran.local",
                   "demo",
                   {Character{1, "Aldric", 8, "Knight"}, Character{2, "Mira", 5, "Sorcerer"}}};
}

std::string new_token() {
    std::array<unsigned char, 32> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("the system's random generator failed");
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        // High half first: the byte 0xAF becomes "af", so 32 bytes give 64 characters.
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

Accounts::Accounts(std::vector<Account> accounts) : accounts_(std::move(accounts)) {}

std::optional<std::string> Accounts::sign_in(std::string_view email, std::string_view password) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < accounts_.size(); ++i) {
        if (accounts_[i].email != email || !same_secret(accounts_[i].password, password)) continue;
        std::string token = new_token();
        // The index stays valid because accounts_ is not changed after construction. Earlier
        // sessions of the same account remain usable.
        sessions_[token] = i;
        return token;
    }
    return std::nullopt;
}

std::optional<std::vector<Character>> Accounts::characters(std::string_view session_token) const {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(session_token);
    if (it == sessions_.end()) return std::nullopt;
    return accounts_[it->second].characters;
}

std::optional<std::string> Accounts::game_token(std::string_view session_token, std::uint32_t character_id) {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(session_token);
    if (it == sessions_.end()) return std::nullopt;
    for (const auto& c : accounts_[it->second].characters) {
        if (c.id != character_id) continue;
        std::string token = new_token();
        game_tokens_[token] = c;
        return token;
    }
    return std::nullopt;
}

std::optional<Character> Accounts::redeem(std::string_view game_token) {
    std::lock_guard lock(mutex_);
    auto it = game_tokens_.find(game_token);
    if (it == game_tokens_.end()) return std::nullopt;
    // Copied before the erase, which destroys the stored character. Of two calls racing with one
    // token, the second finds nothing.
    Character c = it->second;
    game_tokens_.erase(it);
    return c;
}

}  // namespace local_world
