#pragma once
// The rules of the local world, with no network in them: a map of two
// floors, items that lie on tiles, sit in containers or are worn, players,
// wandering creatures, a merchant, chat channels, spells and skills. The
// network side hands every client message of a session to handle(), calls
// tick() with the time that has passed, and sends what ends up in the
// outbox. Time is the caller's, so a test can run the world step by step.
//
// Not thread-safe: one thread (or one lock) at a time.
#include "src/network/messages/codec.hpp"
#include "tools/local_world/accounts.hpp"
#include "tools/local_world/content.hpp"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace local_world {

namespace msg = network::messages;
using msg::Position;
using SessionId = std::uint32_t;
using Millis = std::chrono::milliseconds;

struct Outbox {
    std::vector<std::pair<SessionId, msg::ServerMessage>> messages;
    // Sessions to close cleanly once their messages are written.
    std::vector<SessionId> closing;

    void to(SessionId session, msg::ServerMessage message) { messages.emplace_back(session, std::move(message)); }
};

struct WorldOptions {
    // Seeds every random choice: damage, loot and where creatures wander.
    std::uint32_t seed = 1;
    // Creatures walk about and chase players; when off they stand where they
    // spawned (they still strike back when a player stands next to them).
    bool wander = true;
};

// Places of the map that players (and tests) find their way by.
struct Landmarks {
    Position start;        // where a new character stands, south of the house
    Position door;         // the doorway in the house's south wall
    Position inside;       // a tile inside the house, under the roof
    Position chest;        // a wooden chest on the ground inside the house
    Position ladder;       // the ladder up to the roof
    Position merchant;     // where the merchant stands
    std::string merchant_name;
    std::vector<Position> creature_spawns;
    Position coins;        // a stack of gold coins lying on the grass
};

class World {
public:
    World(Content content, WorldOptions options);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const Landmarks& landmarks() const;

    // A session for the character starts: the player is described, the map
    // around it, the creatures in view, skills, spells and a welcome. A
    // session of the same character that is still open is closed first.
    void enter(SessionId session, const Character& character, Outbox& out);
    // Whether the session has entered and not left.
    bool in_game(SessionId session) const;
    // A client message of an entered session.
    void handle(SessionId session, const msg::ClientMessage& message, Outbox& out);
    // The session's connection is gone: the player leaves the world.
    void leave(SessionId session, Outbox& out);
    // Advances the world's clock by `elapsed`.
    void tick(Millis elapsed, Outbox& out);

    // For tests: where the session's player stands, and the creatures that
    // are alive, by id.
    std::optional<Position> player_position(SessionId session) const;
    std::map<std::uint16_t, Position> creatures() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace local_world
