/*
 * Spawns a slider as a track with one thumb child, and turns the slider's value into the thumb's
 * position. spawn_slider leaves the thumb at the left edge; place_thumbs moves it once the layout
 * has computed sizes, with thumb_left doing the arithmetic.
 */
#include "src/shared/game_ui/slider.hpp"

#include "src/shared/game_ui/style.hpp"

#include <algorithm>
#include <cmath>

namespace game_ui::slider {

engine::Entity spawn_slider(engine::Commands& commands, const engine::ui::Slider& slider, engine::ui::Node track,
                            ThumbLook look) {
    // Replaces any border the caller set on `track`; place_thumbs subtracts the computed border
    // again.
    track.border = engine::ui::Sides::all(engine::ui::Val::px(1));
    const engine::Entity e =
        commands.spawn(slider, track, style::sunken_bevel(), engine::ui::BackgroundColor{style::kFieldBackground}).id();
    engine::ui::Node thumb;
    thumb.position_type = engine::ui::PositionType::Absolute;
    thumb.left = engine::ui::Val::px(0);
    thumb.width = engine::ui::Val::px(10);
    thumb.height = engine::ui::Val::percent(100);
    const bool raised = look == ThumbLook::Raised;
    if (raised) thumb.border = engine::ui::Sides::all(engine::ui::Val::px(1));
    commands.entity(e).with_children([&](engine::ChildSpawner& c) {
        auto spawned = c.spawn(engine::ui::SliderThumb{}, thumb, engine::ui::BackgroundColor{style::kThumbGrey});
        if (raised) spawned.insert(style::raised_bevel());
    });
    return e;
}

float thumb_left(const engine::ui::Slider& slider, float track_width, float thumb_width) {
    // Written as a negation so that a NaN bound is caught along with an empty or reversed range,
    // before the division.
    if (!(slider.start < slider.end)) return 0;
    const float t = (slider.value - slider.start) / (slider.end - slider.start);
    // A NaN would pass through clamp, so it has to be stopped here.
    if (!std::isfinite(t)) return 0;
    // The thumb travels the track less its own width: value 25 in 0 to 100, track 110 and thumb 10
    // give 25.
    return std::max(track_width - thumb_width, 0.0f) * std::clamp(t, 0.0f, 1.0f);
}

void place_thumbs(const engine::ui::Slider& slider, const engine::ui::ComputedNode& track,
                  const engine::Children& children, ThumbNodes& thumbs) {
    // The thumb is placed absolutely, against the track's inside.
    const float track_width = (track.size.x - track.border.left - track.border.right) * track.inverse_scale_factor;
    for (engine::Entity child : children) {
        auto thumb = thumbs.get(child);
        if (!thumb) continue;
        auto& [node, computed] = *thumb;
        const float left = thumb_left(slider, track_width, computed.logical_size().x);
        // Skipping an equal position avoids marking the node as changed.
        if (node.get().left == engine::ui::Val::px(left)) continue;
        node.edit().left = engine::ui::Val::px(left);
    }
}

}  // namespace game_ui::slider
