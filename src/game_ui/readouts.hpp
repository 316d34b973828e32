#pragma once
// The two readouts in the top-left corner of the game viewport: the frame
// rate ("FPS: 60") and the ping ("Ping: 42ms"), each shown or hidden by the
// user's settings.
#include "engine/diag/frame_time.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/text/components.hpp"
#include "engine/ui/node.hpp"
#include "src/core/systems/ping.hpp"
#include "src/shared/game_ui/settings.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace game_ui {

struct PingView {};
struct FpsView {};

// "FPS: " and the smoothed frame rate without decimals, or "FPS: -" while
// there is none.
std::string fps_text(std::optional<double> smoothed);
// "Ping: {}ms" with the round trip in whole milliseconds, rounded down.
std::string ping_text(std::uint64_t micros);

// A readout is the ping's or the frame rate's, never both.
// Every 0.5 s, while exactly one FpsView exists.
void update_fps(engine::Single<engine::Mut<engine::text::Text>, engine::With<FpsView>, engine::Without<PingView>> text,
                engine::OptRes<engine::diag::FrameTimeDiagnostics> diagnostics);
// Every 1 s, while exactly one PingView exists.
void update_ping(engine::Single<engine::Mut<engine::text::Text>, engine::With<PingView>, engine::Without<FpsView>> text,
                 engine::OptRes<core::systems::PingState> ping);
// When Settings was inserted or changed: each readout takes space only while
// its setting shows it.
void apply_overlay_text_settings(
    engine::Res<settings::Settings> settings,
    engine::Query<engine::Mut<engine::ui::Node>, engine::With<PingView>, engine::Without<FpsView>> ping,
    engine::Query<engine::Mut<engine::ui::Node>, engine::With<FpsView>, engine::Without<PingView>> fps);

inline engine::ui::Display shown_if(bool show) {
    return show ? engine::ui::Display::Flex : engine::ui::Display::None;
}

}  // namespace game_ui
