/*
 * Answers questions about a message of whatever kind: its name, its opcode and its log text. Each
 * answer comes from std::visit, which hands the held record to a generic lambda; names and opcodes
 * are read from the record's static constants, log text from the summary_of overloads.
 */
#include "src/network/messages/client_message.hpp"
#include "src/network/messages/server_message.hpp"

namespace network::messages {

std::string_view kind_name(const ClientMessage& message) {
    return std::visit([](const auto& kind) { return std::decay_t<decltype(kind)>::type_name; }, message);
}
uint8_t opcode(const ClientMessage& message) {
    return std::visit([](const auto& kind) { return std::decay_t<decltype(kind)>::opcode; }, message);
}

std::string_view kind_name(const ServerMessage& message) {
    return std::visit([](const auto& kind) { return std::decay_t<decltype(kind)>::type_name; }, message);
}
// Not the same as message.index(): DescribePlayer has index 2 but opcode 6.
uint8_t opcode(const ServerMessage& message) {
    return std::visit([](const auto& kind) { return std::decay_t<decltype(kind)>::opcode; }, message);
}

namespace {

std::string summary_of(const DescribeMap& m) {
    return fmt::format("DescribeMap {{ center: {}, floor: {} }}", map::position::tile_form(m.center), m.floor);
}
std::string summary_of(const TileUpdated& m) {
    return fmt::format("TileUpdated {{ position: {} }}", map::position::tile_form(m.position));
}
// Lists the floor of each group in the order received and leaves the tiles out, for example
// floors: [7, 6].
std::string summary_of(const PlayerWalkAck& m) {
    std::string floors = "[";
    for (size_t i = 0; i < m.tiles.size(); ++i) {
        if (i > 0) floors += ", ";
        floors += fmt::to_string(m.tiles[i].floor);
    }
    floors += "]";
    return fmt::format("PlayerWalkAck {{ position: {}, floors: {} }}", map::position::tile_form(m.position), floors);
}
std::string summary_of(const OpenContainer& m) {
    return fmt::format("OpenContainer {{ container_id: {} }}", m.container_id);
}
std::string summary_of(const UpdateContainer& m) {
    return fmt::format("UpdateContainer {{ container_id: {} }}", m.container_id);
}
// The fallback for kinds without an overload above. Overload resolution prefers a non-template
// function on an equal match, so a new short form needs only its own overload, declared before
// log_summary.
template <class T>
std::string summary_of(const T& m) {
    return debug::to_string(m);
}

}  // namespace

std::string log_summary(const ServerMessage& message) {
    return std::visit([](const auto& kind) { return summary_of(kind); }, message);
}

}  // namespace network::messages
