#pragma once
// What the local world builds with, read from the asset pack's catalogues
// at start: the item kinds with the flags the rules need, and the ids of the
// named things the map, the creatures and the spells use. Nothing here is a
// fixed id; whatever the pack's generator numbers a thing, it is found by its
// name.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace local_world {

struct ItemKind {
    std::uint16_t id = 0;
    std::string name;
    bool is_ground = false;
    bool can_walk = true;
    bool can_move = true;
    bool can_take = false;
    bool cumulative = false;
    bool is_container = false;
    bool usable = false;
    bool liquid_container = false;
    bool liquid_pool = false;
    bool block_sight = false;
    bool rune = false;
    std::optional<std::uint16_t> ground_speed;
    // The equipment slot's wire code.
    std::optional<std::uint8_t> slot;
};

struct Content {
    std::map<std::uint16_t, ItemKind> items;

    // Items by name.
    struct {
        std::uint16_t grass, stone_floor, sand, water, roof, stone_wall, stone_pillar, table, gold_coin, flask, pool,
            backpack, rune, chest, corpse, apple, sword, ladder, trapdoor;
    } item;
    // Outfits, effects and missiles by name.
    struct {
        std::uint16_t citizen, knight, merchant, goblin;
    } outfit;
    struct {
        std::uint16_t sparkle, poison_cloud, blood_hit;
    } effect;
    struct {
        std::uint16_t arrow, fire_bolt;
    } missile;

    const ItemKind& kind(std::uint16_t id) const;
};

// Reads configs/items.json and configs/sprite.json under `assets`. Throws
// std::runtime_error naming the file and what is wrong or missing.
Content load_content(const std::filesystem::path& assets);

}  // namespace local_world
