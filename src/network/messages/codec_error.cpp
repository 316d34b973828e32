/*
 * Turns a CodecError into the text shown to people and a Kind into its variant name for debug
 * output.
 */
#include "src/network/messages/codec_error.hpp"

namespace network::messages {

std::string CodecError::message() const {
    switch (kind) {
        case Kind::ReadError: return "Read error";
        case Kind::WrongSequence: return "Wrong sequence";
        case Kind::PayloadEndedMidField: return "Payload ended mid-field";
        // Only this text uses count: a count of 3 gives "3 unread byte(s) left in the payload".
        case Kind::TrailingBytes: return fmt::format("{} unread byte(s) left in the payload", count);
    }
    return "Wrong sequence";
}

std::string_view variant_name(CodecError::Kind kind) {
    switch (kind) {
        case CodecError::Kind::ReadError: return "ReadError";
        case CodecError::Kind::WrongSequence: return "WrongSequence";
        case CodecError::Kind::PayloadEndedMidField: return "PayloadEndedMidField";
        case CodecError::Kind::TrailingBytes: return "TrailingBytes";
    }
    // Reached only by a value outside the enumeration, such as one made by a cast.
    return "?";
}

}  // namespace network::messages
