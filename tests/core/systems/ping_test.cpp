// The Ping timer of the core plugin: every 2 seconds of fixed-rate time in
// game, never outside it, and a fresh start with every session.
#include "engine/asset/plugin.hpp"
#include "engine/render/assets_plugin.hpp"
#include "src/core/assets/load_tasks.hpp"
#include "src/core/plugin.hpp"
#include "src/core/systems/ping.hpp"
#include "src/network/systems/systems.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

using core::GameState;

struct PingApp {
    explicit PingApp(GameState initial) : pings(std::make_shared<int>(0)) {
        app.init_state(initial);
        app.add_plugin(engine::asset::AssetPlugin{});
        app.add_plugin(engine::render::RenderAssetsPlugin{});
        app.add_plugin(core::CorePlugin{});
        // The catalogues the core starts loading are not part of this test.
        app.insert_resource(core::assets::CatalogueSource{"/nonexistent", [](const std::string&) {}});
        // One fixed step per frame.
        app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{1.0 / 64.0}});
        app.add_observer([p = pings](engine::Trigger<network::systems::SendMessage> t) {
            if (std::holds_alternative<network::messages::Ping>(t->message)) ++*p;
        });
    }
    void run_for_seconds(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 64); ++i) app.update();
    }
    void set_state(GameState state) { app.world().resource_mut<engine::PendingState<GameState>>()->edit().value = state; }

    engine::App app;
    std::shared_ptr<int> pings;
};

TEST(Ping, GoesOutEveryTwoSecondsOfFixedTimeInGame) {
    PingApp p(GameState::InGame);
    p.run_for_seconds(1.9);
    EXPECT_EQ(*p.pings, 0);
    p.run_for_seconds(20.0 - 1.9 + 0.05);
    EXPECT_EQ(*p.pings, 10);
}

TEST(Ping, IsNeverSentOutsideTheGame) {
    for (GameState state : {GameState::LoadingAssets, GameState::LoginScreen, GameState::Connecting}) {
        PingApp p(state);
        p.run_for_seconds(10.0);
        EXPECT_EQ(*p.pings, 0) << core::to_string(state);
    }
}

TEST(Ping, ASessionEndClearsTheReadoutAndRestartsTheTimer) {
    PingApp p(GameState::InGame);
    p.run_for_seconds(1.5);
    auto slot = p.app.world().resource<core::systems::PingState>()->slot;
    slot->store(1234);
    p.set_state(GameState::LoginScreen);
    p.app.update();
    EXPECT_EQ(slot->load(), 0u);
    EXPECT_EQ(p.app.world().resource<core::systems::PingState>()->slot, slot);  // one slot for the whole run

    p.set_state(GameState::InGame);
    p.run_for_seconds(1.9);
    EXPECT_EQ(*p.pings, 0);  // 1.5 s of the old session do not count
    p.run_for_seconds(0.2);
    EXPECT_EQ(*p.pings, 1);
}

}  // namespace
