#pragma once
// Sliders and vertical scrollbars.
//
// A slider reports what the pointer asks for and leaves its value alone: a
// drag of its thumb (or of the track), or a press on the track, triggers
// `SliderValueChange` at the slider; an observer decides whether to take the
// value. The thumb is a child with `SliderThumb`, placed by the program from
// the value.
//
// A scrollbar shows and moves the scroll position of its target node: its
// child with `ScrollbarThumb` is sized to the visible share of the content
// (never shorter than `min_thumb_length`) and placed from the scroll
// position; dragging the thumb scrolls the target.
#include "engine/app/app.hpp"

namespace engine::ui {

// What a press on the track (outside the thumb) does.
enum class TrackClick : std::uint8_t {
    None,  // nothing; only the thumb moves the value
    Step,  // one step towards the pressed place
    Snap,  // the value at the pressed place
};

struct Slider {
    float value = 0;
    float start = 0;
    float end = 1;
    float step = 0;      // 0: continuous
    int precision = -1;  // decimal places the value is rounded to; -1: none
    TrackClick track_click = TrackClick::Snap;

    // The value for a position along the track (0 at the start, 1 at the
    // end), on a step and rounded to the precision, within the range.
    float value_at(float ratio) const;
    // The value's position along the track, 0..1.
    float ratio() const;
};
struct SliderThumb {};

// Triggered at the slider.
struct SliderValueChange {
    Entity source;
    float value = 0;
};

struct Scrollbar {
    Entity target;
    float min_thumb_length = 8;  // logical pixels
};
struct ScrollbarThumb {};

// Places scrollbar thumbs from the targets' last layout; runs before layout.
void place_scrollbar_thumbs(World& world);

struct UiSliderPlugin {
    void build(App& app) const;
};

}  // namespace engine::ui
