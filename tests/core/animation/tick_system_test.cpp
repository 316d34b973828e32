// The frame's animation step as the core plugin registers it: animators
// advance by the game clock while in game, and a system ordered after
// AnimationSet sees each new phase, marked changed, in the frame it is
// reached and in no other frame.
#include "engine/asset/plugin.hpp"
#include "engine/render/assets_plugin.hpp"
#include "src/core/assets/load_tasks.hpp"
#include "src/core/animation/tick.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/core/plugin.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using core::GameState;
using core::animation::AnimationSet;
using core::animation::SpriteAnimator;
using core::sprite::LoopType;
using core::sprite::Milliseconds;
using core::sprite::SpriteGroup;
using core::sprite::UniformAnimation;

// Three phases of 125 ms, one layer: sprite id = 100 + phase.
core::sprite::SharedSpriteGroup three_phases() {
    auto g = std::make_shared<SpriteGroup>();
    g->layers = 1;
    g->sprite_ids = {100, 101, 102};
    g->animation = UniformAnimation{3, Milliseconds{125}, LoopType::infinite()};
    return g;
}

// What the system after AnimationSet saw in one frame.
struct Seen {
    std::uint32_t phase;
    std::uint32_t sprite;
    bool animated_changed;
    bool still_changed;
    friend bool operator==(const Seen&, const Seen&) = default;
};

// The core plugin in `state`, with one animated and one still animator
// spawned and a recorder ordered after AnimationSet.
struct TickApp {
    explicit TickApp(GameState state) {
        app.init_state(state);
        // Registered before the plugin, so only its ordering puts it after the tick.
        app.add_systems(engine::Update,
                        [log = seen, this](engine::Query<engine::Entity, const SpriteAnimator&> all,
                                           engine::Query<engine::Entity, engine::Changed<SpriteAnimator>> changed) {
                            Seen s{};
                            for (auto [e, a] : all)
                                if (e == animated) s.phase = a.phase, s.sprite = a.sprites[0];
                            for (engine::Entity e : changed) {
                                if (e == animated) s.animated_changed = true;
                                if (e == still) s.still_changed = true;
                            }
                            log->push_back(s);
                        })
            .after<AnimationSet>();
        app.add_plugin(engine::asset::AssetPlugin{});
        app.add_plugin(engine::render::RenderAssetsPlugin{});
        app.add_plugin(core::CorePlugin{});
        // The catalogues the core starts loading are not part of this test.
        app.insert_resource(core::assets::CatalogueSource{"/nonexistent", [](const std::string&) {}});
        // Exact in binary: two frames make one 125 ms phase.
        app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{0.0625}});
        animated = app.world().spawn(SpriteAnimator(three_phases(), 0, 0, 0));
        auto not_animated = std::make_shared<SpriteGroup>(*three_phases());
        not_animated->animation.reset();
        still = app.world().spawn(SpriteAnimator(not_animated, 0, 0, 0));
        app.update();  // 62.5 ms; the spawn itself counts as a change, so record from the next frame
        seen->clear();
    }
    void run_frames(int n) {
        for (int i = 0; i < n; ++i) app.update();
    }

    void set_state(GameState state) { app.world().resource_mut<engine::PendingState<GameState>>()->edit().value = state; }

    engine::App app;
    std::shared_ptr<std::vector<Seen>> seen = std::make_shared<std::vector<Seen>>();
    engine::Entity animated;
    engine::Entity still;
};

TEST(AnimationTick, InGameEachPhaseIsSeenChangedInTheFrameItIsReached) {
    TickApp t(GameState::InGame);
    t.run_frames(6);
    const std::vector<Seen> want{
        {1, 101, true, false}, {1, 101, false, false},  // 125 ms, 187.5 ms
        {2, 102, true, false}, {2, 102, false, false},  // 250 ms
        {0, 100, true, false}, {0, 100, false, false},  // 375 ms: round to phase 0
    };
    EXPECT_EQ(*t.seen, want);
}

TEST(AnimationTick, OutsideTheGameNoAnimatorMoves) {
    for (GameState state : {GameState::LoadingAssets, GameState::LoginScreen, GameState::Connecting}) {
        SCOPED_TRACE(core::to_string(state));
        TickApp t(state);
        t.run_frames(8);
        ASSERT_EQ(t.seen->size(), 8u);
        for (const Seen& s : *t.seen) EXPECT_EQ(s, (Seen{0, 100, false, false}));
    }
}

TEST(AnimationTick, LeavingTheGameStopsTheClockWhereItStood) {
    TickApp t(GameState::InGame);
    t.run_frames(2);  // 187.5 ms with the first frame: phase 1, halfway to phase 2
    t.set_state(GameState::LoginScreen);
    t.run_frames(10);
    EXPECT_EQ(t.seen->back(), (Seen{1, 101, false, false}));
    t.set_state(GameState::InGame);
    t.run_frames(1);  // the remaining 62.5 ms
    EXPECT_EQ(t.seen->back(), (Seen{2, 102, true, false}));
}

}  // namespace
