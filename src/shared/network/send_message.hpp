#pragma once
// The event by which any module sends a client message. Declared alone so
// that senders need none of the connection's systems.
#include "src/network/messages/client_message.hpp"

namespace network::systems {

// Queues one client message for the server. Without a connection the message
// is dropped silently.
struct SendMessage {
    messages::ClientMessage message;
};

}  // namespace network::systems
