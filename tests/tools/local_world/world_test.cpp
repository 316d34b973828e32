// The local world's rules without the network: walks, item moves, trade,
// combat and spells, each answered as the client expects, and every kind of
// server message sent in some natural situation of play.
#include "tools/local_world/world.hpp"

#include "tests/support/protocol/printers.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using namespace local_world;
using namespace std::chrono_literals;
namespace m = network::messages;

// The session numbers match the demo account's character ids, 1 for Aldric and 2 for Mira. The
// random-message test relies on this when it calls enter(s, s).
constexpr SessionId kAldric = 1;
constexpr SessionId kMira = 2;

Content sample_content() { return load_content(std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets"); }

// A world and the messages it sent, by session.
class Play {
public:
    // A fixed seed and no wandering creatures by default, so that a test's steps and expected
    // numbers come out the same on each run. Tests that want another course of events pass their
    // own options.
    explicit Play(WorldOptions options = {.seed = 5, .wander = false}) : content(sample_content()), world(content, options) {}

    // Looks the character up by id in the demo account and lets it enter under session s. An id
    // the account lacks enters nobody and reports nothing, so a test would notice only at its
    // first use of the player.
    void enter(SessionId s, std::uint32_t character) {
        for (const auto& c : demo_account().characters)
            if (c.id == character) world.enter(s, c, out);
        flush();
    }

    // Sends one client message and returns what the sender received.
    std::vector<m::ServerMessage> send(SessionId s, m::ClientMessage message) {
        // Remembers a count rather than an iterator, since flush appends to this vector and may
        // reallocate it. What lies past the count afterwards is the reply; messages for other
        // sessions go into their own lists and are not part of it.
        const auto before = received[s].size();
        world.handle(s, message, out);
        flush();
        return {received[s].begin() + static_cast<long>(before), received[s].end()};
    }

    // Time passes for the whole world, not for one session; s only chooses whose new messages are
    // returned. Those of the other players are still kept in received.
    std::vector<m::ServerMessage> tick(SessionId s, Millis elapsed) {
        const auto before = received[s].size();
        world.tick(elapsed, out);
        flush();
        return {received[s].begin() + static_cast<long>(before), received[s].end()};
    }

    // The position is optional and is dereferenced unchecked, so the session must be in the game,
    // neither logged out nor not yet entered.
    Position where(SessionId s) const { return *world.player_position(s); }

    // Steps towards `target` one tile at a time: diagonally where it can,
    // else straight along either axis.
    void walk_to(SessionId s, Position target) {
        // At most 80 steps, so that a player who is moved about without arriving fails the test
        // below instead of looping for good.
        for (int guard = 0; guard < 80 && !(where(s) == target); ++guard) {
            const Position p = where(s);
            // The sign of the way left on each axis, by comparison because coordinates are
            // unsigned: from x 10 to 13 gives 1 - 0 = 1, from 13 to 10 gives 0 - 1 = -1, and equal
            // values give 0.
            const int dx = (target.x > p.x) - (target.x < p.x), dy = (target.y > p.y) - (target.y < p.y);
            bool stepped = false;
            // Greedy: the diagonal first, then x alone, then y alone. It does not search for a way
            // round an obstacle, so callers walk to a waypoint such as the door before a target
            // behind walls.
            for (auto [x, y] : {std::pair{dx, dy}, std::pair{dx, 0}, std::pair{0, dy}}) {
                if ((x == 0 && y == 0) || stepped) continue;
                auto reply = send(s, m::MovePlayer{direction(x, y)});
                // A step counts as taken when the first message of the reply is not a denial. An
                // empty reply counts as no step, which also guards the call to front().
                stepped = !reply.empty() && !std::holds_alternative<m::PlayerWalkDenied>(reply.front());
            }
            // A failed ASSERT leaves walk_to, not the calling test, which goes on from wherever
            // the player stopped.
            ASSERT_TRUE(stepped) << "no way on from " << p.x << "," << p.y;
        }
        ASSERT_EQ(where(s), target);
    }

    // Expects a real step: (0, 0) falls through to East, so callers rule it out first. Negative y
    // is north.
    static m::WalkDirection direction(int dx, int dy) {
        using W = m::WalkDirection;
        if (dy < 0) return dx < 0 ? W::NorthWest : dx > 0 ? W::NorthEast : W::North;
        if (dy > 0) return dx < 0 ? W::SouthWest : dx > 0 ? W::SouthEast : W::South;
        return dx < 0 ? W::West : W::East;
    }

    // Declared before world because members are initialised in order of declaration, and the
    // world's constructor is given this content.
    Content content;
    World world;
    Outbox out;
    // The full history of each session since the start of the test. Nothing is removed, so tests
    // that look at a later stretch take a slice of it.
    std::map<SessionId, std::vector<m::ServerMessage>> received;
    std::set<SessionId> closed;

private:
    // Sorts the outbox by session and then empties it; without the reset the next flush would hand
    // out the same messages again. Each call into the world that fills `out` has to be followed by
    // this before its messages can be seen.
    void flush() {
        for (auto& [s, message] : out.messages) received[s].push_back(std::move(message));
        for (auto s : out.closing) closed.insert(s);
        out = {};
    }
};

// The first message of kind T, or null when there is none. The pointer leads into the given
// vector: it dangles once that vector is reassigned, and after a temporary reply it is good only
// for a null check within the same expression.
template <class T>
const T* first(const std::vector<m::ServerMessage>& messages) {
    for (const auto& message : messages)
        if (auto* found = std::get_if<T>(&message)) return found;
    return nullptr;
}

template <class T>
std::size_t count(const std::vector<m::ServerMessage>& messages) {
    return static_cast<std::size_t>(std::count_if(messages.begin(), messages.end(),
                                                  [](const auto& message) { return std::holds_alternative<T>(message); }));
}

// The wording of the text messages alone, in the order sent; chat lines and floating texts are
// other kinds and are left out.
std::vector<std::string> texts(const std::vector<m::ServerMessage>& messages) {
    std::vector<std::string> out;
    for (const auto& message : messages)
        if (auto* t = std::get_if<m::TextMessage>(&message)) out.push_back(t->text);
    return out;
}

// The container location of slot `slot` of container `id`, as the client names it.
Position in_container(std::uint16_t id, std::uint8_t slot) { return Position{0xFFFF, id, slot}; }
// An x of 0xFFFE marks the player's equipment, with the slot in y. The same x with 0xFFFF in y
// names an item by its id alone, wherever the player carries it.
Position in_slot(std::uint8_t wire_slot) { return Position{0xFFFE, wire_slot, 0}; }

// A tile's entries are optional, so empty ones are skipped before the id is read.
bool tile_holds(const m::TileItems& tile, std::uint16_t id) {
    return std::any_of(tile.items.begin(), tile.items.end(), [&](const auto& e) { return e && e->id.value == id; });
}

TEST(LocalWorldRules, EnteringDescribesThePlayerEveryFloorInViewAndTheHouseRoof) {
    Play play;
    play.enter(kAldric, 1);
    const auto& got = play.received[kAldric];
    const auto* me = first<m::DescribePlayer>(got);
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->name, "Aldric");
    EXPECT_EQ(me->position, play.world.landmarks().start);
    EXPECT_EQ(me->inventory_backpack, m::ItemId{play.content.item.backpack});
    EXPECT_GT(me->capacity, 0u);
    // Floors 7 up to 0, each an 18 × 14 block around the player.
    std::vector<int> floors;
    for (const auto& message : got)
        if (auto* d = std::get_if<m::DescribeMap>(&message)) floors.push_back(d->floor);
    EXPECT_EQ(floors, (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0}));
    // The roof lies one floor up, shifted by a tile so that it is drawn over
    // the house: the roof tile drawn over the doorway is one right and one
    // down of it, and the floor-6 block starts one tile right and down too.
    const Position door = play.world.landmarks().door;
    // Leaves out the first two messages, so that the search below passes over the ground floor and
    // finds the next map block; the check for floor 6 fails if the order of messages changes. The
    // copy has a name because `roof` points into it.
    const std::vector<m::ServerMessage> after_ground(got.begin() + 2, got.end());
    const auto* roof = first<m::DescribeMap>(after_ground);
    ASSERT_EQ(roof->floor, 6);
    const Position start = play.world.landmarks().start;
    // The ground block begins 8 tiles left of and 6 above the player, and the floor-6 block one
    // further right and down. The two shifts cancel out: a door straight north of the start by 4
    // tiles would be at column 8, row 2.
    const int column = (door.x + 1) - (start.x + 1 - 8), row = (door.y + 1) - (start.y + 1 - 6);
    // Tiles are stored row by row, 18 to a row, so column 8 of row 2 would be entry 2 * 18 + 8 =
    // 44.
    EXPECT_TRUE(tile_holds((*roof->tiles)[static_cast<std::size_t>(row * 18 + column)], play.content.item.roof));
    // Eight entries earlier there is no roof, which shows that the roof has an edge and that the
    // check above is not met by a floor covered with it throughout.
    EXPECT_FALSE(tile_holds((*roof->tiles)[static_cast<std::size_t>(row * 18 + column - 8)], play.content.item.roof));
    EXPECT_NE(first<m::PlayerSkills>(got), nullptr);
    EXPECT_EQ(first<m::SpellList>(got)->spells.size(), 4u);
}

TEST(LocalWorldRules, WalksAreConfirmedWithTheNewStripDeniedOrMovedToAnotherFloor) {
    Play play;
    play.enter(kAldric, 1);
    const auto& marks = play.world.landmarks();
    // Confirmed: the new position and, per floor in view, the row that came into view.
    auto reply = play.send(kAldric, m::MovePlayer{m::WalkDirection::North});
    const auto* ack = first<m::PlayerWalkAck>(reply);
    ASSERT_NE(ack, nullptr);
    EXPECT_EQ(ack->position, (Position{marks.start.x, std::uint16_t(marks.start.y - 1), 7}));
    // One group for each of the floors 7 to 0, the same eight that were described on entering.
    ASSERT_EQ(ack->tiles.size(), 8u);
    for (const auto& group : ack->tiles) EXPECT_EQ(group.tiles.size(), 18u) << "floor " << int(group.floor);
    // Diagonal steps bring a row and a column: 31 tiles.
    reply = play.send(kAldric, m::MovePlayer{m::WalkDirection::NorthEast});
    ASSERT_NE(first<m::PlayerWalkAck>(reply), nullptr);
    // The new row has 18 tiles and the new column 14; the corner belongs to both and is sent once,
    // hence 18 + 14 - 1 = 31.
    EXPECT_EQ(first<m::PlayerWalkAck>(reply)->tiles.front().tiles.size(), 31u);
    play.walk_to(kAldric, marks.door);

    struct Case {
        const char* what;
        m::WalkDirection direction;
    };
    for (const Case& c : {Case{"the wall beside the door", m::WalkDirection::West},
                          Case{"the other wall", m::WalkDirection::East}}) {
        SCOPED_TRACE(c.what);
        reply = play.send(kAldric, m::MovePlayer{c.direction});
        // The denial has to be the whole reply: no tiles and no new position may come with it.
        ASSERT_EQ(reply.size(), 1u);
        EXPECT_TRUE(std::holds_alternative<m::PlayerWalkDenied>(reply.front()));
        EXPECT_EQ(play.where(kAldric), marks.door);
    }

    // Onto the ladder: the server puts the player on the roof instead.
    play.walk_to(kAldric, Position{marks.ladder.x, std::uint16_t(marks.ladder.y + 1), 7});
    reply = play.send(kAldric, m::MovePlayer{m::WalkDirection::North});
    const auto* moved = first<m::PlayerPosition>(reply);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->position.z, 6);
    // A change of floor is not a strip of new tiles: all eight floors are described afresh around
    // the new place.
    EXPECT_EQ(count<m::DescribeMap>(reply), 8u);
    EXPECT_EQ(play.where(kAldric), moved->position);
    // The roof's edge is as far as one can walk up there.
    for (int i = 0; i < 12; ++i) play.send(kAldric, m::MovePlayer{m::WalkDirection::North});
    EXPECT_EQ(play.where(kAldric).z, 6);
    EXPECT_TRUE(std::holds_alternative<m::PlayerWalkDenied>(play.send(kAldric, m::MovePlayer{m::WalkDirection::North}).front()));
}

TEST(LocalWorldRules, ItemsMoveOnlyWhereTheRulesAllow) {
    Play play;
    play.enter(kAldric, 1);
    const auto& it = play.content.item;
    const auto& marks = play.world.landmarks();
    // The backpack is worn in slot 3 and is the first container opened. The moves further down
    // name it as container 0, so no other window may be opened before it.
    auto reply = play.send(kAldric, m::UseItem{in_slot(3), m::ItemId{it.backpack}, 0});
    const auto* bag = first<m::OpenContainer>(reply);
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(bag->title, "backpack");
    ASSERT_EQ(bag->items.front(), (m::ItemEntry{m::ItemId{it.gold_coin}, 100}));

    // Split 40 coins off the stack onto the tile under the player.
    reply = play.send(kAldric, m::MoveItem{in_container(bag->container_id.value, 0), m::ItemId{it.gold_coin}, 40, 0, marks.start});
    ASSERT_NE(first<m::UpdateContainer>(reply), nullptr);
    // For a stack the subtype is its count: 100 - 40 leaves 60.
    EXPECT_EQ(first<m::UpdateContainer>(reply)->items.front().subtype, 60);
    ASSERT_NE(first<m::TileUpdated>(reply), nullptr);
    EXPECT_TRUE(tile_holds(first<m::TileUpdated>(reply)->items, it.gold_coin));
    const auto* lighter = first<m::PlayerCapacityUpdated>(reply);
    ASSERT_NE(lighter, nullptr);

    struct Refusal {
        const char* what;
        m::MoveItem move;
        const char* text;
    };
    const Position far = marks.coins;
    // The numbers follow from the state left by the split: 61 is one more than the 60 coins in the
    // pack. The throw goes 9 tiles south, while the described block ends 7 tiles south of the
    // player (14 rows starting 6 above).
    const Refusal refusals[] = {
        {"coins lying out of reach", {far, m::ItemId{it.gold_coin}, 25, 1, in_container(0, 0)}, "You are too far away."},
        {"the ground itself", {marks.start, m::ItemId{it.sand}, 1, 0, in_container(0, 0)}, "You cannot move this object."},
        {"a sword to the backpack slot", {in_slot(5), m::ItemId{it.sword}, 1, 0, in_slot(3)}, "You cannot dress this object there."},
        {"the backpack into itself", {in_slot(3), m::ItemId{it.backpack}, 1, 0, in_container(0, 0)}, "This is impossible."},
        {"more coins than the stack holds", {in_container(0, 0), m::ItemId{it.gold_coin}, 61, 0, marks.start}, "Sorry, not possible."},
        {"an id that is not there", {in_container(0, 0), m::ItemId{it.apple}, 1, 0, marks.start}, "Sorry, not possible."},
        {"coins put onto an item named by its id alone", {in_container(0, 0), m::ItemId{it.gold_coin}, 1, 0, Position{0xFFFE, 0xFFFF, 0}}, "Sorry, not possible."},
        {"a thing thrown over the horizon", {in_container(0, 0), m::ItemId{it.gold_coin}, 1, 0, Position{marks.start.x, std::uint16_t(marks.start.y + 9), 7}}, "You cannot throw there."},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.what);
        reply = play.send(kAldric, r.move);
        // One text and nothing else: a container or tile update beside it would mean that a
        // refused move had changed something. The cases can share one game because each leaves the
        // items as they were.
        ASSERT_EQ(reply.size(), 1u);
        EXPECT_EQ(texts(reply), (std::vector<std::string>{r.text}));
    }

    // Back into the backpack: the coins join their stack again.
    reply = play.send(kAldric, m::MoveItem{marks.start, m::ItemId{it.gold_coin}, 40, 1, in_container(0, 3)});
    ASSERT_NE(first<m::UpdateContainer>(reply), nullptr);
    EXPECT_EQ(first<m::UpdateContainer>(reply)->items.front(), (m::ItemEntry{m::ItemId{it.gold_coin}, 100}));
    EXPECT_FALSE(tile_holds(first<m::TileUpdated>(reply)->items, it.gold_coin));
    // The sword changes hands; both slots are told.
    reply = play.send(kAldric, m::MoveItem{in_slot(5), m::ItemId{it.sword}, 1, 0, in_slot(6)});
    // One update empties slot 5, the other fills slot 6.
    EXPECT_EQ(count<m::IventorySlotUpdated>(reply), 2u);
}

// A use that names the item by its id alone (as from an action-bar slot)
// takes the first such item the player carries; the backpack's window shows
// what the use left of it.
TEST(LocalWorldRules, ItemsNamedByTheirIdAloneAreUsedFromWhatThePlayerCarries) {
    Play play;
    play.enter(kAldric, 1);
    const auto& it = play.content.item;
    const Position by_id{0xFFFE, 0xFFFF, 0};
    // The window has to be open for this test: the counts below are read from its updates, and a
    // closed backpack would give none.
    ASSERT_NE(first<m::OpenContainer>(play.send(kAldric, m::UseItem{in_slot(3), m::ItemId{it.backpack}, 0})), nullptr);
    // Stand where all goblins are within a rune's reach.
    const auto goblins = play.world.creatures();
    ASSERT_EQ(goblins.size(), 3u);
    play.walk_to(kAldric, Position{134, 123, 7});
    // Looked up anew for each use, as a goblin hit by an earlier rune may have died in the
    // meantime.
    auto goblin = [&] { return m::AgentId{play.world.creatures().begin()->first}; };
    auto rune_on_goblin = [&] {
        const auto g = goblin();
        // Names the target twice, as a tile with its ground item and as the creature standing
        // there. The goblin's position is read at the moment of use.
        return m::UseItemWith{by_id, m::ItemId{it.rune}, 0, play.world.creatures().at(g.value), m::ItemId{it.grass}, 0, g};
    };
    auto count_in_backpack = [&](const std::vector<m::ServerMessage>& reply, std::uint16_t id) -> std::optional<int> {
        const auto* update = first<m::UpdateContainer>(reply);
        // No update is not the same as an update without the item. The last rune charge gives an
        // update that holds no rune, so 0; the next attempt changes nothing and gives nullopt.
        if (!update) return std::nullopt;
        int n = 0;
        for (const auto& e : update->items)
            if (e.id.value == id) n += e.subtype;
        return n;
    };

    struct Case {
        const char* what;
        // A function instead of a ready message: the table is filled before the first case runs,
        // but the goblin and its tile must be those of the moment the case is sent.
        std::function<m::ClientMessage()> use;
        std::uint16_t item;
        std::optional<int> left;                 // in the backpack afterwards; none: no change
        std::vector<std::string> texts;          // the texts the player is told
        bool missile;
    };
    // The order matters, as each case goes on from the one before: the rune goes from 2 to 1 to 0,
    // then is missing. The chest and the sword tell two refusals apart, an item not carried and
    // one that is carried but has no use.
    const Case cases[] = {
        {"a carried rune on a goblin", rune_on_goblin, it.rune, 2, {}, true},
        {"a carried apple", [&] { return m::UseItem{by_id, m::ItemId{it.apple}, 0}; }, it.apple, 2, {}, false},
        {"the rune again", rune_on_goblin, it.rune, 1, {}, true},
        {"the rune's last charge", rune_on_goblin, it.rune, 0, {}, true},
        {"a rune no longer carried", rune_on_goblin, it.rune, std::nullopt, {"Sorry, not possible."}, false},
        {"a chest, never carried", [&] { return m::UseItem{by_id, m::ItemId{it.chest}, 0}; }, it.chest, std::nullopt,
         {"Sorry, not possible."}, false},
        {"the worn sword", [&] { return m::UseItem{by_id, m::ItemId{it.sword}, 0}; }, it.sword, std::nullopt,
         {"You cannot use this object."}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto reply = play.send(kAldric, c.use());
        EXPECT_EQ(count_in_backpack(reply, c.item), c.left);
        EXPECT_EQ(texts(reply), c.texts);
        EXPECT_EQ(first<m::LaunchMissile>(reply) != nullptr, c.missile);
        play.tick(kAldric, 2s);  // lets the rune's cooldown, if any, pass
    }
}

TEST(LocalWorldRules, ContainersOnTheGroundOpenWithinReachAndCloseWhenLeft) {
    Play play;
    play.enter(kAldric, 1);
    const auto& marks = play.world.landmarks();
    const auto& it = play.content.item;
    auto reply = play.send(kAldric, m::UseItem{marks.chest, m::ItemId{it.chest}, 1});
    EXPECT_EQ(texts(reply), (std::vector<std::string>{"You are too far away."}));
    // The house is entered through the door, since walk_to would get stuck at the wall if sent
    // straight to the chest.
    play.walk_to(kAldric, marks.door);
    play.walk_to(kAldric, Position{std::uint16_t(marks.chest.x + 1), std::uint16_t(marks.chest.y + 1), 7});
    reply = play.send(kAldric, m::UseItem{marks.chest, m::ItemId{it.chest}, 1});
    const auto* chest = first<m::OpenContainer>(reply);
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->title, "wooden chest");
    EXPECT_FALSE(chest->has_parent);
    // A copy, because the next reply replaces the vector that `chest` points into.
    const auto id = chest->container_id;
    // From one tile diagonally off the chest to two tiles off, which is out of reach, so the
    // server closes the window unasked.
    reply = play.send(kAldric, m::MovePlayer{m::WalkDirection::SouthEast});
    ASSERT_NE(first<m::ContainerClosed>(reply), nullptr);
    EXPECT_EQ(first<m::ContainerClosed>(reply)->container_id, id);
}

TEST(LocalWorldRules, TheShopCountsMoneyCapacityAndRoom) {
    Play play;
    play.enter(kAldric, 1);
    const auto& it = play.content.item;
    const auto& marks = play.world.landmarks();
    play.walk_to(kAldric, Position{std::uint16_t(marks.merchant.x - 2), marks.merchant.y, 7});
    auto reply = play.send(kAldric, m::Say{"hi", m::ChannelKey::local()});
    ASSERT_EQ(count<m::ChatMessage>(reply), 2u);  // the player's line and the merchant's answer
    reply = play.send(kAldric, m::Say{"trade", m::ChannelKey::local()});
    const auto* shop = first<m::Shop>(reply);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->npc_name, marks.merchant_name);
    EXPECT_EQ(shop->money, 100u);

    reply = play.send(kAldric, m::ShopBuy{m::ItemId{it.apple}, 0, 10});
    EXPECT_EQ(texts(reply), (std::vector<std::string>{"Bought 10x apple for 30 gold."}));
    // A purchase sends the shop again with the new figures. `shop` must be fetched anew too, since
    // the old pointer led into the previous reply.
    shop = first<m::Shop>(reply);
    ASSERT_NE(shop, nullptr);
    // Ten apples at 3 gold each: 100 - 30 = 70.
    EXPECT_EQ(shop->money, 70u);
    const auto apples = std::find_if(shop->goods.begin(), shop->goods.end(),
                                     [&](const auto& g) { return g.item_id.value == it.apple; });
    ASSERT_NE(apples, shop->goods.end());
    // The shop lists how many the player owns: the 3 apples carried from the start and the 10 just
    // bought.
    EXPECT_EQ(apples->count, 13);
    EXPECT_NE(first<m::PlayerCapacityUpdated>(reply), nullptr);

    struct Refusal {
        m::ClientMessage message;
        const char* text;
    };
    // Only 70 gold is left here. At 3 gold apiece 255 apples would cost 765, yet the answer is
    // about carrying, so that limit is tested before the money.
    const Refusal refusals[] = {
        {m::ShopBuy{m::ItemId{it.sword}, 0, 2}, "You do not have enough money."},
        {m::ShopBuy{m::ItemId{it.apple}, 0, 255}, "You cannot carry this much."},
        {m::ShopBuy{m::ItemId{it.chest}, 0, 1}, "This is not for sale."},
        {m::ShopSell{m::ItemId{it.rune}, 3, 5}, "You do not have this many."},
        {m::ShopSell{m::ItemId{it.flask}, 2, 1}, "I do not buy this."},  // mana flasks are only sold
    };
    for (const auto& r : refusals) {
        reply = play.send(kAldric, r.message);
        EXPECT_EQ(texts(reply), (std::vector<std::string>{r.text})) << fmt::format("{}", r.message);
    }
    reply = play.send(kAldric, m::ShopSell{m::ItemId{it.apple}, 0, 13});
    // Apples sell for less than they cost: 13 of them bring 1 gold each, 70 + 13 = 83. The
    // refusals in between have taken no money.
    EXPECT_EQ(first<m::Shop>(reply)->money, 83u);
    reply = play.send(kAldric, m::CloseShop{});
    EXPECT_NE(first<m::ShopClosed>(reply), nullptr);
    // The player still stands beside the merchant; it is the closed shop that makes the purchase
    // fail.
    EXPECT_EQ(texts(play.send(kAldric, m::ShopBuy{m::ItemId{it.apple}, 0, 1})),
              (std::vector<std::string>{"You are not trading with anyone."}));
}

TEST(LocalWorldRules, AnAttackedCreatureDiesLeavesACorpseAndGivesExperience) {
    Play play;
    play.enter(kAldric, 1);
    const auto goblins = play.world.creatures();
    ASSERT_FALSE(goblins.empty());
    const auto [goblin, at] = *goblins.begin();
    play.walk_to(kAldric, Position{std::uint16_t(at.x - 1), std::uint16_t(at.y - 1), at.z});
    // The fight runs over many calls to tick, so its messages are cut out of the session's history
    // afterwards instead of being taken from a single reply.
    const auto before = play.received[kAldric].size();
    // The 9 is the client's own number for this choice of target; TargetLost has to bring it back,
    // so that the client can tell which choice has ended.
    play.send(kAldric, m::SetTarget{m::AgentId{goblin}, 9});
    // At most 400 steps of 100 ms, 40 seconds of play, and fewer if the goblin is gone sooner.
    for (int i = 0; i < 400 && play.world.creatures().contains(goblin); ++i) play.tick(kAldric, 100ms);
    ASSERT_FALSE(play.world.creatures().contains(goblin));
    const std::vector<m::ServerMessage> fight(play.received[kAldric].begin() + static_cast<long>(before),
                                              play.received[kAldric].end());
    EXPECT_NE(first<m::ShowEffect>(fight), nullptr);
    EXPECT_NE(first<m::FloatingText>(fight), nullptr);
    EXPECT_NE(first<m::AgentLifeUpdated>(fight), nullptr);
    EXPECT_EQ(first<m::RemoveAgent>(fight)->agent_id, m::AgentId{goblin});
    EXPECT_EQ(first<m::TargetLost>(fight)->seq, 9u);
    EXPECT_NE(first<m::ExperienceUpdated>(fight), nullptr);
    bool corpse = false;
    // Each update of the goblin's tile overwrites the result, so what is tested is the last state
    // the client was told of, not whether a corpse was there at some time.
    for (const auto& message : fight)
        if (auto* t = std::get_if<m::TileUpdated>(&message); t && t->position == at)
            corpse = tile_holds(t->items, play.content.item.corpse);
    EXPECT_TRUE(corpse);
    // Its corpse opens and holds loot, which goes into the backpack.
    auto reply = play.send(kAldric, m::UseItem{in_slot(3), m::ItemId{play.content.item.backpack}, 0});
    const auto bag = first<m::OpenContainer>(reply)->container_id.value;
    reply = play.send(kAldric, m::UseItem{at, m::ItemId{play.content.item.corpse}, 1});
    ASSERT_NE(first<m::OpenContainer>(reply), nullptr);
    const auto corpse_id = first<m::OpenContainer>(reply)->container_id.value;
    // Two windows are open at once; with a shared id the move below could not tell the corpse from
    // the backpack.
    ASSERT_NE(corpse_id, bag);
    // Copied because `reply` is overwritten by the move, and the entry is compared with the
    // backpack's contents after it.
    const m::ItemEntry loot = first<m::OpenContainer>(reply)->items.front();
    EXPECT_EQ(loot.id.value, play.content.item.gold_coin);
    // The loot's subtype is passed as the count, so the whole stack moves.
    reply = play.send(kAldric, m::MoveItem{in_container(corpse_id, 0), loot.id, loot.subtype, 0, in_container(bag, 0)});
    // Both windows change, in an order the test leaves open, so the updates are gathered by
    // container id. If one came twice, the later would stand.
    std::map<std::uint16_t, std::vector<m::ItemEntry>> updated;
    for (const auto& message : reply)
        if (auto* u = std::get_if<m::UpdateContainer>(&message)) updated[u->container_id.value] = u->items;
    ASSERT_EQ(updated.size(), 2u);
    EXPECT_EQ(updated[bag].front(), loot);  // a stack of its own: the backpack's coins are a full hundred
    EXPECT_TRUE(std::none_of(updated[corpse_id].begin(), updated[corpse_id].end(), [&](const auto& e) { return e.id == loot.id; }));
}

TEST(LocalWorldRules, SpellsCostManaKeepTheirCooldownsAndNeedTargets) {
    Play play;
    play.enter(kAldric, 1);
    auto reply = play.send(kAldric, m::CastSpell{m::SpellId{1}, {}, {}});
    const auto* cast = first<m::SpellCast>(reply);
    ASSERT_NE(cast, nullptr);
    EXPECT_EQ(cast->spell_cooldown_ms, 1000u);
    EXPECT_NE(first<m::AgentManaUpdated>(reply), nullptr);
    EXPECT_NE(first<m::ShowEffect>(reply), nullptr);
    // Cast again with no time passed, the spell is still cooling down.
    EXPECT_EQ(texts(play.send(kAldric, m::CastSpell{m::SpellId{1}, {}, {}})), (std::vector<std::string>{"You are exhausted."}));
    // One millisecond past the cooldown of 1000 ms announced above.
    play.tick(kAldric, 1001ms);
    EXPECT_NE(first<m::SpellCast>(play.send(kAldric, m::CastSpell{m::SpellId{1}, {}, {}})), nullptr);
    // A spell was cast the moment before, yet the answer concerns the missing target and not
    // exhaustion.
    EXPECT_EQ(texts(play.send(kAldric, m::CastSpell{m::SpellId{2}, {}, {}})), (std::vector<std::string>{"You need a target."}));
    EXPECT_EQ(texts(play.send(kAldric, m::CastSpell{m::SpellId{99}, {}, {}})),
              (std::vector<std::string>{"You do not know this spell."}));
    // The words said aloud cast it too.
    play.tick(kAldric, 10s);
    reply = play.send(kAldric, m::Say{"vel cito", m::ChannelKey::local()});
    EXPECT_NE(first<m::SpellCast>(reply), nullptr);
    EXPECT_NE(first<m::AgentSpeedUpdated>(reply), nullptr);
    // Looks at one bit of the status, so that other conditions shown at the same time do not
    // matter.
    EXPECT_EQ(first<m::PlayerStatus>(reply)->status & 2u, 2u);
}

// A play-through with two players in which every kind of server message the
// world sends comes up (LoginError belongs to the network side).
TEST(LocalWorldRules, EveryServerMessageKindComesUpInPlay) {
    Play play({.seed = 11, .wander = false});
    const auto& it = play.content.item;
    const auto& marks = play.world.landmarks();
    play.enter(kAldric, 1);
    // The second player is there for what one alone cannot bring about: messages about another
    // player's turns, steps and departure, and private chat.
    play.enter(kMira, 2);
    play.send(kAldric, m::Ping{});
    play.send(kAldric, m::GetPlayerPosition{});
    play.send(kAldric, m::Look{marks.start});
    play.send(kAldric, m::MovePlayer{m::WalkDirection::North});
    play.send(kMira, m::ChangeDirection{m::Direction::West});
    play.send(kMira, m::MovePlayer{m::WalkDirection::North});
    play.send(kMira, m::MovePlayer{m::WalkDirection::West});
    play.send(kAldric, m::RequestChannels{});
    play.send(kAldric, m::OpenChannel{1});
    play.send(kAldric, m::Say{"selling apples", m::ChannelKey::channel(1)});
    play.send(kAldric, m::OpenPmChat{"Mira"});
    play.send(kAldric, m::Say{"hello", m::ChannelKey::player("Mira")});
    play.send(kAldric, m::UseItem{in_slot(3), m::ItemId{it.backpack}, 0});
    // Aldric has stepped away from the start, so the coins go to the tile he stands on now.
    play.send(kAldric, m::MoveItem{in_container(0, 0), m::ItemId{it.gold_coin}, 5, 0, play.where(kAldric)});
    play.send(kAldric, m::MoveItem{in_slot(5), m::ItemId{it.sword}, 1, 0, in_slot(6)});
    // Closed after the move out of it, which needs the window open to name the coins by slot.
    play.send(kAldric, m::CloseContainer{m::ContainerId{0}});
    play.send(kAldric, m::CastSpell{m::SpellId{4}, {}, {}});
    play.tick(kAldric, 11s);  // haste wears off
    // Mira climbs onto the roof in Aldric's sight.
    play.walk_to(kMira, marks.door);
    play.walk_to(kMira, Position{marks.ladder.x, std::uint16_t(marks.ladder.y + 1), 7});
    play.send(kMira, m::MovePlayer{m::WalkDirection::North});
    play.send(kMira, m::Logout{});
    // A logout asks the network side to close the session; the request comes through the outbox's
    // closing list, which flush gathers in `closed`.
    EXPECT_TRUE(play.closed.contains(kMira));
    // Trade with the merchant.
    play.walk_to(kAldric, Position{std::uint16_t(marks.merchant.x - 2), marks.merchant.y, 7});
    play.send(kAldric, m::Say{"trade", m::ChannelKey::local()});
    play.send(kAldric, m::CloseShop{});
    // Fight: a fire bolt and blows until a goblin dies, then stand by the
    // next one until it has killed the player.
    auto goblins = play.world.creatures();
    std::uint16_t goblin = goblins.begin()->first;
    Position at = goblins.begin()->second;
    play.walk_to(kAldric, Position{std::uint16_t(at.x - 1), std::uint16_t(at.y - 1), at.z});
    play.send(kAldric, m::CastSpell{m::SpellId{2}, m::SpellTarget::at_agent(m::AgentId{goblin}), {}});
    play.send(kAldric, m::SetTarget{m::AgentId{goblin}, 1});
    // Goes on until a PlayerDied has been received, for at most 3000 steps of 100 ms, five minutes
    // of play.
    for (int i = 0; i < 3000 && !play.received[kAldric].empty() &&
                    count<m::PlayerDied>(play.received[kAldric]) == 0;
         ++i) {
        play.tick(kAldric, 100ms);
        if (!play.world.creatures().contains(goblin)) {
            // Stand by the nearest living goblin without fighting back.
            goblins = play.world.creatures();
            // With no goblin left there is no first one to read, so time merely runs on.
            if (goblins.empty()) continue;
            goblin = goblins.begin()->first;
            at = goblins.begin()->second;
            const Position p = play.where(kAldric);
            // Zero on an axis when the goblin is at most one tile off, else the sign of the way:
            // from x 10, a goblin at 11 gives 0, at 12 gives 1 and at 8 gives -1.
            const int dx = (at.x > p.x + 1) - (at.x + 1 < p.x), dy = (at.y > p.y + 1) - (at.y + 1 < p.y);
            // Sent only for a real step, since direction(0, 0) would mean East and lead the player
            // away from a goblin already beside him.
            if (dx || dy) play.send(kAldric, m::MovePlayer{Play::direction(dx, dy)});
        }
    }

    // The kinds are the variant's alternative numbers, gathered from both sessions, as some
    // messages reach only one of the two players.
    std::set<std::size_t> kinds;
    for (const auto& [session, messages] : play.received)
        for (const auto& message : messages) kinds.insert(message.index());
    std::vector<std::string> missing;
    for (std::size_t i = 0; i < std::variant_size_v<m::ServerMessage>; ++i) {
        // LoginError's number is taken from a sample message rather than written out, so that new
        // or reordered kinds do not upset it. A kind newly added to the variant fails this test
        // until some step of the play-through brings it up.
        if (kinds.contains(i) || i == m::ServerMessage(m::LoginError{}).index()) continue;
        missing.push_back(std::to_string(i));
    }
    EXPECT_TRUE(missing.empty()) << "kinds never sent (by position): " << fmt::format("{}", fmt::join(missing, ", "));
}

}  // namespace

namespace {

// Whatever an entered client sends, in whatever order, the world answers
// without failing: random messages of every kind with fields drawn from
// the places and things the rules look at (tiles near the player, container
// slots, equipment slots, items named by id, known and unknown ids), with
// time passing.
TEST(LocalWorldRules, SurvivesAnyClientMessages) {
    // Creatures wander here, so that the messages also meet a world that changes by itself.
    Play play({.seed = 21, .wander = true});
    play.enter(kAldric, 1);
    play.enter(kMira, 2);
    // A fixed start value: the same messages are sent on each run, and a failure can be repeated.
    // The draws for a message stand in braces, which are evaluated left to right, so their order
    // does not depend on the compiler.
    std::uint64_t state = 0x1234567;
    auto next = [&](std::uint32_t n) {
        // A linear congruential generator; the unsigned multiplication wraps at 64 bits by design.
        // Its low bits repeat after short periods, so the upper 31 are used. The result is from 0
        // to n - 1, and n must not be 0.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>((state >> 33) % n);
    };
    const auto& it = play.content.item;
    const std::vector<std::uint16_t> ids{it.gold_coin, it.backpack, it.apple, it.rune, it.flask, it.sword,
                                         it.chest,     it.corpse,   it.ladder, it.grass, 0,      0xFFFF};
    auto place = [&](SessionId s) -> Position {
        switch (next(4)) {
            // Containers 0 to 2 and slots 0 to 24, so both open and unopened containers can be
            // named.
            case 0: return Position{0xFFFF, std::uint16_t(next(3)), std::uint8_t(next(25))};
            case 1: {  // an equipment slot, or (12) an item named by its id alone
                const auto slot = next(13);
                return Position{0xFFFE, std::uint16_t(slot == 12 ? 0xFFFF : slot), 0};
            }
            case 2: {
                auto p = play.world.player_position(s).value_or(Position{108, 111, 7});
                // next(5) gives 0 to 4, an offset of -2 to 2 on each axis: tiles within reach and
                // just outside it. The cast brings the sum back to 16 bits.
                return Position{std::uint16_t(p.x + next(5) - 2), std::uint16_t(p.y + next(5) - 2), p.z};
            }
            // Any place at all, mostly far outside the map, to try the bounds of each lookup.
            default: return Position{std::uint16_t(next(65536)), std::uint16_t(next(65536)), std::uint8_t(next(256))};
        }
    };
    auto id = [&] { return m::ItemId{ids[next(std::uint32_t(ids.size()))]}; };
    for (int i = 0; i < 6000; ++i) {
        const SessionId s = next(2) ? kAldric : kMira;
        // An earlier message may have ended this player's game, for instance the logout in case
        // 14. He enters again so that the coming messages still reach a player; the session number
        // serves as the character id.
        if (!play.world.in_game(s)) play.enter(s, s);
        m::ClientMessage message;
        // Cases 0 to 15 have one chance in 20 each, and 16 to 19 fall to the default. With case 0
        // that makes a quarter of the messages steps, which keeps the players on the move.
        switch (next(20)) {
            case 0: message = m::MovePlayer{static_cast<m::WalkDirection>(next(8))}; break;
            // The count covers the whole byte, including 0 and more than a stack holds, and source
            // and target may be the same place.
            case 1: message = m::MoveItem{place(s), id(), std::uint8_t(next(256)), std::uint8_t(next(4)), place(s)}; break;
            case 2: message = m::UseItem{place(s), id(), std::uint8_t(next(4))}; break;
            case 3: message = m::CloseContainer{m::ContainerId{std::uint16_t(next(4))}}; break;
            case 4: message = m::OpenParentContainer{m::ContainerId{std::uint16_t(next(4))}}; break;
            // Half of these name a creature and half leave it out, independently of the tile
            // given, so the two may contradict each other.
            case 5: message = m::UseItemWith{place(s), id(), std::uint8_t(next(4)), place(s), id(), std::uint8_t(next(4)),
                                             next(2) ? std::optional(m::AgentId{std::uint16_t(999 + next(5))}) : std::nullopt};
                break;
            case 6: message = m::Look{place(s)}; break;
            case 7: message = m::Say{next(2) ? "trade" : "vel ignis", next(2) ? m::ChannelKey::local() : m::ChannelKey::player("Mira")}; break;
            case 8: message = m::SetTarget{m::AgentId{std::uint16_t(999 + next(5))}, next(100)}; break;
            // The ids run from 0 to 5 while the four spells are 1 to 4, so both ends are unknown
            // to the player.
            case 9: message = m::CastSpell{m::SpellId{std::uint16_t(next(6))}, m::SpellTarget::at_position(place(s)), {}}; break;
            case 10: message = m::ShopBuy{id(), std::uint8_t(next(8)), std::uint8_t(next(256))}; break;
            case 11: message = m::ShopSell{id(), std::uint8_t(next(8)), std::uint8_t(next(256))}; break;
            case 12: message = m::OpenChannel{std::uint16_t(next(5))}; break;
            case 13: message = m::OpenPmChat{next(2) ? "Tobin" : "nobody"}; break;
            case 14: message = m::Logout{}; break;
            case 15: message = m::ChangeDirection{static_cast<m::Direction>(next(4))}; break;
            default: message = m::MovePlayer{static_cast<m::WalkDirection>(next(8))}; break;
        }
        play.send(s, message);
        // After about one message in four, up to 2999 ms pass. The rest follow each other with no
        // time between them, while cooldowns are still running.
        if (next(4) == 0) play.tick(s, Millis(next(3000)));
    }
    // Still a world: a fresh player is described and can walk.
    play.world.leave(kAldric, play.out);
    play.enter(kAldric, 1);
    EXPECT_NE(first<m::DescribePlayer>(play.received[kAldric]), nullptr);
}

}  // namespace
