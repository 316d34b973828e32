#pragma once
// One filled-in message of every kind, in declared order, for round trips,
// stream tests and the decoder's seed corpus.
#include "src/network/messages/codec.hpp"

#include <vector>

namespace support::protocol {

std::vector<network::messages::ServerMessage> server_samples();
std::vector<network::messages::ClientMessage> client_samples();

}  // namespace support::protocol
