// Feeds arbitrary bytes to the sprite catalogue reader as the loading task
// hands it sprite.json. It gives tables or fails with CatalogueError (any
// other exception escapes and is reported). Every group it gives sits under
// its own id, has pattern counts of at least one and, when Counted, at least
// one pass; every outfit has both of its groups.
#include "src/core/assets/catalogue_json.hpp"
#include "src/core/sprite/catalogue.hpp"
#include "tests/fuzz/fuzz_support.hpp"

#include <cstdint>
#include <unordered_map>

namespace {

using namespace core::sprite;
using fuzz::check;

void check_group(const SharedSpriteGroup& g) {
    check(g != nullptr);
    check(g->pattern_x >= 1 && g->pattern_y >= 1 && g->pattern_z >= 1);
    if (g->animation) {
        const LoopType& loop = loop_type(*g->animation);
        check(loop.kind != LoopType::Kind::Counted || loop.loop_count >= 1);
        if (const auto* phases = std::get_if<PhasesAnimation>(&*g->animation))
            check(phase_count(g->animation) == phases->phases.size());
    }
}

void check_table(const std::unordered_map<std::uint16_t, SharedSpriteGroup>& table) {
    for (const auto& [id, group] : table) {
        check_group(group);
        check(group->id == id);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet_logs();
    try {
        const SpriteTables tables = parse_sprites(fuzz::text_of(data, size));
        check_table(tables.items);
        check_table(tables.effects);
        check_table(tables.missiles);
        for (const auto& [id, outfit] : tables.outfits) {
            check_group(outfit.still);
            check_group(outfit.moving);
        }
    } catch (const core::assets::CatalogueError& e) {
        check(*e.what() != '\0');
    }
    return 0;
}
