// Feeds arbitrary bytes to the decoder of the account site's answer to a
// game token request. A decoded answer holds the token the generic JSON
// reader sees in the body; a failure names the expected record and quotes no
// string of the body, which may carry the token.
#include "src/network/login/login.hpp"
#include "tests/fuzz/account_answer.hpp"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using network::login::GameTokenResponse;
    fuzz::quiet_logs();
    const auto answer = fuzz::decode_answer<GameTokenResponse>(network::login::decode_game_token_response,
                                                               fuzz::text_of(data, size), "struct GameTokenResponse");
    if (answer) fuzz::check(fuzz::string_member_is(answer->second, "auth_token", answer->first.auth_token));
    return 0;
}
