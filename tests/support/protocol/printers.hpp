#pragma once
// Lets GoogleTest print protocol values in failure messages with their debug forms.
#include "src/network/messages/codec.hpp"

#include <ostream>

namespace network::messages {

inline void PrintTo(const ServerMessage& m, std::ostream* os) { *os << fmt::format("{}", m); }
inline void PrintTo(const ClientMessage& m, std::ostream* os) { *os << fmt::format("{}", m); }
inline void PrintTo(const CodecError& e, std::ostream* os) {
    *os << variant_name(e.kind) << "(" << e.count << ") \"" << e.message() << "\"";
}

}  // namespace network::messages
