#pragma once
// The error of the game-server codec: raised by the decoder, reported by the
// connection task with its display text.
#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

namespace network::messages {

struct CodecError {
    enum class Kind : uint8_t {
        ReadError,             // an input/output error of the underlying stream
        WrongSequence,         // an opcode or enumeration byte outside its mapping
        PayloadEndedMidField,  // the payload ended inside a value of `count` bytes
        TrailingBytes,         // `count` payload bytes were left unread
    };

    Kind kind = Kind::WrongSequence;
    size_t count = 0;
    std::error_code io_error;  // for ReadError

    static CodecError read_error(std::error_code ec) { return {Kind::ReadError, 0, ec}; }
    static CodecError wrong_sequence() { return {Kind::WrongSequence, 0, {}}; }
    static CodecError payload_ended_mid_field(size_t width) { return {Kind::PayloadEndedMidField, width, {}}; }
    static CodecError trailing_bytes(size_t left) { return {Kind::TrailingBytes, left, {}}; }

    // The display text. Neither the stream's error nor the unfinished field's
    // width is part of it.
    std::string message() const;

    friend bool operator==(const CodecError&, const CodecError&) = default;
};

std::string_view variant_name(CodecError::Kind kind);

}  // namespace network::messages

// Formats as the display text.
template <>
struct fmt::formatter<network::messages::CodecError> {
    constexpr auto parse(format_parse_context& ctx) { return ctx.begin(); }
    template <class Ctx>
    auto format(const network::messages::CodecError& e, Ctx& ctx) const {
        auto text = e.message();
        return std::copy(text.begin(), text.end(), ctx.out());
    }
};
