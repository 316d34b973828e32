/*
 * Runs a small tile-based game world in memory: clients' messages and clock ticks change it, and
 * the resulting messages are collected in an Outbox for each session. World forwards to State,
 * which holds the map, the creatures, the sessions and the saved players, tied together by ids
 * rather than pointers. A session names its creature by agent id and its saved player by character
 * id, so after any step that can kill or remove something these must be looked up again. Item
 * operations first gather what changed in a Changes value, which publish then turns into tile,
 * window, slot, capacity and shop updates. A session's known set records which creatures its
 * client has been told of, and spawn and remove messages must stay in step with it.
 */
#include "tools/local_world/world.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <set>
#include <tuple>

namespace local_world {

namespace {

using msg::AgentId;
using msg::AgentKind;
using msg::Direction;
using msg::WalkDirection;

// ------------------------------------------------------------------ items

struct ContainerData;

// Copying an Item copies the pointer and not the contents, so two copies of a bag share one
// ContainerData. The code relies on this: a moved bag keeps its things, open windows keep
// following it, and comparing the pointers tells whether two items are the same container.
struct Item {
    std::uint16_t id = 0;
    // Count of a cumulative item, fluid of a fluid container or pool,
    // charges of a rune.
    std::uint8_t subtype = 0;
    std::shared_ptr<ContainerData> contents;  // containers only
};

// The items are kept in the order the client shows them, and insert_into puts new ones at the
// front, so an index is only good until the next insertion or removal.
struct ContainerData {
    std::uint16_t kind = 0;
    std::uint8_t capacity = 0;
    std::vector<Item> items;
};

// Stacks merge only when the sum stays within this. The sum is computed as an int before it is
// cast back to 8 bits, so two full stacks give 200 and are refused rather than wrapped.
constexpr std::uint8_t kMaxStack = 100;
// Tied to the number of slots in the tile message, because wire_tile sends no more than that and
// anything stacked higher would lie on the map without the client hearing of it.
constexpr std::size_t kMaxTileItems = msg::TileItems::kSlots;

// Wire codes of the equipment slots.
constexpr std::uint8_t kSlotBackpack = 3;
constexpr std::uint8_t kSlotRightHand = 5;
constexpr std::uint8_t kSlotLeftHand = 6;
// One more than the highest slot code, so that an inventory array can be indexed by the wire code
// directly. Entry 0 stays empty and loops over slots that are sent to the client start at 1.
constexpr std::uint8_t kSlotCount = 11;  // 1 to 10 used

// Fluid kinds as the client names and draws them (0 is empty).
const char* const kFluidNames[] = {"nothing",   "water",      "manafluid",    "beer", "oil",  "blood",   "slime",
                                   "mud",       "lemonade",   "milk",         "wine", "lifefluid", "urine", "rum",
                                   "fruit juice", "coconut milk", "tea",      "mead", "ink",  "candyfluid",
                                   "chocolate"};
// These values index kFluidNames and are also the subtypes stored in flasks and pools, so
// reordering the table means changing them too.
constexpr std::uint8_t kFluidWater = 1;
constexpr std::uint8_t kFluidMana = 2;
constexpr std::uint8_t kFluidBlood = 5;

// ------------------------------------------------------------------ map

struct Tile {
    // The first item has to be the ground: passable refuses a tile whose first item is anything
    // else. Later items lie on top, and the last one is what a player looks at or drops things
    // onto.
    std::vector<Item> items;
    // Holds ids into State::creatures, and has to agree with each creature's pos. add_creature,
    // remove_from_tile and move_creature keep the two in step.
    std::vector<std::uint16_t> creatures;  // in stack order
};

// Orders by floor, then row, then column. Both the map and the set of changed tiles use it, so
// tile updates go out in a fixed order.
struct PosLess {
    bool operator()(const Position& a, const Position& b) const {
        return std::tie(a.z, a.y, a.x) < std::tie(b.z, b.y, b.x);
    }
};

// The y axis grows to the south, so north is -1. The client's strip order and walk_direction both
// depend on these values.
std::pair<int, int> offset(WalkDirection d) {
    switch (d) {
        case WalkDirection::North: return {0, -1};
        case WalkDirection::South: return {0, 1};
        case WalkDirection::East: return {1, 0};
        case WalkDirection::West: return {-1, 0};
        case WalkDirection::NorthEast: return {1, -1};
        case WalkDirection::NorthWest: return {-1, -1};
        case WalkDirection::SouthEast: return {1, 1};
        case WalkDirection::SouthWest: return {-1, 1};
    }
    return {0, 0};
}

// Inverse of offset, found by trying the eight directions. A move of no tiles or of more than one
// tile has no direction and gives nullopt, which is how move_creature tells a step from a jump.
std::optional<WalkDirection> walk_direction(int dx, int dy) {
    for (int d = 0; d < 8; ++d) {
        auto w = static_cast<WalkDirection>(d);
        if (offset(w) == std::pair{dx, dy}) return w;
    }
    return std::nullopt;
}

// Only a strictly larger horizontal part turns a creature east or west, so diagonals face north or
// south: (1, -1) gives North, (2, 1) gives East. (0, 0) also gives North, so callers that may be
// on the same tile test for that first if it matters.
Direction facing_of(int dx, int dy) {
    if (std::abs(dx) > std::abs(dy)) return dx > 0 ? Direction::East : Direction::West;
    return dy > 0 ? Direction::South : Direction::North;
}

// There is no clamping: stepping west from x = 0 wraps to 65535. No ground is laid there, so
// passable refuses the result.
Position moved(Position p, int dx, int dy) {
    return Position{static_cast<std::uint16_t>(p.x + dx), static_cast<std::uint16_t>(p.y + dy), p.z};
}

// The larger of the two axis distances, so that a diagonal neighbour counts as 1, like a straight
// one. The floor is ignored and callers compare z themselves.
int distance(const Position& a, const Position& b) {
    return std::max(std::abs(int(a.x) - int(b.x)), std::abs(int(a.y) - int(b.y)));
}

// Whether a player at `viewer` has the tile `p` in view: the floors the
// client shows, and on each the 18 × 14 window shifted by the floors between.
bool sees(const Position& viewer, const Position& p) {
    // From floors 0 to 7 all of those floors count and none below them; from deeper floors, those
    // at most two away.
    if (viewer.z <= 7 ? p.z > 7 : std::abs(int(p.z) - int(viewer.z)) > 2) return false;
    // Each floor up shifts the window by one tile in x and y. A viewer at (108, 111, 7) looking at
    // (110, 110, 6) has d = 1, so x = 110 - 109 = 1 and y = 110 - 112 = -2, which is in view.
    // describe_floor and strip use the same shift and must keep agreeing with this.
    const int d = int(viewer.z) - int(p.z);
    const int x = int(p.x) - (int(viewer.x) + d), y = int(p.y) - (int(viewer.y) + d);
    return x >= -8 && x <= 9 && y >= -6 && y <= 7;
}

// The floors a player at `p` is told about, in the order they are sent.
std::vector<std::uint8_t> floors_in_view(const Position& p) {
    // Up to floor 7 the order runs from 7 to 0, deeper down it runs from the shallower to the
    // deeper floor. A player on floor 9 gets 8, 9, 10 and 11, since the lower bound is held at 8.
    std::vector<std::uint8_t> floors;
    if (p.z <= 7) {
        for (int f = 7; f >= 0; --f) floors.push_back(static_cast<std::uint8_t>(f));
    } else {
        for (int f = std::max(8, p.z - 2); f <= std::min(15, p.z + 2); ++f) floors.push_back(static_cast<std::uint8_t>(f));
    }
    return floors;
}

// ------------------------------------------------------------------ creatures, players, sessions

enum class Skill : std::uint8_t { Level, Axe, Club, Sword, Distance, Magic, Shielding };

// The live form of anything standing on the map, players included. While a player is in the game,
// position, facing and health here are the current ones, and remove_player copies them back to
// PlayerData.
struct Creature {
    std::uint16_t id = 0;
    std::string name;
    AgentKind kind = AgentKind::Creature;
    Position pos;
    Direction facing = Direction::South;
    msg::Outfit outfit;
    std::uint16_t speed = 200;
    std::uint32_t health = 0, max_health = 0;
    // Creatures only.
    Position spawn;
    // Times are compared with State::now, so zero means ready at once.
    Millis next_move{0};
    Millis next_attack{0};
    Millis next_growl{0};
    std::optional<SessionId> session;  // players only
};

// What outlives a session, kept by character id. Mana, experience, skills and inventory are
// changed here directly, while position, facing and health lag behind the Creature until they are
// copied back.
struct PlayerData {
    Character character;
    Position pos;
    Direction facing = Direction::South;
    std::uint32_t health = 0, max_health = 0, mana = 0, max_mana = 0;
    std::uint64_t experience = 0;
    std::array<msg::SkillProgress, 7> skills{};
    std::array<std::optional<Item>, kSlotCount> inventory{};
};

// One open window. It shares ownership of the container and of its parents, so the pointers stay
// valid even when the item itself is taken off the map.
struct OpenContainer {
    std::shared_ptr<ContainerData> data;
    // The containers it lies in, outermost first.
    std::vector<std::shared_ptr<ContainerData>> parents;
    // Where the outermost container lies when it is on the ground.
    std::optional<Position> ground;
};

// State of one connection. It can outlive its creature: after a death the session stays in the map
// with dead set, and its creature is gone.
struct Session {
    SessionId id = 0;
    std::uint32_t character = 0;
    std::uint16_t agent = 0;
    bool dead = false;
    // Creatures this client has been told of and not yet told to forget. A move is sent only for a
    // creature in this set, and a spawn message only for one that is not.
    std::set<std::uint16_t> known;
    std::map<std::uint16_t, OpenContainer> containers;
    std::set<std::uint16_t> channels;
    // The sequence number comes from the client's own request and is handed back in TargetLost, so
    // the client can tell which choice of target was lost.
    std::optional<std::pair<std::uint16_t, std::uint32_t>> target;  // agent, sequence
    Millis next_attack{0};
    // Earliest time at which each spell may be cast again. A spell that was never cast gets a zero
    // entry on its first lookup and so counts as ready.
    std::map<std::uint16_t, Millis> spell_ready;
    // Indexed by the numeric value of the spell's group, so a new group needs this array to be
    // large enough.
    std::array<Millis, 3> group_ready{};
    Millis haste_until{0};
    Millis battle_until{0};
    std::uint32_t status = 0;
    // The free capacity the client was last told. publish compares with it so that only real
    // changes are sent.
    std::optional<std::uint32_t> sent_capacity;
    bool shop_open = false;
};

// Bits of Session::status. They are set and cleared one at a time through set_status, so battle
// and haste can overlap without ending each other.
constexpr std::uint32_t kStatusBattle = 1u << 0;
constexpr std::uint32_t kStatusHaste = 1u << 1;

// What casting costs beside what the client is told in info. Mana is in points and both waits are
// in milliseconds.
struct Spell {
    msg::SpellInfo info;
    std::uint32_t mana;
    std::uint32_t cooldown_ms;
    std::uint32_t group_cooldown_ms;
};

// Prices are from the player's side: buy is what the player pays, sell what the player receives,
// and 0 means that this direction is not offered.
struct Offer {
    std::uint16_t item;
    std::uint8_t subtype;
    std::uint32_t buy, sell;
};

// A deterministic generator, so that a seed gives the same world on every
// machine and library.
struct Random {
    std::uint64_t state;
    // The generator would stay at zero for ever if its state were zero. The seed has 32 bits and
    // changes only the low half of the constant, so the high half keeps the state non-zero for any
    // seed.
    explicit Random(std::uint32_t seed) : state(0x9E3779B97F4A7C15ull ^ seed) { next(); }
    // A xorshift step with a multiplied output. It advances the one shared state, so adding or
    // removing a draw anywhere changes everything random that comes after it for the same seed.
    std::uint64_t next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1Dull;
    }
    // A number from lo to hi, both included.
    int between(int lo, int hi) { return lo + static_cast<int>(next() % std::uint64_t(hi - lo + 1)); }
};

std::string lower(std::string s) {
    // The character is taken as unsigned because tolower is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Finds word with no letter directly before or after it, so "hi" is found in "Hi!" but not in
// "this". Only the text is made lower case, so word has to be given in lower case. The search goes
// on after a failed hit, since a later one may stand alone.
bool has_word(const std::string& text, std::string_view word) {
    const std::string t = lower(text);
    for (std::size_t pos = t.find(word); pos != std::string::npos; pos = t.find(word, pos + 1)) {
        const bool start = pos == 0 || !std::isalpha(static_cast<unsigned char>(t[pos - 1]));
        const std::size_t end = pos + word.size();
        if (start && (end == t.size() || !std::isalpha(static_cast<unsigned char>(t[end])))) return true;
    }
    return false;
}

// Experience needed for a level.
std::uint64_t experience_for(std::uint16_t level) {
    // Level 0 counts as level 1, which keeps the unsigned subtraction from wrapping. The needs are
    // 0 for level 1, 50 for level 2, 200 for level 3 and 450 for level 4.
    const std::uint64_t l = level > 0 ? level - 1 : 0;
    return 50 * l * l;
}

}  // namespace

// ------------------------------------------------------------------ state

struct World::State {
    State(Content c, WorldOptions o) : content(std::move(c)), options(o), random(o.seed) {}

    Content content;
    WorldOptions options;
    Random random;
    Millis now{0};
    // Filled in by build, and read later for the start position, the merchant's place and name,
    // and the welcome text.
    Landmarks marks;

    std::map<Position, Tile, PosLess> map;
    // References to entries of this map and of sessions stay valid when others are added or
    // removed, which the code relies on when it holds a Creature or Session across calls. Only
    // erasing that same entry ends them.
    std::map<std::uint16_t, Creature> creatures;
    std::map<SessionId, Session> sessions;
    std::map<std::uint32_t, PlayerData> saved;  // by character id
    // Where a goblin comes back and when. The position is its original spawn and not the place
    // where it died.
    std::vector<std::pair<Position, Millis>> respawns;
    std::vector<std::pair<Position, Millis>> decays;  // corpses
    // Player ids run from 1 to 400, the merchant has 500, and goblins start here, so the three
    // ranges stay apart.
    std::uint16_t next_creature_id = 1000;
    std::uint16_t merchant_id = 0;
    Millis next_regen{0};
    Millis next_advert{0};
    std::vector<Spell> spells;
    std::vector<Offer> offers;
    std::vector<msg::ChannelEntry> channels{{1, "Trade"}, {2, "Help"}, {3, "Velmoran"}};

    const ItemKind& kind(std::uint16_t id) const { return content.kind(id); }

    // ---------------------------------------------------------------- building the map

    Item make(std::uint16_t id, std::uint8_t subtype = 0) {
        // A container gets its own fresh ContainerData, so two calls never share contents. Code
        // that writes to contents right after make, as build does with the chest, needs the kind
        // to be marked as a container in the content.
        Item item{id, subtype, nullptr};
        const auto& k = kind(id);
        if (k.is_container) {
            const std::uint8_t capacity = id == content.item.backpack ? 20 : id == content.item.chest ? 10 : 8;
            item.contents = std::make_shared<ContainerData>(ContainerData{id, capacity, {}});
        }
        return item;
    }

    void put(Position p, Item item) { map[p].items.push_back(std::move(item)); }

    // Clears each tile before laying the ground, which lets a later call overwrite an earlier one,
    // and puts the ground first in the stack. It also drops whatever was put there, so all ground
    // of an area has to be laid before its walls and things.
    void ground(int x0, int y0, int x1, int y1, std::uint8_t z, std::uint16_t id) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                auto& tile = map[Position{std::uint16_t(x), std::uint16_t(y), z}];
                tile.items.clear();
                tile.items.push_back(make(id));
            }
    }

    // Runs once, from the World constructor, while now is still zero. The order matters: ground,
    // then walls and things, then creatures. The goblins draw from the random generator as they
    // are made.
    void build() {
        const auto& it = content.item;
        constexpr std::uint8_t kGround = 7, kUpper = 6;
        // Grass over the whole area, a pond, a sandy road and a path.
        ground(100, 100, 147, 131, kGround, it.grass);
        ground(130, 104, 135, 107, kGround, it.water);
        ground(100, 115, 147, 116, kGround, it.sand);
        ground(108, 109, 108, 114, kGround, it.sand);

        // The house: stone walls around a stone floor, a doorway in the south
        // wall, and a roof one floor up, laid so that it is drawn over the
        // house and hides when the player is inside.
        const int hx0 = 104, hy0 = 102, hx1 = 112, hy1 = 108;
        ground(hx0, hy0, hx1, hy1, kGround, it.stone_floor);
        // This loop lays the north and south rows with their corners, and the next one leaves the
        // corners out, so that no tile gets two walls.
        for (int x = hx0; x <= hx1; ++x)
            for (int y : {hy0, hy1}) put(Position{std::uint16_t(x), std::uint16_t(y), kGround}, make(it.stone_wall));
        for (int y = hy0 + 1; y < hy1; ++y)
            for (int x : {hx0, hx1}) put(Position{std::uint16_t(x), std::uint16_t(y), kGround}, make(it.stone_wall));
        marks.door = Position{108, std::uint16_t(hy1), kGround};
        // Cuts the stack back to its first item, the stone floor, and so removes the wall that the
        // loop above has just put there.
        map[marks.door].items.resize(1);  // the doorway: floor, no wall
        // One tile further east and south because a floor up is seen shifted by one: the roof tile
        // (105, 103, 6) falls on the wall corner (104, 102, 7) in the window that sees computes.
        ground(hx0 + 1, hy0 + 1, hx1 + 1, hy1 + 1, kUpper, it.roof);

        marks.inside = Position{108, 105, kGround};
        put(Position{110, 104, kGround}, make(it.table));
        put(Position{107, 104, kGround}, make(it.flask, kFluidWater));
        put(Position{106, 106, kGround}, make(it.rune, 3));

        marks.chest = Position{105, 103, kGround};
        Item chest = make(it.chest);
        chest.contents->items = {make(it.rune, 5), make(it.apple, 2), make(it.gold_coin, 10), make(it.flask, kFluidMana)};
        put(marks.chest, std::move(chest));

        // A ladder up to the roof, and a trapdoor on the roof back down.
        marks.ladder = Position{110, 106, kGround};
        put(marks.ladder, make(it.ladder));
        // One tile east of where the ladder leads, (110, 106, 6), so climbing up does not end on
        // the trapdoor. The trapdoor leads to (111, 107, 7), which is inside the house again.
        put(Position{111, 106, kUpper}, make(it.trapdoor));

        // Things lying about outside.
        marks.start = Position{108, 111, kGround};
        marks.coins = Position{115, 110, kGround};
        put(marks.coins, make(it.gold_coin, 25));
        put(Position{117, 112, kGround}, make(it.gold_coin, 3));
        put(Position{120, 110, kGround}, make(it.apple, 4));
        put(Position{118, 118, kGround}, make(it.pool, kFluidBlood));
        put(Position{102, 120, kGround}, make(it.stone_pillar));
        put(Position{103, 120, kGround}, make(it.stone_pillar));

        // The merchant by the road.
        marks.merchant = Position{122, 112, kGround};
        marks.merchant_name = "Tobin";
        Creature npc;
        // A fixed id outside the players' range and below the goblins'. merchant_says finds the
        // merchant by it.
        npc.id = merchant_id = 500;
        npc.name = marks.merchant_name;
        npc.kind = AgentKind::Npc;
        npc.pos = npc.spawn = marks.merchant;
        npc.outfit = msg::Outfit{msg::OutfitId{content.outfit.merchant}, {78, 69, 58, 76}};
        npc.health = npc.max_health = 100;
        add_creature(std::move(npc));

        // Goblins east of the road.
        marks.creature_spawns = {Position{134, 120, kGround}, Position{138, 123, kGround}, Position{131, 125, kGround}};
        for (const auto& p : marks.creature_spawns) spawn_goblin(p);

        // The ids have to match the cases in cast, and the spoken words have to be in lower case
        // because say compares them with the lowered message. The three numbers after each info
        // are the mana, the spell's own wait and the group's wait. Fire Bolt costs 15 mana and
        // blocks itself and its group for 2000 ms.
        spells = {
            {{msg::SpellId{1}, "Mend", "vel sana", 1, 1, false, msg::SpellGroup::Healing}, 20, 1000, 1000},
            {{msg::SpellId{2}, "Fire Bolt", "vel ignis", 1, 2, true, msg::SpellGroup::Attack}, 15, 2000, 2000},
            {{msg::SpellId{3}, "Poison Cloud", "vel nebula", 5, 3, false, msg::SpellGroup::Attack}, 40, 4000, 2000},
            {{msg::SpellId{4}, "Haste", "vel cito", 3, 4, false, msg::SpellGroup::Support}, 30, 10000, 1000},
        };
        // Cumulative goods are listed with subtype 0, because send_shop counts them under 0
        // whatever the stack size. For others the subtype tells variants apart, so an empty flask
        // and a mana flask are separate offers. The mana flask has a sell price of 0 and is not
        // bought back.
        offers = {
            {it.apple, 0, 3, 1},
            {it.flask, 0, 8, 4},
            {it.flask, kFluidMana, 20, 0},
            {it.rune, 3, 40, 15},
            {it.sword, 0, 50, 20},
        };
    }

    // Weight of one piece, in hundredths of an ounce.
    std::uint32_t unit_weight(std::uint16_t id) const {
        const auto& it = content.item;
        if (id == it.gold_coin) return 10;
        if (id == it.flask) return 180;
        if (id == it.apple) return 150;
        if (id == it.rune) return 120;
        if (id == it.backpack) return 1800;
        if (id == it.sword) return 3500;
        return 100;
    }

    std::uint32_t weight(const Item& item) const {
        // The subtype is a count only for cumulative items; for a flask or rune it is a fluid or
        // charges and must not multiply the weight. A stack stored with count 0 still weighs as
        // one piece. 25 gold coins at 10 each weigh 250 when they are cumulative.
        std::uint32_t w = unit_weight(item.id) * (kind(item.id).cumulative ? std::max<std::uint32_t>(item.subtype, 1) : 1);
        if (item.contents)
            for (const auto& inner : item.contents->items) w += weight(inner);
        return w;
    }

    // ---------------------------------------------------------------- creatures on tiles

    void add_creature(Creature c) {
        // The tile entry is made first, while c is still whole, because the next line moves it
        // into the map.
        map[c.pos].creatures.push_back(c.id);
        creatures[c.id] = std::move(c);
    }

    // Uses c.pos to find the list, so it has to run before the position is changed and before the
    // creature is erased.
    void remove_from_tile(const Creature& c) {
        auto& list = map[c.pos].creatures;
        list.erase(std::remove(list.begin(), list.end(), c.id), list.end());
    }

    std::uint8_t stack_of(const Creature& c) const {
        auto it = map.find(c.pos);
        if (it == map.end()) return 0;
        auto found = std::find(it->second.creatures.begin(), it->second.creatures.end(), c.id);
        // Counts creatures only and not the items below them. A creature that is not in the list
        // gives the length of the list, so messages that carry the stack are built after it has
        // been placed on its tile.
        return static_cast<std::uint8_t>(found - it->second.creatures.begin());
    }

    std::uint16_t spawn_goblin(Position p) {
        Creature g;
        g.id = next_creature_id++;
        // Goes back to the first goblin id well before 16 bits run out, which keeps the numbers
        // out of the range used by players and the merchant.
        if (next_creature_id >= 0xFFF0) next_creature_id = 1000;
        g.name = "Goblin";
        g.kind = AgentKind::Creature;
        g.pos = g.spawn = p;
        g.outfit = msg::Outfit{msg::OutfitId{content.outfit.goblin}, {19, 21, 38, 76}};
        g.health = g.max_health = 40;
        g.speed = 180;
        // Each goblin starts at its own moment, so that they do not all step in the same tick.
        g.next_move = now + Millis(random.between(500, 2500));
        const std::uint16_t id = g.id;
        add_creature(std::move(g));
        return id;
    }

    bool passable(const Position& p) const {
        auto it = map.find(p);
        // A standing creature blocks the tile, and that includes the one that is asking: the tile
        // a creature stands on is never passable to itself. creatures_act makes use of this.
        if (it == map.end() || it->second.items.empty() || !it->second.creatures.empty()) return false;
        if (!kind(it->second.items.front().id).is_ground) return false;
        return std::all_of(it->second.items.begin(), it->second.items.end(),
                           [&](const Item& i) { return kind(i.id).can_walk; });
    }

    // Where stepping onto `p` takes a creature instead, by the things lying there.
    std::optional<Position> floor_change(const Position& p) const {
        // The first ladder or trapdoor in the stack decides. A ladder keeps x and y and goes up, a
        // trapdoor also moves one tile south: from (111, 106, 6) to (111, 107, 7). The limits on z
        // keep the 8-bit floor number within 0 to 15. The result is a wish only, and callers pass
        // it to free_near.
        auto it = map.find(p);
        if (it == map.end()) return std::nullopt;
        for (const auto& item : it->second.items) {
            if (item.id == content.item.ladder && p.z > 0) return Position{p.x, p.y, std::uint8_t(p.z - 1)};
            if (item.id == content.item.trapdoor && p.z < 15) return Position{p.x, std::uint16_t(p.y + 1), std::uint8_t(p.z + 1)};
        }
        return std::nullopt;
    }

    // ---------------------------------------------------------------- wire forms

    std::uint8_t percent(const Creature& c) const {
        // Multiplies in 64 bits before dividing, so large health cannot overflow: 17 of 40 gives
        // 1700 / 40 = 42. The result is capped at 100, and a maximum of zero gives 0 instead of a
        // division by zero.
        return c.max_health ? static_cast<std::uint8_t>(std::min<std::uint64_t>(100, c.health * 100ull / c.max_health)) : 0;
    }

    msg::SpawnAgent spawn_message(const Creature& c) const {
        msg::SpawnAgent m;
        m.agent_id = AgentId{c.id};
        m.outfit = c.outfit;
        m.position = c.pos;
        m.facing = c.facing;
        m.name = c.name;
        m.health = percent(c);
        m.speed = c.speed;
        m.kind = c.kind;
        m.stack = stack_of(c);
        return m;
    }

    // A tile that is not on the map comes out as an empty entry. The lookup uses find and not the
    // index operator, so that merely looking at a place does not create tiles.
    msg::TileItems wire_tile(const Position& p) const {
        msg::TileItems t;
        auto it = map.find(p);
        if (it == map.end()) return t;
        for (std::size_t i = 0; i < it->second.items.size() && i < msg::TileItems::kSlots; ++i)
            t.items[i] = msg::ItemEntry{msg::ItemId{it->second.items[i].id}, it->second.items[i].subtype};
        return t;
    }

    // The order is kept, since the client names a thing in a container by its index in this list.
    static std::vector<msg::ItemEntry> wire_items(const ContainerData& c) {
        std::vector<msg::ItemEntry> out;
        for (const auto& i : c.items) out.push_back({msg::ItemId{i.id}, i.subtype});
        return out;
    }

    msg::DescribeMap describe_floor(const Position& center, std::uint8_t floor) const {
        msg::DescribeMap m;
        m.center = center;
        m.floor = floor;
        const int d = int(center.z) - int(floor);
        // The north-west corner of the window: 8 tiles west and 6 north of the centre, shifted by
        // the floors between. From (108, 111, 7) floor 7 starts at (100, 105) and floor 6 at (101,
        // 106).
        const int x0 = int(center.x) + d - 8, y0 = int(center.y) + d - 6;
        for (std::size_t i = 0; i < m.tiles->size(); ++i) {
            const int x = x0 + int(i % msg::kMapBlockColumns), y = y0 + int(i / msg::kMapBlockColumns);
            // A place off the map is skipped but keeps its empty entry, so the tiles after it stay
            // at the right index.
            if (x < 0 || y < 0 || x > 0xFFFF || y > 0xFFFF) continue;
            (*m.tiles)[i] = wire_tile(Position{std::uint16_t(x), std::uint16_t(y), floor});
        }
        return m;
    }

    // The tiles a step in `w` brings into view at `p` on floor `f`, in the
    // order the client pairs them with its strip.
    std::vector<msg::TileItems> strip(const Position& p, std::uint8_t f, WalkDirection w) const {
        const int d = int(p.z) - int(f);
        // Here p is the position after the step. The bounds are held at 0, so near the west or
        // north edge the strip gets shorter instead of reading wrapped coordinates.
        const int xm = std::max(int(p.x) + d - 8, 0), xM = std::max(int(p.x) + d + 9, 0);
        const int ym = std::max(int(p.y) + d - 6, 0), yM = std::max(int(p.y) + d + 7, 0);
        std::vector<msg::TileItems> out;
        auto row = [&](int y) {
            for (int x = xm; x <= xM; ++x) out.push_back(wire_tile(Position{std::uint16_t(x), std::uint16_t(y), f}));
        };
        auto column = [&](int x, int from, int to) {
            for (int y = from; y <= to; ++y) out.push_back(wire_tile(Position{std::uint16_t(x), std::uint16_t(y), f}));
        };
        switch (w) {
            case WalkDirection::North: row(ym); break;
            case WalkDirection::South: row(yM); break;
            case WalkDirection::East: column(xM, ym, yM); break;
            case WalkDirection::West: column(xm, ym, yM); break;
            // A diagonal step uncovers a row and a column that share a corner. The row sends the
            // corner and the column leaves it out, giving 18 + 13 = 31 tiles away from the edges.
            // The southern cases shorten the column at its other end, because there the row lies
            // at the bottom.
            case WalkDirection::NorthEast: row(ym), column(xM, ym + 1, yM); break;
            case WalkDirection::NorthWest: row(ym), column(xm, ym + 1, yM); break;
            case WalkDirection::SouthEast: row(yM), column(xM, ym, yM - 1); break;
            case WalkDirection::SouthWest: row(yM), column(xm, ym, yM - 1); break;
        }
        return out;
    }

    // ---------------------------------------------------------------- sessions and players

    Session* session(SessionId id) {
        auto it = sessions.find(id);
        return it == sessions.end() ? nullptr : &it->second;
    }

    // Null when the session has no creature on the map, as after a death. The pointer ends when
    // remove_player erases the creature, so it must not be used after anything that can kill the
    // player.
    Creature* player(const Session& s) {
        auto it = creatures.find(s.agent);
        return it == creatures.end() ? nullptr : &it->second;
    }

    // Throws if the character is unknown. enter stores the character before it makes the session,
    // so an existing session always has an entry, a dead one included.
    PlayerData& data(const Session& s) { return saved.at(s.character); }

    template <class F>
    void each_viewer(const Position& p, F f) {
        // Calls f for each living session that has p in its window. f must not add or erase
        // sessions, because this loop is walking the map of them. Changing what a session holds is
        // fine, and callers do so with known.
        for (auto& [id, s] : sessions) {
            if (s.dead) continue;
            if (auto* me = player(s); me && sees(me->pos, p)) f(s);
        }
    }

    void to_viewers(const Position& p, const msg::ServerMessage& m, Outbox& out) {
        each_viewer(p, [&](Session& s) { out.to(s.id, m); });
    }

    std::optional<SessionId> session_of_name(std::string_view name) {
        // Names are compared without regard to case, and dead sessions count as not online.
        for (auto& [id, s] : sessions)
            if (!s.dead && lower(data(s).character.name) == lower(std::string(name))) return id;
        return std::nullopt;
    }

    PlayerData new_player(const Character& c) {
        const auto& it = content.item;
        PlayerData p;
        p.character = c;
        p.pos = marks.start;
        // At level 8 this gives 180 health, 130 mana and, by experience_for, 50 * 7 * 7 = 2450
        // experience, so that level and experience agree from the start.
        p.max_health = p.health = 100 + 10u * c.level;
        p.max_mana = p.mana = 50 + 10u * c.level;
        p.experience = experience_for(c.level);
        p.skills[0] = {c.level, 0};
        // Index 0 is the level itself, so the loop starts at 1. Sword and magic are then set apart
        // by vocation; their second number is progress in hundredths of a percent, so 4000 is 40
        // percent.
        for (std::size_t i = 1; i < p.skills.size(); ++i) p.skills[i] = {10, 0};
        p.skills[static_cast<int>(Skill::Sword)] = {c.vocation == "Knight" ? std::uint16_t(20) : std::uint16_t(12), 4000};
        p.skills[static_cast<int>(Skill::Magic)] = {c.vocation == "Knight" ? std::uint16_t(2) : std::uint16_t(15), 2500};
        Item bag = make(it.backpack);
        bag.contents->items = {make(it.gold_coin, 100), make(it.flask, kFluidMana), make(it.apple, 3),
                               make(it.rune, 3), make(it.flask, 0)};
        p.inventory[kSlotBackpack] = std::move(bag);
        p.inventory[kSlotRightHand] = make(it.sword);
        return p;
    }

    // A free tile at or near `p`.
    Position free_near(Position p) const {
        // Tries growing squares around p, from p alone up to three tiles away, and takes the first
        // passable tile, row by row from the north-west. If p is taken and all its neighbours are
        // free, the one to the north-west is chosen. If nothing is free, p itself comes back
        // although it is not passable, so two creatures can end up on one tile.
        for (int r = 0; r < 4; ++r)
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    Position q = moved(p, dx, dy);
                    if (passable(q)) return q;
                }
        return p;
    }

    std::uint32_t carried(const PlayerData& p) const {
        std::uint32_t w = 0;
        for (const auto& slot : p.inventory)
            if (slot) w += weight(*slot);
        return w;
    }

    // In hundredths of an ounce like the weights: 30000 + 2000 * 8 = 46000 at level 8.
    std::uint32_t max_capacity(const PlayerData& p) const { return 30000 + 2000u * p.skills[0].level; }

    std::uint32_t free_capacity(const PlayerData& p) const {
        const auto c = carried(p), m = max_capacity(p);
        // Held at zero, since the unsigned difference would otherwise wrap to a huge free capacity
        // when the load is above the limit.
        return c >= m ? 0 : m - c;
    }

    void enter(SessionId id, const Character& c, Outbox& out) {
        // One character can be in the game only once: an older session is closed and removed
        // first. leave also saves its position and health, so the data read below is current.
        // leave erases the entry this loop stands on, and the break keeps the loop from going on
        // with it.
        for (auto& [other, s] : sessions)
            if (s.character == c.id) {
                out.closing.push_back(other);
                leave(other, out);
                break;
            }
        if (!saved.contains(c.id)) saved[c.id] = new_player(c);
        PlayerData& p = saved[c.id];
        Session s;
        s.id = id;
        s.character = c.id;
        // Gives 1 to 400, for example 1 + 405 % 400 = 6 for character 405.
        s.agent = static_cast<std::uint16_t>(1 + c.id % 400);
        // Where the player last stood may be taken by now, so the position is corrected before it
        // goes into the creature and the messages.
        p.pos = free_near(p.pos);

        Creature me;
        me.id = s.agent;
        me.name = p.character.name;
        me.kind = AgentKind::Player;
        me.pos = p.pos;
        me.facing = p.facing;
        me.outfit = msg::Outfit{msg::OutfitId{c.vocation == "Knight" ? content.outfit.knight : content.outfit.citizen},
                                {78, 69, 58, 76}};
        me.health = p.health;
        me.max_health = p.max_health;
        me.session = id;
        sessions[id] = std::move(s);
        Session& ses = sessions[id];

        msg::DescribePlayer d;
        d.agent_id = AgentId{me.id};
        d.position = me.pos;
        d.facing = me.facing;
        d.name = me.name;
        d.level = p.skills[0].level;
        d.health = {p.health, p.max_health};
        d.mana = {p.mana, p.max_mana};
        d.outfit = me.outfit;
        d.speed = me.speed;
        d.capacity = free_capacity(p);
        // Remembered so that the first publish does not send the same capacity again.
        ses.sent_capacity = d.capacity;
        // In the order of the wire codes, so that slot 1 is entry 0. This order must follow the
        // codes; the backpack, code 3, is the third entry.
        std::optional<msg::ItemId>* slots[] = {&d.inventory_head,       &d.inventory_amulet,    &d.inventory_backpack,
                                               &d.inventory_chest,      &d.inventory_right_hand, &d.inventory_left_hand,
                                               &d.inventory_legs,       &d.inventory_feet,      &d.inventory_ring,
                                               &d.inventory_trinket};
        for (std::uint8_t slot = 1; slot < kSlotCount; ++slot)
            if (p.inventory[slot]) *slots[slot - 1] = msg::ItemId{p.inventory[slot]->id};
        out.to(id, d);
        // The client is told of itself first and then of the ground, and only after that does
        // refresh_known send the creatures standing on it.
        for (auto f : floors_in_view(me.pos)) out.to(id, describe_floor(me.pos, f));

        // Copies the creature, so me can still be used below. From here on, changes have to be
        // made to the one in the creatures map. It has to be on its tile before any spawn message,
        // since that message carries its place in the stack.
        add_creature(me);
        refresh_known(ses, out);
        // The others in view see the player arrive.
        each_viewer(me.pos, [&](Session& other) {
            // The new player sees its own position too and is left out here, having been described
            // already. The known test keeps anyone from getting a second spawn message.
            if (other.id == id || other.known.contains(me.id)) return;
            other.known.insert(me.id);
            out.to(other.id, spawn_message(creatures[me.id]));
        });

        msg::PlayerSkills skills;
        skills.experience = p.experience;
        for (std::size_t i = 0; i < p.skills.size(); ++i) skills.skills.push_back({static_cast<msg::Skill>(i), p.skills[i]});
        out.to(id, skills);
        msg::SpellList list;
        for (const auto& spell : spells) list.spells.push_back(spell.info);
        out.to(id, list);
        out.to(id, msg::PlayerStatus{0});
        out.to(id, msg::TextMessage{fmt::format("Welcome to Velmoran, {}! {} the merchant trades by the road: say hi.",
                                                me.name, marks.merchant_name),
                                    msg::TextMessageType::ServerMessage});
    }

    void remove_player(Session& s, Outbox& out) {
        Creature* me = player(s);
        // Nothing to do for a player who has died, as the creature is gone and the data is already
        // saved. This makes leave harmless after player_died.
        if (!me) return;
        PlayerData& p = data(s);
        p.pos = me->pos;
        p.facing = me->facing;
        p.health = me->health;
        // Only sessions that knew the creature are told, and they forget it in the same step. This
        // has to come before the creature is erased, because both its position and its id are
        // still needed.
        each_viewer(me->pos, [&](Session& other) {
            if (other.id != s.id && other.known.erase(me->id)) out.to(other.id, msg::RemoveAgent{AgentId{me->id}});
        });
        remove_from_tile(*me);
        creatures.erase(me->id);
    }

    // Does not put the session in out.closing. Callers that want the connection closed do that
    // themselves.
    void leave(SessionId id, Outbox& out) {
        Session* s = session(id);
        if (!s) return;
        remove_player(*s, out);
        sessions.erase(id);
    }

    // Tells the session about creatures that came into or left its view.
    void refresh_known(Session& s, Outbox& out) {
        Creature* me = player(s);
        if (!me) return;
        // Compares every other creature with this session's view. It is meant for when the viewer
        // has moved; when another creature moves, move_creature updates the sets instead. Running
        // it twice sends nothing the second time.
        for (auto& [cid, c] : creatures) {
            if (cid == me->id) continue;
            const bool visible = sees(me->pos, c.pos);
            if (visible && !s.known.contains(cid)) {
                s.known.insert(cid);
                out.to(s.id, spawn_message(c));
            } else if (!visible && s.known.erase(cid)) {
                out.to(s.id, msg::RemoveAgent{AgentId{cid}});
            }
        }
    }

    // Moves a creature and tells every session what it sees of the move.
    void move_creature(Creature& c, Position to, bool step, Outbox& out) {
        const Position from = c.pos;
        // The creature has to leave the old tile while pos still points there. The messages below
        // come after it has been added to the new tile, so stack_of gives its new place.
        remove_from_tile(c);
        c.pos = to;
        map[to].creatures.push_back(c.id);
        // Looks at x and y only, so a change of floor to a neighbouring column also has a
        // direction. The floor is therefore compared again before MoveAgent is chosen.
        const auto dir = walk_direction(int(to.x) - int(from.x), int(to.y) - int(from.y));
        if (dir && step) c.facing = facing_of(int(to.x) - int(from.x), int(to.y) - int(from.y));
        for (auto& [id, s] : sessions) {
            // The moving player's own session is left out, because walk and relocate_player answer
            // it with their own messages.
            if (s.agent == c.id || s.dead) continue;
            Creature* me = player(s);
            if (!me) continue;
            const bool visible = sees(me->pos, to);
            const bool known = s.known.contains(c.id);
            if (known && visible) {
                // MoveAgent describes one step from the old tile. A jump, a change of floor or a
                // move not made as a step is sent with its destination instead. Going out of view
                // or coming into it becomes a remove or spawn message, and known is updated with
                // it.
                if (step && dir && from.z == to.z)
                    out.to(id, msg::MoveAgent{AgentId{c.id}, *dir, from, stack_of(c)});
                else
                    out.to(id, msg::TeleportAgent{AgentId{c.id}, to, stack_of(c)});
            } else if (known) {
                s.known.erase(c.id);
                out.to(id, msg::RemoveAgent{AgentId{c.id}});
            } else if (visible) {
                s.known.insert(c.id);
                out.to(id, spawn_message(c));
            }
        }
    }

    // ---------------------------------------------------------------- texts

    void deny(SessionId id, std::string text, Outbox& out) {
        out.to(id, msg::TextMessage{std::move(text), msg::TextMessageType::ActionDenied});
    }

    std::string describe(const Item& item) const {
        const auto& k = kind(item.id);
        // A count of 1 falls through to the wording with an article. A stack of 25 reads as the
        // number, the name and a plain s.
        if (k.cumulative && item.subtype > 1) return fmt::format("{} {}s", item.subtype, k.name);
        if (k.liquid_container || k.liquid_pool) {
            // Fluids run from 0 to 20. A higher subtype reads as something instead of reading past
            // the end of the table.
            const char* fluid = item.subtype < std::size(kFluidNames) ? kFluidNames[item.subtype] : "something";
            if (item.subtype == 0) return fmt::format("an empty {}", k.name);
            return fmt::format("a {} of {}", k.name, fluid);
        }
        const bool vowel = !k.name.empty() && std::string_view("aeiou").find(k.name[0]) != std::string_view::npos;
        std::string text = fmt::format("{} {}", vowel ? "an" : "a", k.name);
        if (k.rune) text += fmt::format(" with {} charge{}", item.subtype, item.subtype == 1 ? "" : "s");
        return text;
    }

    // ---------------------------------------------------------------- item locations

    struct Where {
        // Carried: inside a container the player carries, whether or not a
        // window shows it (an item named by its id alone is found there).
        enum Kind { OnTile, InContainer, InInventory, Carried } kind = OnTile;
        Position tile;
        std::size_t index = 0;            // stack index or container slot
        std::uint16_t container = 0;      // container id
        std::uint8_t slot = 0;            // equipment slot
        ContainerData* held = nullptr;    // the carried container (Carried only)
    };

    // The position by which the client names an item by its id alone: it
    // stands for whichever item of that id the player carries.
    static bool names_by_id(const Position& p) { return p.x == 0xFFFE && p.y == 0xFFFF; }

    static std::optional<Where> where(const Position& p, std::uint8_t stack_index) {
        // The x value tells what the position means. With 0xFFFF, y is the container id and z the
        // index in it. With 0xFFFE, y is the equipment slot from 1 to 10. Everything else is a
        // place on the map. So (0xFFFF, 2, 4) is the fifth thing in container 2.
        if (p.x == 0xFFFF) return Where{Where::InContainer, {}, p.z, p.y, 0};
        if (p.x == 0xFFFE) {
            // This also refuses the position that names an item by its id alone, since its y is
            // 0xFFFF. Such names work only through locate, which is why items can be used by them
            // but not moved.
            if (p.y == 0 || p.y >= kSlotCount) return std::nullopt;
            return Where{Where::InInventory, {}, 0, 0, static_cast<std::uint8_t>(p.y)};
        }
        return Where{Where::OnTile, p, stack_index, 0, 0};
    }

    // The first item of kind `id` the player carries: slot by slot, a worn
    // item before what it holds, a container's things in their order.
    std::optional<Where> carried_by_id(Session& s, std::uint16_t id) {
        // Takes itself as a parameter because a lambda cannot call itself by name. It goes into
        // each container before the next item, so something in a bag at index 0 is found before
        // one at index 1 beside the bag.
        auto search = [&](auto& self, ContainerData& c) -> std::optional<Where> {
            for (std::size_t i = 0; i < c.items.size(); ++i) {
                if (c.items[i].id == id) return Where{Where::Carried, {}, i, 0, 0, &c};
                if (c.items[i].contents)
                    if (auto found = self(self, *c.items[i].contents)) return found;
            }
            return std::nullopt;
        };
        auto& inventory = data(s).inventory;
        for (std::uint8_t slot = 1; slot < kSlotCount; ++slot) {
            if (!inventory[slot]) continue;
            if (inventory[slot]->id == id) return Where{Where::InInventory, {}, 0, 0, slot, nullptr};
            if (inventory[slot]->contents)
                if (auto found = search(search, *inventory[slot]->contents)) return found;
        }
        return std::nullopt;
    }

    // Where the item a use names lies: at its position, or, when it is
    // named by its id alone, among what the player carries.
    std::optional<Where> locate(Session& s, const Position& p, std::uint8_t stack_index, std::uint16_t id) {
        if (names_by_id(p)) return carried_by_id(s, id);
        return where(p, stack_index);
    }

    // The list holding the item at `w` and its index there, or the
    // equipment slot; null when nothing is there.
    Item* item_at(Session& s, const Where& w) {
        // The pointer goes into the list itself and ends with the next insertion or removal there.
        // Whether the item is the one the client meant is not tested here, so callers compare the
        // id, which catches an index that has gone stale.
        switch (w.kind) {
            case Where::OnTile: {
                auto it = map.find(w.tile);
                if (it == map.end() || w.index >= it->second.items.size()) return nullptr;
                return &it->second.items[w.index];
            }
            case Where::InContainer: {
                auto it = s.containers.find(w.container);
                // Only a container this session has open can be named, so a client cannot reach
                // into one it has not opened.
                if (it == s.containers.end() || w.index >= it->second.data->items.size()) return nullptr;
                return &it->second.data->items[w.index];
            }
            case Where::InInventory: {
                auto& slot = data(s).inventory[w.slot];
                return slot ? &*slot : nullptr;
            }
            case Where::Carried:
                return w.index < w.held->items.size() ? &w.held->items[w.index] : nullptr;
        }
        return nullptr;
    }

    // Whether the player can reach things lying at `p` (next to it or under it).
    bool reaches(Session& s, const Position& p) {
        Creature* me = player(s);
        return me && me->pos.z == p.z && distance(me->pos, p) <= 1;
    }

    // Whether what lies at `w` is carried by the player.
    bool carried_at(Session& s, const Where& w) {
        if (w.kind == Where::InInventory || w.kind == Where::Carried) return true;
        if (w.kind == Where::InContainer) {
            auto it = s.containers.find(w.container);
            // A window without a ground position was opened from something worn or carried.
            // Containers nested in it inherit this when they are opened.
            return it != s.containers.end() && !it->second.ground;
        }
        return false;
    }

    // Changes that the sessions must hear of after an item operation.
    struct Changes {
        // Sets, so that a place or container touched twice in one operation is sent once.
        std::set<Position, PosLess> tiles;
        // Kept by identity and not by window, so every session that has the same container open
        // gets the update, even under another window id.
        std::set<const ContainerData*> containers;
        std::vector<std::pair<SessionId, std::uint8_t>> slots;
    };

    // Sends what changed as it is now, so it has to come after the last change of the operation.
    // The capacity and an open shop depend on the whole inventory and are worked out anew for each
    // living session.
    void publish(Changes& ch, Outbox& out) {
        for (const auto& p : ch.tiles) to_viewers(p, msg::TileUpdated{p, wire_tile(p)}, out);
        for (auto& [id, s] : sessions)
            for (auto& [cid, open] : s.containers)
                if (ch.containers.contains(open.data.get()))
                    out.to(id, msg::UpdateContainer{msg::ContainerId{cid}, wire_items(*open.data)});
        for (auto [id, slot] : ch.slots) {
            Session* s = session(id);
            if (!s) continue;
            const auto& item = data(*s).inventory[slot];
            // The conversion is used without a test, so only slots from 1 to 10 may be put into
            // ch.slots.
            out.to(id, msg::IventorySlotUpdated{*msg::slot_from_wire(slot),
                                                item ? std::optional(msg::ItemId{item->id}) : std::nullopt});
        }
        for (auto& [id, s] : sessions) {
            if (s.dead) continue;
            const auto cap = free_capacity(data(s));
            if (s.sent_capacity != cap) {
                s.sent_capacity = cap;
                out.to(id, msg::PlayerCapacityUpdated{cap});
            }
            if (s.shop_open) send_shop(s, out);
        }
        // Emptied so that the same value can be filled again without sending old changes twice.
        ch = {};
    }

    // Marks the list or slot holding w, not the item, so it can be called after the item has been
    // removed.
    void note(Changes& ch, Session& s, const Where& w) {
        switch (w.kind) {
            case Where::OnTile: ch.tiles.insert(w.tile); break;
            case Where::InContainer:
                if (auto it = s.containers.find(w.container); it != s.containers.end())
                    ch.containers.insert(it->second.data.get());
                break;
            case Where::InInventory: ch.slots.emplace_back(s.id, w.slot); break;
            case Where::Carried: ch.containers.insert(w.held); break;
        }
    }

    // True also when c is the target itself. Putting a bag into itself or into a bag inside it
    // would make a ring, on which weight and holds would never end.
    static bool holds(const ContainerData& c, const ContainerData* target) {
        if (&c == target) return true;
        for (const auto& i : c.items)
            if (i.contents && holds(*i.contents, target)) return true;
        return false;
    }

    // ---------------------------------------------------------------- moving items

    void move_item(Session& s, const msg::MoveItem& m, Outbox& out) {
        // The move is checked, then added at the target, and only then taken from the source. Each
        // refusal comes before the target changes, so a failed move leaves both sides as they
        // were.
        auto from = where(m.from, m.stack_index);
        auto to = where(m.to, 0);
        if (!from || !to) return deny(s.id, "Sorry, not possible.", out);
        Item* source = item_at(s, *from);
        // The client names a place and what it believes lies there. If something else has come to
        // that place in the meantime, the move is refused.
        if (!source || source->id != m.item_id.value) return deny(s.id, "Sorry, not possible.", out);
        const auto& k = kind(source->id);
        if (from->kind == Where::OnTile) {
            if (!reaches(s, from->tile)) return deny(s.id, "You are too far away.", out);
            if (!k.can_move || k.is_ground) return deny(s.id, "You cannot move this object.", out);
        }
        const std::uint8_t count = k.cumulative ? source->subtype : 1;
        // For things that do not stack, the amount the client sent is ignored and the one piece
        // moves. For a stack it has to be from 1 to the count.
        const std::uint8_t amount = k.cumulative ? m.amount : 1;
        if (amount == 0 || amount > count) return deny(s.id, "Sorry, not possible.", out);

        // The piece that moves, as it will be at its new place.
        Item piece = *source;
        if (k.cumulative) piece.subtype = amount;

        const bool to_carried = carried_at(s, *to);
        if (to->kind != Where::OnTile && !k.can_take) return deny(s.id, "You cannot take this object.", out);
        // Only things coming from outside are weighed, since moving something from a worn bag to a
        // hand adds nothing to the load.
        if (to_carried && !carried_at(s, *from) && weight(piece) > free_capacity(data(s)))
            return deny(s.id, "This object is too heavy for you to carry.", out);

        Changes ch;
        switch (to->kind) {
            case Where::OnTile: {
                Creature* me = player(s);
                if (!me || me->pos.z != to->tile.z || distance(me->pos, to->tile) > 7)
                    return deny(s.id, "You cannot throw there.", out);
                auto it = map.find(to->tile);
                // Throwing needs known ground and nothing in the way: each thing on the tile has
                // to be walkable or a container. Creatures standing there do not matter.
                if (it == map.end() || it->second.items.empty() ||
                    !std::all_of(it->second.items.begin(), it->second.items.end(),
                                 [&](const Item& i) { return kind(i.id).can_walk || kind(i.id).is_container; }))
                    return deny(s.id, "There is not enough room.", out);
                auto& items = it->second.items;
                // A container on the tile takes what is dropped on it.
                if (!items.empty() && items.back().contents && items.back().contents.get() != piece.contents.get()) {
                    if (!insert_into(*items.back().contents, piece, ch, s, out)) return;
                    break;
                }
                // A stack is joined only when all of it fits. Moving 50 coins onto 60 would make
                // 110, so they become an entry of their own on top.
                if (k.cumulative && items.back().id == piece.id && items.back().subtype + amount <= kMaxStack) {
                    items.back().subtype = static_cast<std::uint8_t>(items.back().subtype + amount);
                } else {
                    if (items.size() >= kMaxTileItems) return deny(s.id, "There is not enough room.", out);
                    items.push_back(piece);
                }
                ch.tiles.insert(to->tile);
                break;
            }
            case Where::InContainer: {
                auto it = s.containers.find(to->container);
                if (it == s.containers.end()) return deny(s.id, "Sorry, not possible.", out);
                auto& target = *it->second.data;
                ContainerData* into = &target;
                // Dropped on a container inside the container: into that one.
                if (to->index < target.items.size() && target.items[to->index].contents &&
                    target.items[to->index].contents.get() != piece.contents.get())
                    into = target.items[to->index].contents.get();
                // Tested here as well as in insert_into, because the merging branch below does not
                // go through insert_into.
                if (piece.contents && holds(*piece.contents, into)) return deny(s.id, "This is impossible.", out);
                if (into == &target && to->index < target.items.size() && k.cumulative &&
                    target.items[to->index].id == piece.id && target.items[to->index].subtype + amount <= kMaxStack) {
                    target.items[to->index].subtype = static_cast<std::uint8_t>(target.items[to->index].subtype + amount);
                    ch.containers.insert(&target);
                    break;
                }
                if (!insert_into(*into, piece, ch, s, out)) return;
                break;
            }
            case Where::InInventory: {
                auto& slot = data(s).inventory[to->slot];
                const bool hand = to->slot == kSlotRightHand || to->slot == kSlotLeftHand;
                // Hands take anything that can be taken; the other slots only what the content
                // assigns to them.
                if (!hand && k.slot != to->slot) return deny(s.id, "You cannot dress this object there.", out);
                // A taken slot is not swapped. The piece joins an equal stack, goes into a
                // container lying in the slot, or is refused.
                if (slot && !(k.cumulative && slot->id == piece.id && slot->subtype + amount <= kMaxStack)) {
                    if (slot->contents && slot->contents.get() != piece.contents.get()) {
                        if (!insert_into(*slot->contents, piece, ch, s, out)) return;
                        break;
                    }
                    return deny(s.id, "There is not enough room.", out);
                }
                if (slot) slot->subtype = static_cast<std::uint8_t>(slot->subtype + amount);
                else slot = piece;
                ch.slots.emplace_back(s.id, to->slot);
                break;
            }
            case Where::Carried:
                // An item named by its id alone is no place to put things;
                // going on would take the piece away and put it nowhere.
                return deny(s.id, "Sorry, not possible.", out);
        }
        // The source may have moved in memory if it shared the target list;
        // find it again by its place.
        Item* again = item_at(s, *from);
        // Taking 10 from a stack of 25 leaves 15 at the source. When the whole stack or a single
        // thing moves, the entry itself is removed.
        if (again && k.cumulative && again->subtype > amount && again->id == piece.id) {
            again->subtype = static_cast<std::uint8_t>(again->subtype - amount);
        } else {
            take_away(s, *from, piece);
        }
        note(ch, s, *from);
        // Comes before publish, so that a window closed here gets no update afterwards.
        close_unreachable(s, out);
        publish(ch, out);
    }

    // Puts `piece` into a container, merging a stack where one has room.
    bool insert_into(ContainerData& c, const Item& piece, Changes& ch, Session& s, Outbox& out) {
        // This test comes before any change, so a refused piece leaves the container as it was. On
        // false the player has already been told, and callers just return.
        if (piece.contents && holds(*piece.contents, &c)) {
            deny(s.id, "This is impossible.", out);
            return false;
        }
        if (kind(piece.id).cumulative)
            for (auto& i : c.items)
                if (i.id == piece.id && i.subtype + piece.subtype <= kMaxStack) {
                    i.subtype = static_cast<std::uint8_t>(i.subtype + piece.subtype);
                    ch.containers.insert(&c);
                    return true;
                }
        if (c.items.size() >= c.capacity) {
            deny(s.id, "You cannot put more objects in this container.", out);
            return false;
        }
        // New things go in front, which moves every earlier index up by one. take_away allows for
        // this when the source is in the same list. A merge above needs no free place, so it works
        // in a full container as well.
        c.items.insert(c.items.begin(), piece);
        ch.containers.insert(&c);
        return true;
    }

    // Removes the item that was at `w` (found again by identity, since an
    // insertion into the same list may have shifted it).
    void take_away(Session& s, const Where& w, const Item& piece) {
        // A container is recognised by its contents pointer, since other containers of the same
        // kind may lie beside it. For everything else the id is enough.
        auto same = [&](const Item& i) {
            return i.id == piece.id && (piece.contents ? i.contents == piece.contents : true);
        };
        auto erase_from = [&](std::vector<Item>& items, std::size_t index, std::size_t shift_from) {
            // Prefer the recorded index, shifted by one when something went in front.
            for (std::size_t i : {index, index + shift_from}) {
                if (i < items.size() && same(items[i])) {
                    items.erase(items.begin() + static_cast<long>(i));
                    return;
                }
            }
        };
        switch (w.kind) {
            case Where::OnTile: erase_from(map[w.tile].items, w.index, 0); break;
            case Where::InContainer:
                if (auto it = s.containers.find(w.container); it != s.containers.end())
                    erase_from(it->second.data->items, w.index, 1);
                break;
            case Where::InInventory: data(s).inventory[w.slot].reset(); break;
            case Where::Carried: erase_from(w.held->items, w.index, 0); break;
        }
    }

    // Closes containers on the ground that the player can no longer reach.
    void close_unreachable(Session& s, Outbox& out) {
        for (auto it = s.containers.begin(); it != s.containers.end();) {
            // Windows on carried containers have no ground position and stay open wherever the
            // player goes.
            if (it->second.ground && !reaches(s, *it->second.ground)) {
                out.to(s.id, msg::ContainerClosed{msg::ContainerId{it->first}});
                it = s.containers.erase(it);
            } else {
                ++it;
            }
        }
    }

    // ---------------------------------------------------------------- using items

    std::uint16_t free_container_id(const Session& s) const {
        // Gives the lowest free number from 0 to 15. With all sixteen in use it gives 15, and the
        // new container then replaces the one in that window.
        for (std::uint16_t id = 0; id < 16; ++id)
            if (!s.containers.contains(id)) return id;
        return 15;
    }

    void open_container(Session& s, std::uint16_t id, OpenContainer open, Outbox& out) {
        msg::OpenContainer m;
        m.container_id = msg::ContainerId{id};
        m.capacity = open.data->capacity;
        m.has_parent = !open.parents.empty();
        m.title = kind(open.data->kind).name;
        m.items = wire_items(*open.data);
        // The message is filled in before this line, which moves open away. An entry already under
        // this id is overwritten, and that is how a window goes into a bag or back to its parent.
        s.containers[id] = std::move(open);
        out.to(s.id, std::move(m));
    }

    void use_item(Session& s, const msg::UseItem& m, Outbox& out) {
        auto w = locate(s, m.position, m.stack_index, m.item_id.value);
        Item* item = w ? item_at(s, *w) : nullptr;
        if (!item || item->id != m.item_id.value) return deny(s.id, "Sorry, not possible.", out);
        if (w->kind == Where::OnTile && !reaches(s, w->tile)) return deny(s.id, "You are too far away.", out);
        const auto& k = kind(item->id);
        const auto& it = content.item;
        if (item->contents) {
            // Using a container that is already open closes it. The loop has to end with the
            // erase, since it stands on the erased entry.
            for (auto& [cid, open] : s.containers)
                if (open.data == item->contents) {
                    out.to(s.id, msg::ContainerClosed{msg::ContainerId{cid}});
                    s.containers.erase(cid);
                    return;
                }
            OpenContainer open{item->contents, {}, std::nullopt};
            std::uint16_t id = free_container_id(s);
            if (w->kind == Where::OnTile) {
                open.ground = w->tile;
            } else if (w->kind == Where::InContainer) {
                // Opened from a container window: it takes that window's place.
                const auto& parent = s.containers.at(w->container);
                // The chain is copied with the containing one added at the end, so that
                // OpenParentContainer can go back step by step. The ground position is inherited,
                // which keeps a bag in a chest tied to the place of the chest.
                open.parents = parent.parents;
                open.parents.push_back(parent.data);
                open.ground = parent.ground;
                id = w->container;
            }
            return open_container(s, id, std::move(open), out);
        }
        Creature* me = player(s);
        if (!me) return;
        Changes ch;
        // Only a flask with something in it can be drunk. An empty one goes on to the refusal at
        // the end. Any fluid is used up, but only mana fluid restores anything.
        if (item->id == it.flask && item->subtype != 0) {
            const std::uint8_t fluid = item->subtype;
            item->subtype = 0;
            note(ch, s, *w);
            if (fluid == kFluidMana) {
                restore_mana(s, 60, out);
                to_viewers(me->pos, msg::ShowEffect{msg::EffectId{content.effect.sparkle}, me->pos, {{0, 0}}}, out);
            }
            to_viewers(me->pos, msg::FloatingText{"Gulp.", me->pos, msg::FloatingTextType::CreatureSay, std::nullopt}, out);
        } else if (item->id == it.apple) {
            // Eating takes one from the stack, and the entry goes when none is left. The change is
            // noted by place, which still works after the removal.
            if (--item->subtype == 0) take_away(s, *w, *item);
            note(ch, s, *w);
            heal(*me, 10, out);
            to_viewers(me->pos, msg::FloatingText{"Crunch.", me->pos, msg::FloatingTextType::CreatureSay, std::nullopt}, out);
        } else if (item->id == it.ladder || item->id == it.trapdoor) {
            if (auto dest = floor_change(w->tile)) {
                // Using a ladder leads to the same place as stepping on it, but works from a
                // neighbouring tile.
                relocate_player(s, *me, free_near(*dest), out);
            }
        } else {
            (void)k;
            return deny(s.id, "You cannot use this object.", out);
        }
        publish(ch, out);
    }

    void use_item_with(Session& s, const msg::UseItemWith& m, Outbox& out) {
        auto w = locate(s, m.source, m.source_index, m.source_item_id.value);
        Item* item = w ? item_at(s, *w) : nullptr;
        if (!item || item->id != m.source_item_id.value) return deny(s.id, "Sorry, not possible.", out);
        if (w->kind == Where::OnTile && !reaches(s, w->tile)) return deny(s.id, "You are too far away.", out);
        Creature* me = player(s);
        if (!me) return;
        if (item->id != content.item.rune) return deny(s.id, "You cannot use this object.", out);
        // The rune strikes the creature aimed at, or the one on the tile.
        Creature* target = nullptr;
        if (m.target_agent) {
            auto found = creatures.find(m.target_agent->value);
            // A creature named by id comes first. Otherwise the last one in the tile's stack is
            // taken. Values of x from 0xFFFE up mean containers and slots and have no creatures.
            if (found != creatures.end()) target = &found->second;
        } else if (m.target.x < 0xFFFE) {
            auto tile = map.find(m.target);
            if (tile != map.end() && !tile->second.creatures.empty())
                target = &creatures.at(tile->second.creatures.back());
        }
        if (!target || target->kind != AgentKind::Creature) return deny(s.id, "You can only use this rune on creatures.", out);
        // All refusals come before a charge is used, so a rune aimed wrongly costs nothing.
        if (!sees(me->pos, target->pos) || distance(me->pos, target->pos) > 7 || target->pos.z != me->pos.z)
            return deny(s.id, "Your target is too far away.", out);
        Changes ch;
        const std::uint8_t charges = item->subtype;
        // The last charge takes the rune with it, while 3 charges become 2. item must not be used
        // after this, since the removal may have ended it.
        if (charges <= 1) take_away(s, *w, *item);
        else item->subtype = static_cast<std::uint8_t>(charges - 1);
        note(ch, s, *w);
        publish(ch, out);
        to_viewers(me->pos, msg::LaunchMissile{me->pos, target->pos, msg::MissileId{content.missile.fire_bolt}}, out);
        to_viewers(target->pos, msg::ShowEffect{msg::EffectId{content.effect.sparkle}, target->pos, {{0, 0}}}, out);
        enter_battle(s, out);
        // Damage comes last because it can erase the target, and the messages above still need the
        // target's position.
        damage(*target, random.between(15, 30), me->id, out);
    }

    void look(Session& s, const msg::Look& m, Outbox& out) {
        auto w = where(m.position, 0);
        std::string text;
        if (w && w->kind == Where::OnTile) {
            auto it = map.find(w->tile);
            if (it == map.end()) {
                text = "You see nothing.";
            } else if (!it->second.creatures.empty()) {
                // The creature on top hides the items, so a player looking at their own tile sees
                // whoever stands last there.
                const Creature& c = creatures.at(it->second.creatures.back());
                text = c.kind == AgentKind::Player
                           ? fmt::format("You see {} (level {}).", c.name, saved_level(c))
                           : fmt::format("You see {}.", c.kind == AgentKind::Npc ? c.name : "a " + lower(c.name));
            } else if (!it->second.items.empty()) {
                text = fmt::format("You see {}.", describe(it->second.items.back()));
            } else {
                text = "You see nothing.";
            }
        } else if (w) {
            Item* item = item_at(s, *w);
            text = item ? fmt::format("You see {}.", describe(*item)) : "You see nothing.";
        } else {
            text = "You see nothing.";
        }
        out.to(s.id, msg::TextMessage{std::move(text), msg::TextMessageType::Look});
    }

    std::uint16_t saved_level(const Creature& c) {
        // The level lives in the saved data and not on the creature, so it is reached through the
        // session. A creature without one counts as level 1.
        if (c.session)
            if (Session* s = session(*c.session)) return data(*s).skills[0].level;
        return 1;
    }

    // ---------------------------------------------------------------- walking

    void relocate_player(Session& s, Creature& me, Position to, Outbox& out) {
        // The client gets its new position and then whole floors, because after a jump it has no
        // strip of tiles to build on. The creatures around come last, from after_player_moved.
        move_creature(me, to, false, out);
        out.to(s.id, msg::PlayerPosition{to});
        for (auto f : floors_in_view(to)) out.to(s.id, describe_floor(to, f));
        after_player_moved(s, out);
    }

    void after_player_moved(Session& s, Outbox& out) {
        // Called after the client has been told of its new place, so spawn messages refer to
        // ground it already has.
        refresh_known(s, out);
        close_unreachable(s, out);
        Creature* me = player(s);
        // Walking more than three tiles away ends the trade, the same distance at which say lets
        // the merchant listen.
        if (s.shop_open && me && distance(me->pos, marks.merchant) > 3) {
            s.shop_open = false;
            out.to(s.id, msg::ShopClosed{});
            merchant_says(fmt::format("Good bye, {}.", me->name), out);
        }
    }

    void walk(Session& s, WalkDirection d, Outbox& out) {
        Creature* me = player(s);
        if (!me) return;
        auto [dx, dy] = offset(d);
        const Position to = moved(me->pos, dx, dy);
        // The test is on the tile stepped on, before any floor change is followed, so a ladder or
        // trapdoor leads on only if it can be walked on.
        if (!passable(to)) return out.to(s.id, msg::PlayerWalkDenied{});
        if (auto dest = floor_change(to)) {
            const Position target = free_near(*dest);
            return relocate_player(s, *me, target, out);
        }
        // Moving comes before the answer, and the strips are taken around the new position with
        // the direction of the step. The client must get exactly the newly visible edge, one strip
        // for each floor in view.
        move_creature(*me, to, true, out);
        msg::PlayerWalkAck ack;
        ack.position = to;
        for (auto f : floors_in_view(to)) ack.tiles.push_back(msg::FloorTiles{f, strip(to, f, d)});
        out.to(s.id, std::move(ack));
        after_player_moved(s, out);
    }

    // ---------------------------------------------------------------- combat

    void enter_battle(Session& s, Outbox& out) {
        // Each blow given or taken starts the six seconds anew. tick clears the bit once they have
        // passed without another.
        s.battle_until = now + Millis(6000);
        set_status(s, s.status | kStatusBattle, out);
    }

    void set_status(Session& s, std::uint32_t status, Outbox& out) {
        // Sends only on a change, so callers may set or clear a bit without testing it first.
        if (status == s.status) return;
        s.status = status;
        out.to(s.id, msg::PlayerStatus{status});
    }

    void heal(Creature& c, std::uint32_t amount, Outbox& out) {
        // Changes the creature only. For a player the saved health follows when the caller copies
        // it or when the creature leaves the map.
        c.health = std::min(c.max_health, c.health + amount);
        to_viewers(c.pos, msg::AgentLifeUpdated{AgentId{c.id}, c.health, c.max_health}, out);
        to_viewers(c.pos, msg::FloatingText{fmt::format("+{}", amount), c.pos, msg::FloatingTextType::HitPoints,
                                            msg::Color{40, 220, 60}},
                   out);
    }

    // Mana is kept in the saved data, so there is no creature to update, and only the player's own
    // client is told.
    void restore_mana(Session& s, std::uint32_t amount, Outbox& out) {
        PlayerData& p = data(s);
        p.mana = std::min(p.max_mana, p.mana + amount);
        out.to(s.id, msg::AgentManaUpdated{AgentId{s.agent}, p.mana, p.max_mana});
    }

    // May erase the victim: creature_died and player_died remove it from the map. Callers must not
    // touch the victim afterwards, and in a loop have to look creatures up again.
    void damage(Creature& victim, std::uint32_t amount, std::uint16_t attacker, Outbox& out) {
        const Position at = victim.pos;
        const std::uint16_t victim_id = victim.id;
        // Held to the health that is left, so the unsigned health cannot wrap below zero and the
        // number shown is what was really lost.
        amount = std::min(amount, victim.health);
        victim.health -= amount;
        to_viewers(at, msg::ShowEffect{msg::EffectId{content.effect.blood_hit}, at, {{0, 0}}}, out);
        to_viewers(at, msg::FloatingText{std::to_string(amount), at, msg::FloatingTextType::HitPoints, msg::Color{220, 30, 30}},
                   out);
        to_viewers(at, msg::AgentLifeUpdated{AgentId{victim_id}, victim.health, victim.max_health}, out);
        // Players and creatures die differently: a player keeps the session and saved data, while
        // a creature leaves a corpse and comes back later.
        if (victim.session) {
            if (Session* s = session(*victim.session)) {
                out.to(s->id, msg::DamagedBy{AgentId{attacker}});
                enter_battle(*s, out);
                train(*s, Skill::Shielding, 400, out);
                // Keeps the saved health in step with the creature after a hit. After this,
                // player_died has to be the last thing done, since it erases the victim.
                data(*s).health = victim.health;
                if (victim.health == 0) return player_died(*s, out);
            }
            return;
        }
        if (victim.health == 0) creature_died(victim_id, attacker, out);
    }

    void creature_died(std::uint16_t id, std::uint16_t killer, Outbox& out) {
        // A copy, because the entry is erased below while its position and spawn are needed to the
        // end.
        Creature dead = creatures.at(id);
        each_viewer(dead.pos, [&](Session& s) {
            if (s.known.erase(id)) out.to(s.id, msg::RemoveAgent{AgentId{id}});
        });
        remove_from_tile(dead);
        creatures.erase(id);
        for (auto& [sid, s] : sessions)
            if (s.target && s.target->first == id) {
                out.to(sid, msg::TargetLost{s.target->second});
                s.target.reset();
            }
        // What it leaves: a corpse with a few coins and maybe an apple.
        Item corpse = make(content.item.corpse);
        corpse.contents->items.push_back(make(content.item.gold_coin, static_cast<std::uint8_t>(random.between(2, 12))));
        if (random.between(0, 1)) corpse.contents->items.push_back(make(content.item.apple, 1));
        auto& items = map[dead.pos].items;
        // A full tile gets no corpse. The decay is noted only together with a corpse, so the list
        // has no entry for one that was never laid.
        if (items.size() < kMaxTileItems) {
            items.push_back(std::move(corpse));
            to_viewers(dead.pos, msg::TileUpdated{dead.pos, wire_tile(dead.pos)}, out);
            decays.emplace_back(dead.pos, now + Millis(120000));
        }
        // It comes back after 30 seconds whether or not a corpse was left, which lasts 120
        // seconds.
        respawns.emplace_back(dead.spawn, now + Millis(30000));
        // The killer is looked up again and may be gone. Only one with a session earns anything,
        // so this is skipped for creatures.
        if (auto killer_it = creatures.find(killer); killer_it != creatures.end() && killer_it->second.session)
            if (Session* s = session(*killer_it->second.session)) gain_experience(*s, 40, out);
    }

    void player_died(Session& s, Outbox& out) {
        out.to(s.id, msg::PlayerDied{});
        PlayerData& p = data(s);
        // remove_player saves the creature's zero health and its place of death, so the reset to
        // full health and the start position has to come after it. In the other order the player
        // would come back with no health.
        remove_player(s, out);
        p.health = p.max_health;
        p.mana = p.max_mana;
        p.pos = marks.start;
        // The session stays in the map, so this can be called while tick is walking the sessions.
        // The client then gets answers only to Ping and Logout, until the character enters again
        // in a new session.
        s.dead = true;
        s.target.reset();
        s.containers.clear();
        s.shop_open = false;
    }

    void gain_experience(Session& s, std::uint64_t amount, Outbox& out) {
        PlayerData& p = data(s);
        p.experience += amount;
        out.to(s.id, msg::ExperienceUpdated{p.experience});
        auto& level = p.skills[0];
        const std::uint16_t before = level.level;
        while (p.experience >= experience_for(static_cast<std::uint16_t>(level.level + 1))) ++level.level;
        const auto base = experience_for(level.level), next = experience_for(static_cast<std::uint16_t>(level.level + 1));
        // Progress within the level in hundredths of a percent. From level 1 with 40 experience,
        // 40 more make 80, which passes 50 and gives level 2; (80 - 50) * 10000 / (200 - 50) =
        // 2000, or 20 percent.
        level.percent_bp = static_cast<std::uint16_t>((p.experience - base) * 10000 / std::max<std::uint64_t>(1, next - base));
        out.to(s.id, msg::SkillUpdated{msg::Skill::Level, level});
        if (level.level != before) {
            out.to(s.id, msg::TextMessage{fmt::format("You advanced from level {} to level {}.", before, level.level),
                                          msg::TextMessageType::ServerMessage});
            // Each level adds 10 to both limits, as new_player counts them. Present health and
            // mana are left as they are.
            p.max_health += 10u * (level.level - before);
            p.max_mana += 10u * (level.level - before);
            if (Creature* me = player(s)) {
                me->max_health = p.max_health;
                to_viewers(me->pos, msg::AgentLifeUpdated{AgentId{me->id}, me->health, me->max_health}, out);
            }
            out.to(s.id, msg::AgentManaUpdated{AgentId{s.agent}, p.mana, p.max_mana});
        }
    }

    void train(Session& s, Skill skill, std::uint16_t bp, Outbox& out) {
        auto& progress = data(s).skills[static_cast<int>(skill)];
        // bp is in hundredths of a percent. At 9800 a gain of 700 makes 10500, so the skill rises
        // by one and 500 are kept. At most one level is gained in a call, which is enough for
        // gains up to 10000.
        progress.percent_bp = static_cast<std::uint16_t>(progress.percent_bp + bp);
        if (progress.percent_bp >= 10000) {
            progress.percent_bp = static_cast<std::uint16_t>(progress.percent_bp - 10000);
            ++progress.level;
            // Indexed by the Skill value, so the order has to follow the enum.
            static const char* names[] = {"level", "axe fighting", "club fighting", "sword fighting",
                                          "distance fighting", "magic level", "shielding"};
            out.to(s.id, msg::TextMessage{fmt::format("You advanced in {}.", names[static_cast<int>(skill)]),
                                          msg::TextMessageType::ServerMessage});
        }
        out.to(s.id, msg::SkillUpdated{static_cast<msg::Skill>(skill), progress});
    }

    void set_target(Session& s, const msg::SetTarget& m, Outbox& out) {
        if (!m.agent_id) {
            s.target.reset();
            return;
        }
        auto it = creatures.find(m.agent_id->value);
        Creature* me = player(s);
        // Choosing something unknown or out of view is answered with TargetLost for this request,
        // and the earlier target stays as it was.
        if (it == creatures.end() || !me || !sees(me->pos, it->second.pos)) {
            out.to(s.id, msg::TargetLost{m.seq});
            return;
        }
        if (it->second.kind != AgentKind::Creature) {
            out.to(s.id, msg::TargetLost{m.seq});
            return deny(s.id, "You may not attack this person.", out);
        }
        s.target = {it->first, m.seq};
    }

    void player_attacks(Session& s, Outbox& out) {
        if (!s.target || s.dead) return;
        Creature* me = player(s);
        auto it = creatures.find(s.target->first);
        if (!me) return;
        // A target out of view is lost. One that is in view but not next to the player is kept,
        // and the player strikes once it comes near.
        if (it == creatures.end() || !sees(me->pos, it->second.pos)) {
            out.to(s.id, msg::TargetLost{s.target->second});
            s.target.reset();
            return;
        }
        Creature& target = it->second;
        if (now < s.next_attack || target.pos.z != me->pos.z || distance(me->pos, target.pos) > 1) return;
        s.next_attack = now + Millis(1500);
        const Direction facing = facing_of(int(target.pos.x) - int(me->pos.x), int(target.pos.y) - int(me->pos.y));
        // On the same tile there is no direction to turn to, and facing_of would give north.
        if (facing != me->facing && !(target.pos == me->pos)) {
            me->facing = facing;
            to_viewers(me->pos, msg::AgentChangedDirection{AgentId{me->id}, facing}, out);
        }
        enter_battle(s, out);
        // Training comes before the level is read, so a level gained with this blow already counts
        // for it. Sword 20 gives a hit of 4 to 18.
        train(s, Skill::Sword, 700, out);
        const auto sword = data(s).skills[static_cast<int>(Skill::Sword)].level;
        damage(target, static_cast<std::uint32_t>(random.between(4, 8 + sword / 2)), me->id, out);
    }

    // ---------------------------------------------------------------- spells

    void cast(Session& s, const msg::CastSpell& m, Outbox& out) {
        // First come the tests, then the cost, then the effect. Nothing is spent until the target
        // is known to be valid.
        auto spell = std::find_if(spells.begin(), spells.end(), [&](const Spell& sp) { return sp.info.id == m.spell_id; });
        if (spell == spells.end()) return deny(s.id, "You do not know this spell.", out);
        Creature* me = player(s);
        if (!me) return;
        PlayerData& p = data(s);
        if (p.skills[0].level < spell->info.level)
            return deny(s.id, fmt::format("You need to be level {} to cast this spell.", spell->info.level), out);
        const auto group = static_cast<std::size_t>(spell->info.group);
        // Both waits have to be over: the spell's own and the one shared by its group. Fire Bolt
        // therefore holds back Poison Cloud for two seconds.
        if (now < s.spell_ready[spell->info.id.value] || now < s.group_ready[group])
            return deny(s.id, "You are exhausted.", out);
        if (p.mana < spell->mana) return deny(s.id, "You do not have enough mana.", out);

        Creature* target = nullptr;
        if (spell->info.aimable) {
            std::optional<std::uint16_t> aim;
            // An agent named in the message comes first, then the creature on top of a named tile,
            // and otherwise the session's current attack target. Whichever it is has to be a
            // creature on the same floor within six tiles.
            if (m.target.kind == msg::SpellTarget::Kind::Agent) aim = m.target.agent.value;
            else if (m.target.kind == msg::SpellTarget::Kind::Position) {
                auto tile = map.find(m.target.position);
                if (tile != map.end() && !tile->second.creatures.empty()) aim = tile->second.creatures.back();
            } else if (s.target) {
                aim = s.target->first;
            }
            if (aim)
                if (auto it = creatures.find(*aim); it != creatures.end()) target = &it->second;
            if (!target || target->kind != AgentKind::Creature) return deny(s.id, "You need a target.", out);
            if (target->pos.z != me->pos.z || distance(me->pos, target->pos) > 6)
                return deny(s.id, "Your target is too far away.", out);
        }

        p.mana -= spell->mana;
        s.spell_ready[spell->info.id.value] = now + Millis(spell->cooldown_ms);
        s.group_ready[group] = now + Millis(spell->group_cooldown_ms);
        out.to(s.id, msg::SpellCast{spell->info.id, spell->cooldown_ms, spell->group_cooldown_ms});
        out.to(s.id, msg::AgentManaUpdated{AgentId{me->id}, p.mana, p.max_mana});
        train(s, Skill::Magic, 1500, out);

        // Spells with target use it without a test, relying on info.aimable being set for them in
        // build. A new spell that needs a target has to set it as well.
        switch (spell->info.id.value) {
            case 1:  // Mend
                to_viewers(me->pos, msg::ShowEffect{msg::EffectId{content.effect.sparkle}, me->pos, {{0, 0}}}, out);
                heal(*me, static_cast<std::uint32_t>(random.between(30, 50)), out);
                p.health = me->health;
                break;
            case 2: {  // Fire Bolt
                to_viewers(me->pos, msg::LaunchMissile{me->pos, target->pos, msg::MissileId{content.missile.fire_bolt}}, out);
                enter_battle(s, out);
                damage(*target, static_cast<std::uint32_t>(random.between(12, 24)), me->id, out);
                break;
            }
            case 3: {  // Poison Cloud: the player's tile and the eight around it
                std::vector<msg::TileOffset> area;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) area.push_back({std::int8_t(dx), std::int8_t(dy)});
                to_viewers(me->pos, msg::ShowEffect{msg::EffectId{content.effect.poison_cloud}, me->pos, area}, out);
                // The ids are gathered first, because damage can remove creatures from the tile
                // lists that are being walked. Each one is then looked up again before it is hit.
                std::vector<std::uint16_t> hit;
                for (const auto& o : area) {
                    auto tile = map.find(moved(me->pos, o.dx, o.dy));
                    if (tile == map.end()) continue;
                    for (auto id : tile->second.creatures)
                        if (creatures.at(id).kind == AgentKind::Creature) hit.push_back(id);
                }
                if (!hit.empty()) enter_battle(s, out);
                for (auto id : hit)
                    if (auto it = creatures.find(id); it != creatures.end())
                        damage(it->second, static_cast<std::uint32_t>(random.between(8, 16)), me->id, out);
                break;
            }
            case 4:  // Haste
                to_viewers(me->pos, msg::ShowEffect{msg::EffectId{content.effect.sparkle}, me->pos, {{0, 0}}}, out);
                me->speed = 320;
                // tick sets the speed back to 200 and clears the status once this time is reached.
                s.haste_until = now + Millis(10000);
                to_viewers(me->pos, msg::AgentSpeedUpdated{AgentId{me->id}, me->speed}, out);
                set_status(s, s.status | kStatusHaste, out);
                break;
            default: break;
        }
    }

    // ---------------------------------------------------------------- chat and the merchant

    void merchant_says(const std::string& text, Outbox& out) {
        auto it = creatures.find(merchant_id);
        if (it == creatures.end()) return;
        // Shown to those who see the merchant, not to the one addressed, so a player out of view
        // of the merchant does not hear it.
        to_viewers(it->second.pos, msg::ChatMessage{it->second.name, msg::ChatMessageType::Local, 0, it->second.pos, text},
                   out);
    }

    void say(Session& s, const msg::Say& m, Outbox& out) {
        Creature* me = player(s);
        if (!me || m.message.empty()) return;
        using Kind = msg::ChannelKey::Kind;
        switch (m.target.kind) {
            case Kind::Local: {
                // The words are shown before their effect, so spoken spell words are seen by those
                // around even when the cast is refused. A message that is a spell goes no further
                // and is not heard by the merchant.
                to_viewers(me->pos, msg::ChatMessage{me->name, msg::ChatMessageType::Local, 0, me->pos, m.message}, out);
                for (const auto& spell : spells)
                    if (lower(m.message) == spell.info.words) return cast(s, msg::CastSpell{spell.info.id, {}, {}}, out);
                if (distance(me->pos, marks.merchant) <= 3 && me->pos.z == marks.merchant.z) talk_to_merchant(s, *me, m.message, out);
                break;
            }
            case Kind::Channel: {
                if (!s.channels.contains(m.target.channel_id)) return deny(s.id, "You are not in this channel.", out);
                // Goes to every session in the channel, and so back to the sender, who has to be a
                // member.
                for (auto& [id, other] : sessions)
                    if (other.channels.contains(m.target.channel_id))
                        out.to(id, msg::ChatMessage{me->name, msg::ChatMessageType::Channel, m.target.channel_id,
                                                    std::nullopt, m.message});
                break;
            }
            case Kind::Player: {
                // The merchant has no session, so a private message to him is answered here before
                // players are searched by name.
                if (lower(m.target.name) == lower(marks.merchant_name)) {
                    out.to(s.id, msg::ChatMessage{marks.merchant_name, msg::ChatMessageType::Private, 0, std::nullopt,
                                                  "Come to my stall by the road and say hi, then we can trade."});
                    break;
                }
                auto other = session_of_name(m.target.name);
                if (!other) return deny(s.id, "A player with this name is not online.", out);
                out.to(*other, msg::ChatMessage{me->name, msg::ChatMessageType::Private, 0, std::nullopt, m.message});
                break;
            }
        }
    }

    void talk_to_merchant(Session& s, const Creature& me, const std::string& text, Outbox& out) {
        // The first match decides: a greeting that also asks to trade gets only the greeting. Only
        // the words for trade open the shop.
        if (has_word(text, "hi") || has_word(text, "hello")) {
            merchant_says(fmt::format("Hello, {}! Say trade to see my wares.", me.name), out);
        } else if (has_word(text, "trade") || has_word(text, "offer")) {
            merchant_says("Take a look.", out);
            // Set before the first sending. While it is set, publish sends the shop again after
            // each item operation, so money and goods stay current.
            s.shop_open = true;
            send_shop(s, out);
        } else if (has_word(text, "bye")) {
            merchant_says(fmt::format("Good bye, {}.", me.name), out);
            if (s.shop_open) {
                s.shop_open = false;
                out.to(s.id, msg::ShopClosed{});
            }
        }
    }

    // Every item the player carries, with the list it lies in.
    void each_carried(PlayerData& p, const std::function<void(std::vector<Item>*, std::optional<Item>*, Item&)>& f) {
        std::function<void(std::vector<Item>&)> walk_list = [&](std::vector<Item>& list) {
            for (std::size_t i = 0; i < list.size(); ++i) {
                // The callback sees a container before its contents, and must not change the
                // length of the list it is in, because the index is used again on the next line.
                f(&list, nullptr, list[i]);
                if (list[i].contents) walk_list(list[i].contents->items);
            }
        };
        for (auto& slot : p.inventory) {
            if (!slot) continue;
            f(nullptr, &slot, *slot);
            // The slot is tested again because the callback gets a pointer to it and may have
            // emptied it.
            if (slot && slot->contents) walk_list(slot->contents->items);
        }
    }

    std::uint64_t money(PlayerData& p) {
        std::uint64_t total = 0;
        each_carried(p, [&](auto*, auto*, Item& i) {
            if (i.id == content.item.gold_coin) total += i.subtype;
        });
        return total;
    }

    void send_shop(Session& s, Outbox& out) {
        PlayerData& p = data(s);
        msg::Shop shop;
        shop.npc_name = marks.merchant_name;
        shop.money = money(p);
        std::map<std::pair<std::uint16_t, std::uint8_t>, std::uint32_t> held;
        each_carried(p, [&](auto*, auto*, Item& i) {
            // Stacks are counted together under subtype 0, as the offers list them, and other
            // things by fluid or charges. Two stacks of 3 and 4 apples become one entry of 7.
            const std::uint8_t sub = kind(i.id).cumulative ? 0 : i.subtype;
            held[{i.id, sub}] += kind(i.id).cumulative ? i.subtype : 1;
        });
        for (const auto& o : offers) {
            shop.offers.push_back({msg::ItemId{o.item}, o.subtype, unit_weight(o.item), o.buy, o.sell});
            // Only things the merchant has an offer for are listed as goods. The count is cut to
            // 65535 to fit its field.
            if (auto it = held.find({o.item, o.subtype}); it != held.end())
                shop.goods.push_back({msg::ItemId{o.item}, o.subtype, static_cast<std::uint16_t>(std::min(it->second, 0xFFFFu))});
        }
        out.to(s.id, std::move(shop));
    }

    // Takes `amount` pieces of (id, subtype) from what the player carries.
    void remove_carried(PlayerData& p, std::uint16_t id, std::uint8_t subtype, std::uint32_t amount, Changes& ch) {
        const bool cumulative = kind(id).cumulative;
        std::function<void(std::vector<Item>&)> from_list = [&](std::vector<Item>& list) {
            // Goes from the back so that an erase does not shift the entries still to come. The
            // amount is shared by all levels of the recursion, which stops everywhere once it is
            // zero.
            for (std::size_t i = list.size(); i-- > 0 && amount > 0;) {
                Item& item = list[i];
                if (item.contents) from_list(item.contents->items);
                if (amount == 0 || item.id != id || (!cumulative && item.subtype != subtype)) continue;
                ch.containers.insert(nullptr);
                if (cumulative && item.subtype > amount) {
                    // Of a stack larger than needed only a part is taken. A smaller one goes
                    // entirely, and the search continues: 30 out of stacks of 20 and 50, met in
                    // this order, leave 40.
                    item.subtype = static_cast<std::uint8_t>(item.subtype - amount);
                    amount = 0;
                } else {
                    amount -= cumulative ? item.subtype : 1;
                    list.erase(list.begin() + static_cast<long>(i));
                }
            }
        };
        for (auto& slot : p.inventory)
            if (slot && slot->contents) from_list(slot->contents->items);
    }

    // Adds pieces to the player's backpack; false when it has no room.
    bool add_to_backpack(PlayerData& p, std::uint16_t id, std::uint8_t subtype, std::uint32_t amount, bool dry_run) {
        auto& bag = p.inventory[kSlotBackpack];
        if (!bag || !bag->contents) return false;
        auto& items = bag->contents->items;
        // The number of items is held to the capacity first, so the unsigned result cannot wrap.
        std::size_t free = bag->contents->capacity - std::min<std::size_t>(items.size(), bag->contents->capacity);
        if (!kind(id).cumulative) {
            // Things that do not stack need a place each.
            if (amount > free) return false;
            if (!dry_run)
                for (std::uint32_t i = 0; i < amount; ++i) items.insert(items.begin(), make(id, subtype));
            return true;
        }
        // Counts the gaps in existing stacks plus 100 for each free place. A stack of 80 and two
        // free places take 20 + 200 = 220 pieces. Only the backpack itself is counted, not bags
        // inside it. A dry run ends after this test and changes nothing.
        std::uint32_t room = 0;
        for (const auto& i : items)
            if (i.id == id) room += kMaxStack - i.subtype;
        room += static_cast<std::uint32_t>(free) * kMaxStack;
        if (amount > room) return false;
        if (dry_run) return true;
        // Fills existing stacks before using free places. The room was tested as a whole above, so
        // the new stacks made below cannot go beyond the capacity.
        for (auto& i : items)
            if (i.id == id && amount > 0) {
                const auto add = std::min<std::uint32_t>(amount, kMaxStack - i.subtype);
                i.subtype = static_cast<std::uint8_t>(i.subtype + add);
                amount -= add;
            }
        while (amount > 0) {
            const auto n = std::min<std::uint32_t>(amount, kMaxStack);
            items.insert(items.begin(), make(id, static_cast<std::uint8_t>(n)));
            amount -= n;
        }
        return true;
    }

    const Offer* offer(std::uint16_t id, std::uint8_t subtype) const {
        // Both parts have to match exactly, so a rune is traded only with the number of charges in
        // the offer.
        for (const auto& o : offers)
            if (o.item == id && o.subtype == subtype) return &o;
        return nullptr;
    }

    // After a trade: every carried container and slot may have changed.
    void publish_trade(Session& s, Outbox& out) {
        Changes ch;
        // The windows are marked without finding out which of them changed. This costs a few
        // messages but cannot miss one.
        for (auto& [cid, open] : s.containers) ch.containers.insert(open.data.get());
        publish(ch, out);
    }

    void buy(Session& s, const msg::ShopBuy& m, Outbox& out) {
        if (!s.shop_open) return deny(s.id, "You are not trading with anyone.", out);
        const Offer* o = offer(m.item_id.value, m.subtype);
        if (!o || o->buy == 0 || m.amount == 0) return deny(s.id, "This is not for sale.", out);
        PlayerData& p = data(s);
        // Multiplied in 64 bits, so a large amount from the client cannot wrap to a low price.
        const std::uint64_t price = std::uint64_t(o->buy) * m.amount;
        if (std::uint64_t(unit_weight(o->item)) * m.amount > free_capacity(p))
            return deny(s.id, "You cannot carry this much.", out);
        // A dry run before any money is taken, so the payment is not lost on goods that do not
        // fit. The goods are added after the coins are gone, which can only make more room.
        if (!add_to_backpack(p, o->item, o->subtype, m.amount, true)) return deny(s.id, "You do not have enough room.", out);
        if (money(p) < price) return deny(s.id, "You do not have enough money.", out);
        Changes ch;
        remove_carried(p, content.item.gold_coin, 0, static_cast<std::uint32_t>(price), ch);
        add_to_backpack(p, o->item, o->subtype, m.amount, false);
        out.to(s.id, msg::TextMessage{fmt::format("Bought {}x {} for {} gold.", m.amount, kind(o->item).name, price),
                                      msg::TextMessageType::ServerMessage});
        publish_trade(s, out);
    }

    void sell(Session& s, const msg::ShopSell& m, Outbox& out) {
        if (!s.shop_open) return deny(s.id, "You are not trading with anyone.", out);
        const Offer* o = offer(m.item_id.value, m.subtype);
        if (!o || o->sell == 0 || m.amount == 0) return deny(s.id, "I do not buy this.", out);
        PlayerData& p = data(s);
        std::uint32_t held = 0;
        each_carried(p, [&](auto*, auto*, Item& i) {
            // The same match as in remove_carried: the subtype counts only for things that do not
            // stack. Things with contents are not counted.
            if (i.id == o->item && (kind(i.id).cumulative || i.subtype == o->subtype) && !i.contents)
                held += kind(i.id).cumulative ? i.subtype : 1;
        });
        if (held < m.amount) return deny(s.id, "You do not have this many.", out);
        Changes ch;
        // The goods go first, so the place they leave free can take the coins.
        remove_carried(p, o->item, o->subtype, m.amount, ch);
        const std::uint32_t pay = o->sell * m.amount;
        // add_to_backpack either adds all the coins or none, so falling back to the ground cannot
        // pay twice.
        if (!add_to_backpack(p, content.item.gold_coin, 0, pay, false)) {
            // No room for the coins: they go to the ground under the player.
            if (Creature* me = player(s)) {
                auto& items = map[me->pos].items;
                if (items.size() < kMaxTileItems) items.push_back(make(content.item.gold_coin, static_cast<std::uint8_t>(std::min<std::uint32_t>(pay, kMaxStack))));
                ch.tiles.insert(me->pos);
            }
        }
        out.to(s.id, msg::TextMessage{fmt::format("Sold {}x {} for {} gold.", m.amount, kind(o->item).name, pay),
                                      msg::TextMessageType::ServerMessage});
        for (auto& [cid, open] : s.containers) ch.containers.insert(open.data.get());
        publish(ch, out);
    }

    // ---------------------------------------------------------------- the clock

    void tick(Millis elapsed, Outbox& out) {
        // The clock moves first, so everything below compares with the new time. The order is
        // players' attacks, then creatures, regeneration, the merchant's call, respawns and decay.
        now += elapsed;
        for (auto& [id, s] : sessions) {
            if (s.dead) continue;
            player_attacks(s, out);
            Creature* me = player(s);
            if (!me) continue;
            // Zero means not hasted, which is why the count is tested before the time.
            if (s.haste_until.count() && now >= s.haste_until) {
                s.haste_until = Millis(0);
                me->speed = 200;
                to_viewers(me->pos, msg::AgentSpeedUpdated{AgentId{me->id}, me->speed}, out);
                set_status(s, s.status & ~kStatusHaste, out);
            }
            if ((s.status & kStatusBattle) && now >= s.battle_until) set_status(s, s.status & ~kStatusBattle, out);
        }
        creatures_act(out);
        if (now >= next_regen) {
            // Counted from now and not from the last due time, so one long tick gives one round of
            // regeneration and does not catch up on the missed ones.
            next_regen = now + Millis(3000);
            for (auto& [id, s] : sessions) {
                if (s.dead) continue;
                PlayerData& p = data(s);
                Creature* me = player(s);
                if (!me) continue;
                if (me->health < me->max_health) {
                    me->health = std::min(me->max_health, me->health + 2);
                    p.health = me->health;
                    to_viewers(me->pos, msg::AgentLifeUpdated{AgentId{me->id}, me->health, me->max_health}, out);
                }
                if (p.mana < p.max_mana) restore_mana(s, 4, out);
            }
        }
        if (now >= next_advert) {
            next_advert = now + Millis(30000);
            if (now.count() > 0) merchant_says("Apples, flasks, runes and swords! Say hi to trade.", out);
        }
        for (auto it = respawns.begin(); it != respawns.end();) {
            if (now < it->second) {
                ++it;
                continue;
            }
            const Position p = free_near(it->first);
            // The entry is erased before the goblin is made, and it already points to the next
            // one, so the loop must not advance it again.
            it = respawns.erase(it);
            Creature& g = creatures[spawn_goblin(p)];
            each_viewer(g.pos, [&](Session& s) {
                // Players who stand still get no refresh_known, so each viewer is told here and
                // the set updated with it. Without this their first sight of the goblin would be
                // its first step.
                s.known.insert(g.id);
                out.to(s.id, spawn_message(g));
                out.to(s.id, msg::ShowEffect{msg::EffectId{content.effect.sparkle}, g.pos, {{0, 0}}});
            });
        }
        for (auto it = decays.begin(); it != decays.end();) {
            if (now < it->second) {
                ++it;
                continue;
            }
            // Called before the entry is erased, because the position passed in is a reference
            // into it.
            decay_corpse(it->first, out);
            it = decays.erase(it);
        }
    }

    void decay_corpse(const Position& p, Outbox& out) {
        auto& items = map[p].items;
        // Searches from the top of the stack. If no corpse lies there any more, as after it was
        // moved, nothing happens.
        for (std::size_t i = items.size(); i-- > 0;) {
            if (items[i].id != content.item.corpse) continue;
            // Keeps the contents alive and comparable after the item is erased. Windows on the
            // corpse and on bags inside it, found through their parents, are closed for every
            // session.
            auto contents = items[i].contents;
            items.erase(items.begin() + static_cast<long>(i));
            for (auto& [id, s] : sessions)
                for (auto c = s.containers.begin(); c != s.containers.end();) {
                    const bool inside = c->second.data == contents ||
                                        std::any_of(c->second.parents.begin(), c->second.parents.end(),
                                                    [&](const auto& parent) { return parent == contents; });
                    if (inside) {
                        out.to(id, msg::ContainerClosed{msg::ContainerId{c->first}});
                        c = s.containers.erase(c);
                    } else {
                        ++c;
                    }
                }
            to_viewers(p, msg::TileUpdated{p, wire_tile(p)}, out);
            return;
        }
    }

    // The player creatures next to `c`, or within `range`.
    Creature* nearest_player(const Creature& c, int range) {
        Creature* best = nullptr;
        // With equal distances the session with the lower id wins, since only a strictly smaller
        // distance replaces the best one.
        for (auto& [id, s] : sessions) {
            if (s.dead) continue;
            Creature* p = player(s);
            if (!p || p->pos.z != c.pos.z || distance(p->pos, c.pos) > range) continue;
            if (!best || distance(p->pos, c.pos) < distance(best->pos, c.pos)) best = p;
        }
        return best;
    }

    void creatures_act(Outbox& out) {
        // A list of ids taken beforehand, because a kill erases from creatures, which would break
        // a loop over the map itself. Each id is looked up again when its turn comes.
        std::vector<std::uint16_t> ids;
        for (const auto& [id, c] : creatures)
            if (c.kind == AgentKind::Creature) ids.push_back(id);
        for (auto id : ids) {
            auto it = creatures.find(id);
            if (it == creatures.end()) continue;
            Creature& c = it->second;
            // Next to a player it attacks or waits for its next blow. The continue below holds in
            // both cases, so it does not walk off between attacks.
            if (Creature* victim = nearest_player(c, 1)) {
                if (now >= c.next_attack) {
                    c.next_attack = now + Millis(2000);
                    const Direction facing = facing_of(int(victim->pos.x) - int(c.pos.x), int(victim->pos.y) - int(c.pos.y));
                    if (facing != c.facing) {
                        c.facing = facing;
                        to_viewers(c.pos, msg::AgentChangedDirection{AgentId{c.id}, facing}, out);
                    }
                    if (now >= c.next_growl) {
                        c.next_growl = now + Millis(12000);
                        to_viewers(c.pos, msg::FloatingText{"Grrr!", c.pos, msg::FloatingTextType::CreatureSay, std::nullopt}, out);
                    }
                    const std::uint32_t hit = static_cast<std::uint32_t>(random.between(0, 6));
                    // A roll of zero, one in seven, is a miss: an effect is shown and no damage is
                    // done, so the player does not enter battle from it.
                    if (hit == 0) {
                        to_viewers(victim->pos, msg::ShowEffect{msg::EffectId{content.effect.poison_cloud}, victim->pos, {{0, 0}}}, out);
                    } else {
                        damage(*victim, hit, c.id, out);
                    }
                }
                continue;
            }
            // Without wander neither roaming nor chasing takes place, but a player who comes next
            // to a goblin is still attacked.
            if (!options.wander || now < c.next_move) continue;
            c.next_move = now + Millis(random.between(900, 2200));
            Position to = c.pos;
            if (Creature* prey = nearest_player(c, 4)) {
                const int dx = (prey->pos.x > c.pos.x) - (prey->pos.x < c.pos.x);
                const int dy = (prey->pos.y > c.pos.y) - (prey->pos.y < c.pos.y);
                to = moved(c.pos, dx, dy);
                // When the direct way is blocked, it tries along x and then along y. If one of the
                // two is zero this gives its own tile, which is not passable because it stands
                // there, and so the next choice is tried.
                if (!passable(to)) to = moved(c.pos, dx, 0);
                if (!passable(to)) to = moved(c.pos, 0, dy);
            } else {
                auto [dx, dy] = offset(static_cast<WalkDirection>(random.between(0, 3)));
                to = moved(c.pos, dx, dy);
                // Roaming stays within three tiles of the spawn. A chase is not held to this, so a
                // goblin can be led away, and afterwards it roams only with steps that end within
                // the three tiles.
                if (distance(to, c.spawn) > 3) to = c.pos;
            }
            // Tiles with a ladder or trapdoor are avoided, so goblins stay on their floor.
            if (!(to == c.pos) && passable(to) && !floor_change(to)) move_creature(c, to, true, out);
        }
    }

    // ---------------------------------------------------------------- dispatch

    void handle(Session& s, const msg::ClientMessage& message, Outbox& out) {
        // A dead player has no creature, so nothing that needs one may be reached. Logout here
        // only asks for the connection to be closed and leaves the session in the map until leave
        // is called.
        if (s.dead) {
            if (std::holds_alternative<msg::Logout>(message)) {
                out.closing.push_back(s.id);
            }
            if (std::holds_alternative<msg::Ping>(message)) out.to(s.id, msg::Pong{});
            return;
        }
        // The type of message selects the branch when this is compiled. A type without a branch is
        // accepted and does nothing.
        std::visit(
            [&](const auto& m) {
                using T = std::decay_t<decltype(m)>;
                if constexpr (std::is_same_v<T, msg::Ping>) {
                    out.to(s.id, msg::Pong{});
                } else if constexpr (std::is_same_v<T, msg::Login>) {
                    // Already in the game: a second login is ignored.
                } else if constexpr (std::is_same_v<T, msg::MovePlayer>) {
                    walk(s, m.direction, out);
                } else if constexpr (std::is_same_v<T, msg::GetPlayerPosition>) {
                    if (Creature* me = player(s)) out.to(s.id, msg::PlayerPosition{me->pos});
                } else if constexpr (std::is_same_v<T, msg::MoveItem>) {
                    move_item(s, m, out);
                } else if constexpr (std::is_same_v<T, msg::UseItem>) {
                    use_item(s, m, out);
                } else if constexpr (std::is_same_v<T, msg::CloseContainer>) {
                    s.containers.erase(m.container_id.value);
                    // Answered even when no such window was open, so the client's close always
                    // takes effect on its side.
                    out.to(s.id, msg::ContainerClosed{m.container_id});
                } else if constexpr (std::is_same_v<T, msg::OpenParentContainer>) {
                    auto it = s.containers.find(m.container_id.value);
                    if (it == s.containers.end() || it->second.parents.empty()) return deny(s.id, "Sorry, not possible.", out);
                    // A copy, because open_container overwrites the entry under the same id. The
                    // last parent becomes the content, and the chain gets one shorter.
                    OpenContainer parent = it->second;
                    parent.data = parent.parents.back();
                    parent.parents.pop_back();
                    open_container(s, m.container_id.value, std::move(parent), out);
                } else if constexpr (std::is_same_v<T, msg::ChangeDirection>) {
                    if (Creature* me = player(s)) {
                        me->facing = m.direction;
                        // The others in view are told. The player who turned is not, having asked
                        // for it.
                        each_viewer(me->pos, [&](Session& other) {
                            if (other.id != s.id) out.to(other.id, msg::AgentChangedDirection{AgentId{me->id}, m.direction});
                        });
                    }
                } else if constexpr (std::is_same_v<T, msg::Logout>) {
                    remove_player(s, out);
                    out.closing.push_back(s.id);
                    // Ends s, so nothing may use the session after this line.
                    sessions.erase(s.id);
                } else if constexpr (std::is_same_v<T, msg::UseItemWith>) {
                    use_item_with(s, m, out);
                } else if constexpr (std::is_same_v<T, msg::Look>) {
                    look(s, m, out);
                } else if constexpr (std::is_same_v<T, msg::Say>) {
                    say(s, m, out);
                } else if constexpr (std::is_same_v<T, msg::RequestChannels>) {
                    out.to(s.id, msg::ChannelList{channels});
                } else if constexpr (std::is_same_v<T, msg::OpenChannel>) {
                    if (std::none_of(channels.begin(), channels.end(), [&](const auto& c) { return c.id == m.channel; }))
                        return deny(s.id, "This channel does not exist.", out);
                    s.channels.insert(m.channel);
                } else if constexpr (std::is_same_v<T, msg::CloseChannel>) {
                    s.channels.erase(m.channel);
                } else if constexpr (std::is_same_v<T, msg::OpenPmChat>) {
                    if (lower(m.name) == lower(marks.merchant_name)) return out.to(s.id, msg::PrivateChatOpened{marks.merchant_name});
                    auto other = session_of_name(m.name);
                    if (!other) return deny(s.id, "A player with this name is not online.", out);
                    // The name is sent as it is stored, not as the client typed it, since the
                    // search ignores case.
                    out.to(s.id, msg::PrivateChatOpened{data(*session(*other)).character.name});
                } else if constexpr (std::is_same_v<T, msg::SetTarget>) {
                    set_target(s, m, out);
                } else if constexpr (std::is_same_v<T, msg::CastSpell>) {
                    cast(s, m, out);
                } else if constexpr (std::is_same_v<T, msg::ShopBuy>) {
                    buy(s, m, out);
                } else if constexpr (std::is_same_v<T, msg::ShopSell>) {
                    sell(s, m, out);
                } else if constexpr (std::is_same_v<T, msg::CloseShop>) {
                    if (s.shop_open) {
                        s.shop_open = false;
                        out.to(s.id, msg::ShopClosed{});
                    }
                }
            },
            message);
    }
};

World::World(Content content, WorldOptions options) : state_(std::make_unique<State>(std::move(content), options)) {
    state_->build();
}

// Defined here, where State is complete, because destroying a unique_ptr needs the full type.
World::~World() = default;

const Landmarks& World::landmarks() const { return state_->marks; }

void World::enter(SessionId session, const Character& character, Outbox& out) { state_->enter(session, character, out); }

// True for a dead player as well, since the session stays in the map.
bool World::in_game(SessionId session) const { return state_->sessions.contains(session); }

void World::handle(SessionId session, const msg::ClientMessage& message, Outbox& out) {
    // Messages for a session that is not in the world are dropped without an answer.
    if (auto* s = state_->session(session)) state_->handle(*s, message, out);
}

void World::leave(SessionId session, Outbox& out) { state_->leave(session, out); }

void World::tick(Millis elapsed, Outbox& out) { state_->tick(elapsed, out); }

std::optional<Position> World::player_position(SessionId session) const {
    auto it = state_->sessions.find(session);
    if (it == state_->sessions.end()) return std::nullopt;
    auto c = state_->creatures.find(it->second.agent);
    // A dead player has a session but no creature, and so no position.
    if (c == state_->creatures.end()) return std::nullopt;
    return c->second.pos;
}

std::map<std::uint16_t, Position> World::creatures() const {
    std::map<std::uint16_t, Position> out;
    for (const auto& [id, c] : state_->creatures)
        if (c.kind == AgentKind::Creature) out[id] = c.pos;
    return out;
}

}  // namespace local_world
