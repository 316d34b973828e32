#pragma once
// The codec of the game-server connection: frames client messages and decodes
// server frames. A frame is a u16 little-endian payload length followed by the
// payload, whose first byte is the opcode; a payload holds 1 to 65,535 bytes.
#include "src/network/messages/client_message.hpp"
#include "src/network/messages/codec_error.hpp"
#include "src/network/messages/server_message.hpp"
#include "src/network/messages/wire.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace network::messages {

using DecodeResult = BasicDecodeResult<ServerMessage>;

class MessageCodec {
public:
    // Appends one frame holding `message` to `out` (behind any frames already
    // there) and returns true. A message whose payload would not fit the
    // 16-bit length is dropped instead, with an error line naming its kind,
    // and `out` is left as it was: a frame whose length disagreed with its
    // payload would desynchronise the whole stream.
    bool encode(const ClientMessage& message, std::vector<uint8_t>& out) const;

    // Decodes the first frame of `buffer` (the bytes received and not yet
    // consumed). Reads nothing beyond the buffer, whatever its content.
    DecodeResult decode(std::span<const uint8_t> buffer) const;
};

}  // namespace network::messages
