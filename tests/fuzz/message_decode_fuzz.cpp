// Feeds arbitrary bytes to the server-message decoder the way the connection
// reads them: the whole input as one buffer, decoded frame by frame, and the
// same bytes arriving in small reads. Checks that every call consumes nothing
// while waiting and a whole frame otherwise, never more than it was given,
// that both ways of arriving give the same outcomes, and that the debug forms
// and log summaries of whatever decodes can be written.
#include "engine/log/log.hpp"
#include "src/network/messages/codec.hpp"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>
#include <vector>

namespace {

using namespace network::messages;

using Outcome = std::variant<ServerMessage, CodecError>;

void check(bool ok) {
    if (!ok) std::abort();
}

// Decodes every complete frame at the front of `buffer`, appending outcomes;
// returns how many bytes were consumed.
size_t drain(const MessageCodec& codec, std::span<const uint8_t> buffer, std::vector<Outcome>& outcomes) {
    size_t offset = 0;
    for (;;) {
        const std::span<const uint8_t> rest = buffer.subspan(offset);
        DecodeResult r = codec.decode(rest);
        check(r.consumed <= rest.size());
        if (r.waiting()) {
            check(r.consumed == 0);
            return offset;
        }
        // Progress: at least the length field, and exactly the announced frame.
        check(r.consumed >= kFrameHeaderSize);
        check(r.consumed == kFrameHeaderSize + (size_t{rest[0]} | (size_t{rest[1]} << 8)));
        if (ServerMessage* m = r.message()) {
            outcomes.emplace_back(std::move(*m));
        } else {
            outcomes.emplace_back(*r.error());
        }
        offset += r.consumed;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::log::set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;

    const MessageCodec codec;
    const std::span<const uint8_t> input(data, size);

    std::vector<Outcome> whole;
    const size_t consumed = drain(codec, input, whole);
    check(consumed <= size);

    for (const Outcome& o : whole) {
        if (const auto* m = std::get_if<ServerMessage>(&o)) {
            check(!log_summary(*m).empty());
            check(!fmt::format("{}", *m).empty());
        } else {
            check(!std::get<CodecError>(o).message().empty());
        }
    }

    // The same bytes in reads of 1 to 16 bytes, kept in a growing buffer.
    const size_t chunk = size > 0 ? data[0] % 16 + 1 : 1;
    std::vector<uint8_t> buffer;
    std::vector<Outcome> pieces;
    for (size_t offset = 0; offset < size; offset += chunk) {
        const size_t n = std::min(chunk, size - offset);
        buffer.insert(buffer.end(), data + offset, data + offset + n);
        const size_t used = drain(codec, buffer, pieces);
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(used));
    }
    check(buffer.size() == size - consumed);
    check(pieces == whole);
    return 0;
}
