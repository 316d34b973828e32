#pragma once
// The server's half of the game protocol, shared by the local world and the
// test servers: encodes server messages and decodes client messages with the
// same value readers and writers as the client's codec.
#include "src/network/messages/codec.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace server_kit {

using ClientDecodeResult = network::messages::BasicDecodeResult<network::messages::ClientMessage>;

// Appends one frame. Returns false, leaving `out` as it was, when the payload
// would not fit the 16-bit length.
bool encode_server(const network::messages::ServerMessage& message, std::vector<uint8_t>& out);

// Decodes the first client frame of `buffer`, with the same outcomes and
// errors as the client's decoder: a waiting result, a message or an error.
ClientDecodeResult decode_client(std::span<const uint8_t> buffer);

// Frames raw payload bytes as they are, for tests that build frames by hand.
std::vector<uint8_t> frame(std::span<const uint8_t> payload);

}  // namespace server_kit
