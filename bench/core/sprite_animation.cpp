// Per-frame cost of running many sprite animators and rewriting their
// instance records: the work the animation tick and the record writers do
// for every animated sprite on screen.
#include "src/core/animation/sprite_animator.hpp"
#include "src/core/instances/instance_manager.hpp"
#include "src/items/material/item_instance.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;

core::sprite::SharedSpriteGroup water_group() {
    auto g = std::make_shared<core::sprite::SpriteGroup>();
    g->layers = 1;
    g->sprite_ids = {1, 2, 3, 4};
    g->animation = core::sprite::UniformAnimation{4, core::sprite::Milliseconds{300}, core::sprite::LoopType::infinite()};
    return g;
}

void tick_and_write_records(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    auto group = water_group();
    std::vector<core::animation::SpriteAnimator> animators(count, core::animation::SpriteAnimator(group, 0, 0, 0));
    core::instances::InstanceManager<items::material::ItemInstance> table;
    std::vector<std::uint32_t> slots;
    for (std::size_t i = 0; i < count; ++i) slots.push_back(table.allocate());
    for (auto _ : state) {
        for (std::size_t i = 0; i < count; ++i)
            if (animators[i].tick(16ms))
                table.update(slots[i], [&](items::material::ItemInstance& r) { r.sprite = animators[i].sprites[0]; });
        table.clear_dirty();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(tick_and_write_records)->Arg(1000)->Arg(10000);

}  // namespace
