/*
 * Turns the account site's JSON answers into typed records and gives the character records their
 * debug text. The two token decoders hand a single member mapping to a shared helper, while the
 * list decoder parses the body itself and walks the array one record at a time. Problems come back
 * as error values with a message, and the caller decides what the player gets to see.
 */
#include "src/network/login/login.hpp"

namespace network::login {

namespace {
constexpr std::string_view kAuthExpectation = "struct AuthResponse";
constexpr std::string_view kCharacterExpectation = "struct CharacterSummary";
constexpr std::string_view kGameTokenExpectation = "struct GameTokenResponse";
}  // namespace

engine::Expected<AuthResponse> decode_auth_response(std::string_view body) {
    return http::decode_string_record<AuthResponse>(body, kAuthExpectation,
                                                    {{"session_token", &AuthResponse::session_token}});
}

engine::Expected<std::vector<CharacterSummary>> decode_character_list(std::string_view body) {
    auto parsed = http::parse_json_strict(body, {"id", "name", "level", "vocation"}, 2, kCharacterExpectation);
    if (!parsed) return engine::Error{parsed.error()};
    const auto& array = *parsed;
    // Well-formed JSON can still be an object or a number here. The loop below reads `items`, so
    // the kind is settled first.
    if (!array.is(engine::json::Value::Kind::Array))
        return engine::Error{std::string("invalid type: ") + http::type_name(array) + ", expected an array of " +
                                 std::string(kCharacterExpectation)};
    std::vector<CharacterSummary> out;
    out.reserve(array.items.size());
    for (size_t i = 0; i < array.items.size(); ++i) {
        CharacterSummary c;
        // The prefix puts the element's position into the reader's errors: a fault in the third
        // character is reported with "at index 2: ".
        http::RecordReader r(array.items[i], kCharacterExpectation, "at index " + std::to_string(i) + ": ");
        r.unsigned_integer("id", c.id).string("name", c.name).unsigned_integer("level", c.level).string("vocation",
                                                                                                         c.vocation);
        // One check covers the four chained reads. A single bad character discards those already
        // decoded, so the caller gets the full list or an error.
        if (!r.ok()) return r.error();
        out.push_back(std::move(c));
    }
    return out;
}

engine::Expected<GameTokenResponse> decode_game_token_response(std::string_view body) {
    return http::decode_string_record<GameTokenResponse>(body, kGameTokenExpectation,
                                                         {{"auth_token", &GameTokenResponse::auth_token}});
}

}  // namespace network::login

fmt::format_context::iterator fmt::formatter<network::login::CharacterSummary>::format(
    const network::login::CharacterSummary& c, format_context& ctx) const {
    return fmt::format_to(ctx.out(), "CharacterSummary {{ id: {}, name: {:?}, level: {}, vocation: {:?} }}", c.id,
                          c.name, c.level, c.vocation);
}

// Written out by hand so that the session token can never be printed.
fmt::format_context::iterator fmt::formatter<network::login::CharacterList>::format(
    const network::login::CharacterList& list, format_context& ctx) const {
    auto out = fmt::format_to(ctx.out(), "CharacterList {{ characters: [");
    // format_to returns the position after what it wrote, so `out` must be carried through each
    // round. An empty list prints as "CharacterList { characters: [], .. }".
    for (size_t i = 0; i < list.characters.size(); ++i)
        out = fmt::format_to(out, "{}{}", i == 0 ? "" : ", ", list.characters[i]);
    return fmt::format_to(out, "], .. }}");
}
