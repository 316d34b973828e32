// Feeds arbitrary bytes to the decoders of the account site's two answers
// when signing in: the session token, then the character list. Each decoded
// record holds the members the generic JSON reader sees in the body (the
// characters in the site's order); a failure names the expected record and
// quotes no string of the body, which may carry the token.
#include "src/network/login/login.hpp"
#include "tests/fuzz/account_answer.hpp"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace network::login;
    using fuzz::check;
    fuzz::quiet_logs();
    const std::string_view body = fuzz::text_of(data, size);

    if (const auto auth = fuzz::decode_answer<AuthResponse>(decode_auth_response, body, "struct AuthResponse"))
        check(fuzz::string_member_is(auth->second, "session_token", auth->first.session_token));

    const auto list =
        fuzz::decode_answer<std::vector<CharacterSummary>>(decode_character_list, body, "struct CharacterSummary");
    if (!list) return 0;
    const auto& [characters, value] = *list;
    check(value.is_array() && value.size() == characters.size());
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const CharacterSummary& c = characters[i];
        const nlohmann::json& entry = value[i];
        check(entry.at("id").get<std::uint64_t>() == c.id && entry.at("level").get<std::uint64_t>() == c.level);
        check(fuzz::string_member_is(entry, "name", c.name) && fuzz::string_member_is(entry, "vocation", c.vocation));
    }
    return 0;
}
