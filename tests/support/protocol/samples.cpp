/*
 * Builds two fixed message lists, one of ServerMessage and one of ClientMessage, from constants
 * alone, so nothing is shared between calls. The three server messages with the most to fill in
 * are set field by field first and then placed among those written inline. Item tiles come from
 * one helper that numbers their contents. The same agent ids, item ids and positions recur across
 * both lists.
 */
#include "tests/support/protocol/samples.hpp"

namespace support::protocol {

using namespace network::messages;

namespace {

// Fills the first n slots and leaves the rest as a default TileItems has them; n above kSlots is
// cut to kSlots instead of writing past the array. Ids count up from first_id and the second value
// is the slot index, so a swapped or lost slot shows: tile_of(3, 400) gives 400, 401, 402 with 0,
// 1, 2.
TileItems tile_of(size_t n, uint16_t first_id) {
    TileItems t;
    for (size_t i = 0; i < n && i < TileItems::kSlots; ++i) t.items[i] = ItemEntry{ItemId(first_id + i), uint8_t(i)};
    return t;
}

}  // namespace

std::vector<ServerMessage> server_samples() {
    DescribePlayer player;
    player.agent_id = AgentId{0x1001};
    player.position = {1000, 2000, 7};
    player.facing = Direction::South;
    // The first letter is not ASCII: in UTF-8 this name is 8 bytes but 7 characters, which exposes
    // code mixing up the two lengths.
    player.name = "Ælfrida";
    player.level = 42;
    player.health = {180, 200};
    player.mana = {50, 90};
    player.outfit = {OutfitId{128}, {10, 20, 30, 40}};
    player.speed = 220;
    player.capacity = 40000;
    player.inventory_head = ItemId{3001};
    player.inventory_backpack = ItemId{2854};
    player.inventory_right_hand = ItemId{3264};
    player.inventory_trinket = ItemId{5};

    DescribeMap map;
    map.center = {1000, 2000, 7};
    map.floor = 6;
    // Item counts cycle through 0, 1, 2, 3, so empty and filled tiles alternate in the map: tile 4
    // is empty, tile 5 holds 105, and tile 7 holds 107, 108 and 109.
    for (size_t i = 0; i < map.tiles->size(); ++i) (*map.tiles)[i] = tile_of(i % 4, uint16_t(100 + i));

    SpawnAgent spawn;
    spawn.agent_id = AgentId{0x2002};
    spawn.outfit = {OutfitId{35}, {1, 2, 3, 4}};
    spawn.position = {1001, 2001, 7};
    spawn.facing = Direction::West;
    spawn.name = "Cave Rat";
    spawn.health = 100;
    spawn.speed = 150;
    spawn.kind = AgentKind::Creature;
    spawn.stack = 1;

    // Braced values go to members by position, so reordering members of the same type in a message
    // changes a sample without a compile error. The list also covers empty tiles between filled
    // ones, negative offsets and messages left at their defaults.
    return {
        Pong{},
        LoginError{},
        player,
        map,
        TileUpdated{{1002, 2003, 7}, tile_of(3, 400)},
        PlayerWalkAck{{1001, 2000, 7}, {{7, {tile_of(1, 10), tile_of(0, 0), tile_of(2, 20)}}, {6, {tile_of(10, 30)}}}},
        PlayerPosition{{1000, 2000, 7}},
        TextMessage{"You see a torch.", TextMessageType::Look},
        OpenContainer{ContainerId{2}, 20, true, "Backpack", {{ItemId{3031}, 100}, {ItemId{2874}, 1}}},
        UpdateContainer{ContainerId{2}, {{ItemId{3031}, 57}}},
        ContainerClosed{ContainerId{2}},
        PlayerWalkDenied{},
        IventorySlotUpdated{InventorySlot::LeftHand, ItemId{3410}},
        PlayerCapacityUpdated{39500},
        AgentChangedDirection{AgentId{0x2002}, Direction::East},
        RemoveAgent{AgentId{0x2002}},
        MoveAgent{AgentId{0x2002}, WalkDirection::SouthWest, {1001, 2001, 7}, 2},
        spawn,
        TeleportAgent{AgentId{0x1001}, {900, 1900, 8}, 0},
        ChatMessage{"Mira", ChatMessageType::Channel, 4, Position{1000, 2001, 7}, "anyone selling runes?"},
        ChannelList{{{1, "Trade"}, {2, "Help"}, {7, "Guild"}}},
        PrivateChatOpened{"Mira"},
        FloatingText{"-12", {1001, 2001, 7}, FloatingTextType::HitPoints, Color{255, 0, 0}},
        TargetLost{17},
        DamagedBy{AgentId{0x2002}},
        ShowEffect{EffectId{13}, {1000, 2000, 7}, {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}}},
        AgentLifeUpdated{AgentId{0x1001}, 150, 200},
        AgentManaUpdated{AgentId{0x1001}, 40, 90},
        PlayerSkills{123456789, {{Skill::Level, {42, 5000}}, {Skill::Sword, {60, 1234}}, {Skill::Shielding, {55, 9999}}}},
        SkillUpdated{Skill::Magic, {12, 300}},
        ExperienceUpdated{123457000},
        LaunchMissile{{1000, 2000, 7}, {1004, 2003, 7}, MissileId{3}},
        SpellCast{SpellId{23}, 2000, 1000},
        SpellList{{SpellInfo{SpellId{1}, "Light Healing", "exura", 8, 1, false, SpellGroup::Healing},
                   SpellInfo{SpellId{23}, "Fireball", "exori flam", 15, 7, true, SpellGroup::Attack}}},
        AgentSpeedUpdated{AgentId{0x1001}, 240},
        PlayerStatus{0x00000005},
        PlayerDied{},
        Shop{"Gorn", 1500, {{ItemId{3003}, 0, 1800, 50, 10}, {ItemId{2874}, 7, 500, 8, 0}}, {{ItemId{3031}, 0, 120}}},
        ShopClosed{},
    };
}

std::vector<ClientMessage> client_samples() {
    // Includes the largest 16-bit number as a coordinate, an item id of 0, and values built
    // through the named functions of ChannelKey and SpellTarget.
    return {
        Ping{},
        Login{"session-token-for-tests"},
        MovePlayer{WalkDirection::NorthWest},
        GetPlayerPosition{},
        MoveItem{{1000, 2000, 7}, ItemId{3031}, 25, 1, {65535, 0, 15}},
        UseItem{{1000, 2000, 7}, ItemId{2874}, 2},
        CloseContainer{ContainerId{2}},
        OpenParentContainer{ContainerId{2}},
        ChangeDirection{Direction::South},
        Logout{},
        UseItemWith{{1000, 2000, 7}, ItemId{3147}, 0, {1001, 2000, 7}, ItemId{0}, 1, AgentId{0x2002}},
        Look{{1001, 2002, 7}},
        Say{"hello there", ChannelKey::player("Mira")},
        RequestChannels{},
        OpenChannel{7},
        CloseChannel{7},
        OpenPmChat{"Mira"},
        SetTarget{AgentId{0x2002}, 18},
        CastSpell{SpellId{23}, SpellTarget::at_position({1002, 2002, 7}), "strong"},
        ShopBuy{ItemId{3003}, 0, 5},
        ShopSell{ItemId{2874}, 7, 1},
        CloseShop{},
    };
}

}  // namespace support::protocol
