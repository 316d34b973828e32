#include "src/app/assembly.hpp"

#include "src/agent/plugin.hpp"
#include "src/camera/cameras.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/core/plugin.hpp"
#include "src/game_ui/plugin.hpp"
#include "src/items/plugin.hpp"
#include "src/map/plugin.hpp"
#include "src/network/plugin.hpp"
#include "src/overlay/plugin.hpp"
#include "src/player/plugin.hpp"
#include "text_outline/plugin.hpp"

#include "engine/diag/plugin.hpp"

namespace app {

engine::DefaultPlugins client_default_plugins(LogLayerFactory log_layer) {
    engine::DefaultPlugins defaults;
    defaults.image_sampling = engine::render::gl::SamplerDesc::nearest();
    defaults.log.level = spdlog::level::info;
    defaults.log.custom_layer = std::move(log_layer);
    defaults.window.title = kWindowTitle;
    defaults.window.width = 1280;
    defaults.window.height = 720;
    defaults.window.min_width = 668;
    defaults.window.min_height = 405;
    // Until the user's setting is applied in the first frame.
    defaults.window.present_mode = engine::window::PresentMode::AutoNoVsync;
    defaults.window.class_name = "velmoran.client";
    return defaults;
}

void assemble(engine::App& app, LogLayerFactory log_layer, engine::window::WindowMode window_mode) {
    app.add_plugin(engine::diag::FrameTimeDiagnosticsPlugin{});
    engine::DefaultPlugins defaults = client_default_plugins(std::move(log_layer));
    defaults.window.mode = window_mode;
    app.add_plugin(std::move(defaults));

    // Neither depends on the other.
    app.add_systems(engine::Startup, engine::group(engine::named<&camera::spawn_ui_camera>(),
                                                   engine::named<&camera::spawn_game_camera>()));

    app.add_plugin(text_outline::TextOutlinePlugin{});
    app.add_plugin(core::CorePlugin{});
    app.add_plugin(agent::AgentPlugin{});
    app.add_plugin(map::MapPlugin{});
    app.add_plugin(game_ui::GameUiPlugin{});
    app.add_plugin(items::ItemsPlugin{});
    app.add_plugin(player::PlayerPlugin{});
    app.add_plugin(network::NetworkPlugin{});
    app.add_plugin(overlay::OverlayPlugin{});

    // Entities marked StateScoped<GameState> are despawned when their value is
    // left; the engine does that for every state.
    app.init_state(core::GameState::LoadingAssets);
}

const std::vector<AcceptedConflict>& accepted_conflicts() {
    // None: the modules order their writers through sets (shared/core/frame_steps.hpp,
    // the interface's parts, the instance tables' turns) or write through
    // queries that cannot meet. A pair accepted here needs a reason that
    // holds for every frame, e.g. {"Update: a / b: Data", "why"}.
    static const std::vector<AcceptedConflict> list = {};
    return list;
}

}  // namespace app
