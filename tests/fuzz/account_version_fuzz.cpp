// Feeds arbitrary bytes to the decoder of the account site's answer to the
// version check, as the check receives the body. A decoded answer holds the
// two members the generic JSON reader sees in the body; a failure names the
// expected record and quotes no string of the body.
#include "src/network/version/version.hpp"
#include "tests/fuzz/account_answer.hpp"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using network::version::ClientVersionResponse;
    using fuzz::check;
    fuzz::quiet_logs();
    const auto answer = fuzz::decode_answer<ClientVersionResponse>(
        network::version::decode_client_version_response, fuzz::text_of(data, size), "struct ClientVersionResponse");
    if (!answer) return 0;
    const auto& [record, value] = *answer;
    check(fuzz::string_member_is(value, "version", record.version));
    check(fuzz::string_member_is(value, "download_url", record.download_url));
    return 0;
}
