/*
 * Turns presses and drags into value requests for sliders and into scrolling for scrollbars, and
 * places scrollbar thumbs. Slider input goes from pointer position to a track ratio, through
 * `Slider::value_at` to a permitted value, and out as an event; the slider itself isn't written.
 * Scrollbars work as a loop: a drag writes the target's `ScrollPosition`, and
 * `place_scrollbar_thumbs` reads the computed layout back to set the thumb's node.
 */
#include "engine/ui/slider.hpp"

#include "engine/ecs/ecs.hpp"
#include "engine/ui/geometry.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/ui_layout.hpp"

#include <algorithm>
#include <cmath>

namespace engine::ui {
namespace {

// NaN and both infinities give 0, so positive infinity does not end up at 1.
float clamp01(float r) { return std::isfinite(r) ? std::clamp(r, 0.0f, 1.0f) : 0.0f; }

// Where along the slider's track the pointer is, 0..1: the thumb's centre
// travels from half a thumb inside the start to half a thumb inside the end.
float pointer_ratio(World& world, Entity slider, Vec2 logical_pointer) {
    const ComputedNode* c = world.get<ComputedNode>(slider);
    const UiGlobalTransform* g = world.get<UiGlobalTransform>(slider);
    if (!c || !g) return 0;
    // The pointer comes in logical pixels while the computed boxes are physical, so it is scaled
    // before the two are compared.
    const float scale = world.init_resource<UiViewport>().scale_factor;
    const float left = content_box(*c, *g).x0;
    const float width = c->inner_size().x * g->scale.x;
    // Stays 0 without a laid-out thumb, and the ratio then spans the full width. With several
    // thumbs the last one counts.
    float thumb = 0;
    if (const Children* kids = world.get<Children>(slider))
        for (Entity k : *kids)
            if (world.has<SliderThumb>(k))
                if (const ComputedNode* tc = world.get<ComputedNode>(k)) thumb = tc->size.x * g->scale.x;
    const float travel = width - thumb;
    if (!(travel > 0)) return 0;
    // With the track starting at 100, 200 wide, a thumb of 20 and a scale factor of 2, a pointer
    // at 100 gives (200 - 100 - 10) / 180 = 0.5.
    return clamp01((logical_pointer.x * scale - left - thumb / 2) / travel);
}

void report(World& world, Entity slider, const Slider& s, float value) {
    // Compares with the value the slider holds now, so a request that no observer took up is sent
    // again by the next event asking for it.
    if (value != s.value) world.trigger_at(SliderValueChange{slider, value}, slider);
}

Entity parent_of(World& world, Entity e) {
    const Parent* p = world.get<Parent>(e);
    return p ? p->entity : Entity::null();
}

}  // namespace

float Slider::value_at(float r) const {
    float v = start + clamp01(r) * (end - start);
    // Steps are counted from `start`, not from zero: from 1 to 10 in steps of 4, a ratio of 0.5
    // gives 5.5, which goes to 5.
    if (step > 0) v = start + std::round((v - start) / step) * step;
    if (precision >= 0) {
        const float m = std::pow(10.0f, static_cast<float>(precision));
        v = std::round(v * m) / m;
    }
    // Rounding can overshoot: from 0 to 10 in steps of 4, ratio 1 rounds to 12 and is brought back
    // to 10, which is off the step. The bounds are sorted because a range may run downwards and
    // `std::clamp` needs them in order.
    return std::clamp(v, std::min(start, end), std::max(start, end));
}

// Also works for a range running downwards: 7.5 between 10 and 0 is at 0.25. An empty range gives
// 0 instead of dividing by zero.
float Slider::ratio() const { return end == start ? 0.0f : clamp01((value - start) / (end - start)); }

void place_scrollbar_thumbs(World& world) {
    QueryState qs;
    for (auto [bar, sb, bar_node, kids] :
         Query<Entity, const Scrollbar&, const ComputedNode&, const Children&>(world, qs, 0, world.change_tick())) {
        const ComputedNode* target = world.get<ComputedNode>(sb.target);
        if (!target) continue;
        const float inv = target->inverse_scale_factor;
        const float visible = target->size.y * inv;
        const float content = target->content_size.y * inv;
        const float track = bar_node.inner_size().y * bar_node.inverse_scale_factor;
        const float max_scroll = std::max(content - visible, 0.0f);
        // The thumb takes the same share of the track as the visible part does of the content.
        // With 200 of 800 visible on a track of 200 it is 50 long, and a scroll of 300 out of 600
        // puts its top at 75.
        float length = content > visible && content > 0 ? track * visible / content : track;
        // The track's length is applied last, so it wins over the minimum when the bar is shorter
        // than that.
        length = std::min(std::max(length, sb.min_thumb_length), track);
        const float top = max_scroll > 0 ? (track - length) * target->scroll_position.y / max_scroll : 0.0f;
        for (Entity k : kids) {
            if (!world.has<ScrollbarThumb>(k)) continue;
            auto n = world.get_mut<Node>(k);
            if (!n) continue;
            Node want = n->get();
            want.position_type = PositionType::Absolute;
            want.top = Val::px(top);
            want.height = Val::px(std::max(length, 0.0f));
            // Works on a copy and writes it only if it differs, so an unmoved thumb doesn't mark
            // its `Node` as changed.
            n->set_if_neq(std::move(want));
        }
    }
}

void UiSliderPlugin::build(App& app) const {
    // Global observers hear an event once, at the node it was sent to.
    // A press on the track, by the slider's track-click behaviour.
    app.add_observer([](Trigger<Pointer<Pressed>> t, World& world) {
        const Entity slider = t.original_target();
        const Slider* s = world.get<Slider>(slider);
        if (!s || s->track_click == TrackClick::None) return;
        const float wanted = s->value_at(pointer_ratio(world, slider, t->position));
        float value = wanted;
        if (s->track_click == TrackClick::Step) {
            // A continuous slider has no step of its own, so a tenth of the range is used.
            const float step = s->step > 0 ? s->step : std::abs(s->end - s->start) / 10;
            const float dir = (wanted > s->value) - (wanted < s->value);
            // Goes back through a ratio so that `value_at` applies step, precision and range. On a
            // continuous slider from 0 to 100 at 40, a press at 75 asks for 50.
            value = s->value_at(s->end == s->start ? 0 : (s->value + dir * step - s->start) / (s->end - s->start));
        }
        report(world, slider, *s, value);
    });
    // Dragging the thumb (or, for snapping sliders, the track).
    app.add_observer([](Trigger<Pointer<Drag>> t, World& world) {
        const Entity from = t.original_target();
        const bool thumb = world.has<SliderThumb>(from);
        const Entity slider = thumb ? parent_of(world, from) : from;
        const Slider* s = world.get<Slider>(slider);
        if (!s || (!thumb && s->track_click != TrackClick::Snap)) return;
        // Uses the pointer's position and not its movement, so rounding to steps can't build up
        // over a drag.
        report(world, slider, *s, s->value_at(pointer_ratio(world, slider, t->position)));
    });
    // Dragging a scrollbar's thumb scrolls its target.
    app.add_observer([](Trigger<Pointer<Drag>> t, World& world) {
        const Entity thumb_entity = t.original_target();
        if (!world.has<ScrollbarThumb>(thumb_entity)) return;
        const Entity bar = parent_of(world, thumb_entity);
        const Scrollbar* sb = world.get<Scrollbar>(bar);
        const ComputedNode* bar_node = world.get<ComputedNode>(bar);
        const ComputedNode* thumb = world.get<ComputedNode>(thumb_entity);
        const UiGlobalTransform* bar_global = world.get<UiGlobalTransform>(bar);
        const ComputedNode* target = sb ? world.get<ComputedNode>(sb->target) : nullptr;
        if (!target || !bar_node || !thumb || !bar_global) return;
        const float max_scroll = std::max((target->content_size.y - target->size.y) * target->inverse_scale_factor, 0.0f);
        // The thumb travels the bar's content box, as `place_scrollbar_thumbs`
        // places it. Both travels are taken in physical pixels on screen: the
        // pointer moves in window pixels, the interface's pixels may be
        // zoomed (UiScale) or scaled (UiTransform).
        const float room = (bar_node->inner_size().y - thumb->size.y) * bar_global->scale.y;
        const float moved = t->event.delta.y * world.init_resource<UiViewport>().scale_factor;
        // Nothing to do when the thumb fills its track or the content fits; this also keeps the
        // division below from meeting zero.
        if (!(room > 0) || !(max_scroll > 0)) return;
        // Movement is scaled up by the ratio of the two travels: with 150 pixels of room and 600
        // to scroll, moving 15 scrolls 60.
        const float y = std::clamp(target->scroll_position.y + moved * max_scroll / room, 0.0f, max_scroll);
        ScrollPosition next{{target->scroll_position.x, y}};
        // A target that has no `ScrollPosition` yet is given one; the horizontal scroll is carried
        // over either way.
        if (auto cur = world.get_mut<ScrollPosition>(sb->target)) {
            cur->set(next);
        } else {
            world.insert(sb->target, next);
        }
    });
    // Thumbs have to be placed before layout so that the same frame's layout picks up their new
    // `Node` values.
    app.configure_sets(PostUpdate, set<UiContentSet>().before<UiLayoutSet>());
    app.add_systems(PostUpdate, place_scrollbar_thumbs).in_set<UiContentSet>();
}

}  // namespace engine::ui
