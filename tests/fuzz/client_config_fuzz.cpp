// Feeds arbitrary bytes to the client_conf.yaml reader as the loader does:
// only text that is valid UTF-8 reaches the parser. It gives a configuration
// or a rejection naming why (any exception escapes and is reported), and
// gives the same answer when asked twice.
#include "src/config/client_config.hpp"
#include "src/config/utf8.hpp"
#include "tests/fuzz/fuzz_support.hpp"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using config::ClientConfig;
    using fuzz::check;
    fuzz::quiet_logs();
    const std::string_view text = fuzz::text_of(data, size);
    if (!config::is_valid_utf8(text)) return 0;

    const auto parsed = config::parse_client_config(text);
    const auto again = config::parse_client_config(text);
    if (parsed) {
        check(again.ok() && *again == *parsed);
    } else {
        const std::string& message = parsed.error();
        check(!message.empty());
        check(!again.ok() && again.error() == message);
    }
    return 0;
}
