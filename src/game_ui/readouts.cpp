/*
 * Formats the two readouts and writes them into their text entities, touching a text only when its
 * string differs, and shows or hides their nodes by the settings.
 */
#include "src/game_ui/readouts.hpp"

#include <fmt/format.h>

namespace game_ui {

namespace {

// Compares through the read-only view first, because edit() marks the text as changed. A text
// without sections is left alone.
void set_text(engine::Mut<engine::text::Text>& text, std::string value) {
    if (text->sections.empty() || text->sections[0].text == value) return;
    text.edit().sections[0].text = std::move(value);
}

}  // namespace

// Rounds to the nearest whole number: 59.7 gives "FPS: 60".
std::string fps_text(std::optional<double> smoothed) {
    return smoothed ? fmt::format("FPS: {:.0f}", *smoothed) : std::string("FPS: -");
}

// Integer division drops the rest: 42999 gives "Ping: 42ms", and 999 gives "Ping: 0ms".
std::string ping_text(std::uint64_t micros) { return fmt::format("Ping: {}ms", micros / 1000); }

void update_fps(engine::Single<engine::Mut<engine::text::Text>, engine::With<FpsView>, engine::Without<PingView>> text,
                engine::OptRes<engine::diag::FrameTimeDiagnostics> diagnostics) {
    const engine::diag::Diagnostic* fps =
        diagnostics ? diagnostics->get(engine::diag::FrameTimeDiagnostics::fps_path) : nullptr;
    set_text(*text, fps_text(fps ? fps->smoothed() : std::nullopt));
}

void update_ping(engine::Single<engine::Mut<engine::text::Text>, engine::With<PingView>, engine::Without<FpsView>> text,
                 engine::OptRes<core::systems::PingState> ping) {
    // Without a ping state the old text stays, unlike the frame rate, which falls back to a dash.
    if (ping) set_text(*text, ping_text(ping->micros()));
}

void apply_overlay_text_settings(
    engine::Res<settings::Settings> settings,
    engine::Query<engine::Mut<engine::ui::Node>, engine::With<PingView>, engine::Without<FpsView>> ping,
    engine::Query<engine::Mut<engine::ui::Node>, engine::With<FpsView>, engine::Without<PingView>> fps) {
    for (auto node : ping) node.edit().display = shown_if(settings->show_ping);
    for (auto node : fps) node.edit().display = shown_if(settings->show_fps);
}

}  // namespace game_ui
