#pragma once
// The interface's sliders: a sunken track on the field colour with a thumb
// 10 px wide. The toolkit's slider reports the values the pointer asks for;
// the program puts the thumb where the value lies.
#include "engine/ecs/ecs.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/slider.hpp"

namespace game_ui::slider {

// How a slider's thumb looks: a knob with a 1 px raised bevel, or a plain
// grey bar without a border.
enum class ThumbLook { Raised, Flat };

// Queues a slider with `track` as its node (given a 1 px border here) and
// its thumb in the caller's `look`, and returns the slider.
engine::Entity spawn_slider(engine::Commands& commands, const engine::ui::Slider& slider, engine::ui::Node track,
                            ThumbLook look);

// The room the track (the slider inside its border, logical pixels) leaves
// beside the thumb, times the value's place in the range; 0 for an empty or
// reversed range or a value that is not a number, and never outside the
// track.
float thumb_left(const engine::ui::Slider& slider, float track_width, float thumb_width);

using ThumbNodes = engine::Query<engine::Mut<engine::ui::Node>, const engine::ui::ComputedNode&,
                                 engine::With<engine::ui::SliderThumb>>;

// Moves the thumbs among `children` of a slider laid out as `track` to the
// slider's value, writing a thumb's left offset only when it differs.
void place_thumbs(const engine::ui::Slider& slider, const engine::ui::ComputedNode& track,
                  const engine::Children& children, ThumbNodes& thumbs);

}  // namespace game_ui::slider
