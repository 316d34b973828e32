/*
 * Turns the pointer's position, buttons and wheel into events on nodes. Each run picks the nodes
 * under the pointer once, and that single result drives hovering, presses, clicks, scrolling and
 * the per-node state components. What has to outlast the frame, the hovered list and one press per
 * button, lives in UiPointerState. The state components are refreshed last, so they reflect the
 * presses as the events left them.
 */
#include "engine/ui/pointer.hpp"

#include "engine/ecs/query.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/input/button_input.hpp"
#include "engine/ui/geometry.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/ui_layout.hpp"

#include <algorithm>
#include <utility>

namespace engine::ui {
namespace {

template <class E>
void send(World& world, Entity target, Vec2 position, E event) {
    // An observer of an earlier event may have despawned the target, and the hovered list and
    // presses can hold entities from past frames.
    if (world.contains(target)) world.trigger_at(Pointer<E>{target, position, std::move(event)}, target);
}

}  // namespace

PickResult ui_pick(World& world, Vec2 physical) {
    PickResult result;
    const std::vector<Entity> order = ui_stack_order(world);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const Entity e = *it;
        const ComputedNode* c = world.get<ComputedNode>(e);
        const UiGlobalTransform* g = world.get<UiGlobalTransform>(e);
        if (!c || !g || !c->visible) continue;
        const Pickable* pick = world.get<Pickable>(e);
        const Pickable policy = pick ? *pick : Pickable{};
        // A pass-through node neither receives the pointer nor ends the walk, so nodes beneath it
        // stay reachable.
        if (!policy.blocks_lower && !policy.hoverable) continue;
        if (!border_box(*c, *g).contains(physical) || !clip_of(world, e).contains(physical)) continue;
        if (policy.hoverable) result.hits.push_back(e);
        // A blocking node that is not hoverable ends the walk without being a hit, so hits can be
        // empty while blocked is true.
        if (policy.blocks_lower) {
            result.blocked = true;
            break;
        }
    }
    return result;
}

void ui_pointer_system(World& world) {
    UiPointerState& st = world.init_resource<UiPointerState>();
    UiPointerInput& input = world.init_resource<UiPointerInput>();
    const float scale = world.init_resource<UiViewport>().scale_factor;
    const std::optional<Vec2> pos = input.position;
    // Taking the turns empties the queue even when no node is hit, so old turns are not delivered
    // to a node reached later.
    const std::vector<Scroll> scrolls = std::exchange(input.scrolls, {});

    PickResult pick;
    // Picking works in physical pixels: at scale 1.5, logical (100, 40) is tested as (150, 60).
    if (pos) pick = ui_pick(world, {pos->x * scale, pos->y * scale});
    world.init_resource<PointerOverUi>().value = pick.blocked || !pick.hits.empty();
    // Once the pointer has left the window, events such as Out still carry its last known
    // position.
    const Vec2 at = pos.value_or(st.position.value_or(Vec2{}));

    // Out, then Over, for nodes leaving and entering the hit set.
    const std::vector<Entity> before = std::move(st.hovered);
    st.hovered = pick.hits;
    for (Entity e : before)
        if (std::find(pick.hits.begin(), pick.hits.end(), e) == pick.hits.end()) send(world, e, at, Out{});
    for (Entity e : pick.hits)
        if (std::find(before.begin(), before.end(), e) == before.end()) send(world, e, at, Over{});

    const Entity top = pick.hits.empty() ? Entity::null() : pick.hits.front();
    static const input::ButtonInput<input::MouseButton> no_buttons;
    const auto* buttons_res = world.resource<input::ButtonInput<input::MouseButton>>();
    const auto& buttons = buttons_res ? *buttons_res : no_buttons;

    for (std::size_t i = 0; i < st.presses.size(); ++i) {
        const auto button = static_cast<input::MouseButton>(i);
        auto& press = st.presses[i];
        if (buttons.just_pressed(button) && !top.is_null()) {
            // Both start and last begin at the current position, so the frame of the press sends
            // no Drag.
            press = UiPointerState::Press{top, at, at, false};
            send(world, top, at, Pressed{button});
        }
        // Any movement starts the drag; there is no threshold. Pressed at (10, 10), then moved to
        // (13, 10) and (13, 14), the second Drag has delta (0, 4) and distance (3, 4). Without a
        // position the press is kept but does not move.
        if (press && pos && (pos->x != press->last.x || pos->y != press->last.y)) {
            if (!press->dragging) {
                press->dragging = true;
                send(world, press->target, at, DragStart{button});
            }
            const Vec2 delta = *pos - press->last;
            press->last = *pos;
            send(world, press->target, at, Drag{button, delta, *pos - press->start});
        }
        // The second condition ends a press whose button is no longer held although no release was
        // reported, so a drag cannot stay stuck.
        if (buttons.just_released(button) || (press && !buttons.pressed(button))) {
            if (!top.is_null()) send(world, top, at, Released{button});
            if (press) {
                const auto p = *press;
                press.reset();
                // The whole hit list is searched, not just the top, so a click counts even if
                // another hoverable node now lies above the pressed one.
                if (!top.is_null() && std::find(pick.hits.begin(), pick.hits.end(), p.target) != pick.hits.end())
                    send(world, p.target, at, Click{button});
                if (p.dragging) send(world, p.target, at, DragEnd{button, p.last - p.start});
            }
        }
    }
    if (!top.is_null())
        for (const Scroll& turn : scrolls)
            if (turn.delta.x != 0 || turn.delta.y != 0) send(world, top, at, turn);
    st.position = pos;

    // Interaction and hover state of the nodes that ask for them.
    QueryState qs;
    // Slot 0 is the left button; other buttons do not make a node Pressed.
    const Entity pressed_left = st.presses[0] ? st.presses[0]->target : Entity::null();
    for (auto [e, interaction] : Query<Entity, Mut<Interaction>>(world, qs, 0, world.change_tick())) {
        Interaction now = Interaction::None;
        // A button's label or icon counts as the button.
        if (!pressed_left.is_null() && is_ancestor_or_self(world, e, pressed_left))
            now = Interaction::Pressed;
        else if (!top.is_null() && is_ancestor_or_self(world, e, top))
            now = Interaction::Hovered;
        interaction.set_if_neq(now);
    }
    QueryState hs;
    for (auto [e, hover] : Query<Entity, Mut<HoverState>>(world, hs, 0, world.change_tick())) {
        HoverState now;
        now.hovered = e == top;
        now.hovered_within = !top.is_null() && is_ancestor_or_self(world, e, top);
        hover.set_if_neq(now);
    }
}

void UiPointerPlugin::build(App& app) const {
    app.init_resource<UiPointerInput>();
    app.init_resource<UiPointerState>();
    app.init_resource<PointerOverUi>();
    app.init_resource<input::ButtonInput<input::MouseButton>>();
    app.add_systems(PreUpdate, ui_pointer_system).in_set<UiPointerSet>();
}

}  // namespace engine::ui
