/*
 * Carries a container's life on screen from the server's messages to the slots and back. Opening
 * builds a content root with its slots and hands it to the window system by event; updates only
 * swap the item list in LootContainerUI, and container_content_changed redraws the slots from it.
 * Closing is noticed through the removal of that component, so one observer covers all the ways a
 * root can go. PreventContainerCloseEvent and ContainerNavTarget are the state the handlers share,
 * and each must be set before the event that leads to its being read.
 */
#include "src/items/container.hpp"

#include "src/shared/game_ui/style.hpp"
#include "src/shared/network/send_message.hpp"

#include "engine/ui/extract.hpp"

#include <string>

namespace items::container {

using engine::Entity;
using engine::ui::Node;
using engine::ui::Val;
using game_ui::window::WindowId;
namespace style = game_ui::style;
namespace window = game_ui::window;

namespace {

// Gives nothing when the catalogue is not loaded, just as when resolve_items gives nothing; both
// callers answer with ClientOutdated. The entries are copied into a list of optionals because that
// is the form resolve_items takes, though here every element is filled.
std::optional<std::vector<core::items::SharedTileItem>> resolve(const core::items::ItemConfigs* configs,
                                                                const std::vector<msg::ItemEntry>& entries) {
    if (!configs) return std::nullopt;
    const std::vector<std::optional<msg::ItemEntry>> listed(entries.begin(), entries.end());
    return configs->resolve_items(listed);
}

void send(engine::Commands& commands, msg::ClientMessage message) {
    commands.trigger(network::systems::SendMessage{std::move(message)});
}

// The observers sit on the slot, not on its picture. container_content_changed despawns the
// picture and whatever else the slot holds, while the slot entity lives on with its observers and
// its index.
Entity spawn_slot(engine::Commands& commands, std::size_t index, const game_ui::assets::ImageHandle& background) {
    Node n;
    n.width = Val::px(kSlotSize);
    n.height = Val::px(kSlotSize);
    n.border = engine::ui::Sides::all(Val::px(1));
    engine::ui::ImageNode first;
    first.image = background;
    const Entity slot = commands.spawn(ContainerSlot{index}, n, style::sunken_bevel()).id();
    commands.entity(slot)
        .add_child(commands.spawn(style::fill_parent(), std::move(first)).id())
        .observe(&on_enter_slot)
        .observe(&on_leave_slot);
    return slot;
}

// The button only raises OpenParentContainer; on_open_parent_container finds the window and asks
// the server. The id is captured by value, since the observer runs long after this call has
// returned.
Entity spawn_parent_button(engine::Commands& commands, const game_ui::assets::GameUiAssets& assets,
                           msg::ContainerId id) {
    Node n;
    n.width = Val::px(10);
    n.height = Val::px(10);
    n.border = engine::ui::Sides::all(Val::px(1));
    n.flex_direction = engine::ui::FlexDirection::Column;
    n.align_content = engine::ui::AlignContent::Center;
    n.justify_content = engine::ui::JustifyContent::Center;
    engine::ui::ImageNode picture;
    picture.image = assets.window_buttons.parent;
    const Entity button = commands.spawn(ContainerParentButton{}, n, style::raised_bevel()).id();
    commands.entity(button)
        .add_child(commands.spawn(style::fill_parent(), std::move(picture)).id())
        .observe([id](engine::Trigger<engine::ui::Pointer<engine::ui::Click>> click, engine::Commands c) {
            // Without this the click would go on to the entities above the button.
            click.propagate(false);
            c.trigger(events::OpenParentContainer{id});
        })
        // Pressing the button never starts dragging the window.
        .observe([](engine::Trigger<engine::ui::Pointer<engine::ui::DragStart>> drag) { drag.propagate(false); });
    return button;
}

}  // namespace

// For a container shown in window 3 with window 5 as target, the result is replace 5, close 3,
// prevent_close true. With no target, or with 3 as target, it is replace 3, close nothing,
// prevent_close true.
OpenPlan plan_open(std::optional<WindowId> shown_in, std::optional<WindowId> target) {
    if (!shown_in) return {target, std::nullopt, false};
    if (!target || *target == *shown_in) return {shown_in, std::nullopt, true};
    return {target, shown_in, true};
}

std::optional<std::pair<Entity, WindowId>> find_container(ContentRoots& roots, msg::ContainerId id) {
    for (auto [entity, content, ref] : roots)
        if (content.id == id) return std::pair{entity, ref.window};
    return std::nullopt;
}

void on_open_container(engine::Trigger<network::events::OpenContainer> event,
                       engine::OptRes<core::items::ItemConfigs> configs,
                       engine::Res<game_ui::assets::GameUiAssets> assets,
                       engine::OptRes<player::interaction::mode::ContainerNavTarget> target, ContentRoots roots,
                       engine::Query<const window::UIWindow&> windows, engine::Commands commands) {
    const msg::ContainerId id = event->container_id;
    const auto shown = find_container(roots, id);
    // A target window closed while the server was answering takes nothing:
    // the container opens in a window of its own rather than in none.
    std::optional<WindowId> into;
    // The target counts only if a window with its id is still there; otherwise `into` stays empty
    // and plan_open sees no target.
    if (target)
        for (const window::UIWindow& w : windows)
            if (w.id == target->window) into = w.id;
    const OpenPlan plan = plan_open(shown ? std::optional(shown->second) : std::nullopt, into);
    // Comes before the close below and the replacement further down, as both remove the
    // container's old content and on_container_ui_closed looks for this resource at that moment.
    if (plan.prevent_close) commands.insert_resource(PreventContainerCloseEvent{id});
    if (plan.close) commands.trigger(window::CloseUIWindow{*plan.close});

    auto items = resolve(configs.get(), event->items);
    // Nothing has been spawned yet at this point, so giving up leaves no stray content root
    // behind.
    if (!items) {
        commands.trigger(network::events::ClientOutdated{});
        // A container that stays where it was keeps telling the server when
        // it goes.
        if (plan.prevent_close && !plan.close) commands.remove_resource<PreventContainerCloseEvent>();
        return;
    }

    const Entity content = [&] {
        Node n;
        n.width = Val::percent(100);
        n.padding = engine::ui::Sides{Val::px(4), Val::px(0), Val::px(2), Val::px(0)};
        n.row_gap = Val::px(3);
        n.column_gap = Val::px(3);
        n.flex_direction = engine::ui::FlexDirection::Row;
        n.flex_wrap = engine::ui::FlexWrap::Wrap;
        n.justify_content = engine::ui::JustifyContent::Start;
        return commands.spawn(n).id();
    }();
    // Slots are added in index order, and container_content_changed relies on it: it pairs the
    // k-th child with the k-th item. Any other child put among them would shift the items.
    for (std::size_t k = 0; k < event->capacity; ++k)
        commands.entity(content).add_child(spawn_slot(commands, k, assets->background_dark));
    // The component carries the items and is what find_container, the updates and the closing
    // observer look for, so the root becomes a container only here.
    commands.entity(content).insert(LootContainerUI{id, event->capacity, std::move(*items)});

    std::vector<Entity> buttons;
    if (event->has_parent) buttons.push_back(spawn_parent_button(commands, *assets, id));
    // If the window filled anew showed another container, plan.prevent_close is false and that
    // one's removal is reported as usual: going from container 7 to its parent 9 sends
    // CloseContainer for 7.
    if (plan.replace)
        commands.trigger(window::ReplaceUIWindowContent{event->title, std::move(buttons), content, *plan.replace});
    else
        commands.trigger(window::AddUIWindow{event->title, std::move(buttons), content, kContentHeight});
    // The target serves one opening only; left in place, it would also pull the next, unrelated
    // container into that window.
    if (target) commands.remove_resource<player::interaction::mode::ContainerNavTarget>();
}

void on_update_container(engine::Trigger<network::events::UpdateContainer> event,
                         engine::OptRes<core::items::ItemConfigs> configs, engine::Query<engine::Mut<LootContainerUI>> roots,
                         engine::Commands commands) {
    // Resolved before a matching window is looked for, and as a whole: when it fails, the items
    // shown so far stay untouched.
    auto items = resolve(configs.get(), event->items);
    if (!items) {
        commands.trigger(network::events::ClientOutdated{});
        return;
    }
    for (auto content : roots) {
        if (content->id != event->container_id) continue;
        // The edit marks the component as changed, which makes container_content_changed rebuild
        // the slots. The list is moved out, so the loop has to end at this first match.
        content.edit().items = std::move(*items);
        return;
    }
}

void on_container_closed_by_server(engine::Trigger<network::events::ContainerClosed> event, ContentRoots roots,
                                   engine::Commands commands) {
    const auto shown = find_container(roots, event->container_id);
    // Leaving before the resource is set matters: with no content to remove, it would linger and
    // silence a later, genuine close of the same id.
    if (!shown) return;
    // The server has already closed it: nothing goes back.
    commands.insert_resource(PreventContainerCloseEvent{event->container_id});
    commands.trigger(window::CloseUIWindow{shown->second});
}

// Reads the id from the component being removed, which the query must still be able to reach at
// this point.
void on_container_ui_closed(engine::Trigger<engine::OnRemove<LootContainerUI>> removed,
                            engine::Query<const LootContainerUI&> contents,
                            engine::OptRes<PreventContainerCloseEvent> prevent, engine::Commands commands) {
    const LootContainerUI* content = contents.get(removed.target());
    if (!content) return;
    // Compared by id, so another container going away in the meantime is still reported and leaves
    // the resource for the one it names. Removing it here makes it good for a single removal.
    if (prevent && prevent->id == content->id) {
        commands.remove_resource<PreventContainerCloseEvent>();
        return;
    }
    send(commands, msg::CloseContainer{content->id});
}

void on_open_parent_container(engine::Trigger<events::OpenParentContainer> event, ContentRoots roots,
                              engine::Commands commands) {
    const auto shown = find_container(roots, event->id);
    // The container may have gone between the click and this event; then no target is set and
    // nothing is sent.
    if (!shown) return;
    commands.insert_resource(player::interaction::mode::ContainerNavTarget{shown->second});
    send(commands, msg::OpenParentContainer{event->id});
}

// Each slot is emptied and filled again, whichever items differ. With 8 slots and 3 items, slots 0
// to 2 get a background and an icon, slots 3 to 7 the background alone. Items beyond the last slot
// are not drawn.
void container_content_changed(
    engine::Query<const LootContainerUI&, const engine::Children&, engine::Changed<LootContainerUI>> roots,
    engine::Query<const engine::Children&> children, engine::Res<game_ui::assets::GameUiAssets> assets,
    engine::OptRes<core::sprite::Appearances> appearances,
    engine::ResMut<engine::asset::Assets<engine::asset::TextureAtlasLayout>> layouts, engine::Commands commands) {
    for (auto [content, slots] : roots) {
        for (std::size_t k = 0; k < slots.size(); ++k) {
            const Entity slot = slots[k];
            if (const engine::Children* old = children.get(slot))
                for (const Entity child : *old) commands.despawn(child);
            Node back = style::fill_parent();
            // Taken out of the layout flow, so the holder added after it covers the same area
            // instead of sharing the slot's space with it.
            back.position_type = engine::ui::PositionType::Absolute;
            commands.entity(slot).add_child(commands.spawn(back, style::tiled(assets->background_dark)).id());
            // Without the appearances no icon can be made, so every slot shows only its
            // background.
            if (k >= content.items.size() || !appearances) continue;
            Node holder = style::fill_parent();
            holder.padding = engine::ui::Sides::all(Val::px(2));
            const Entity held = commands.spawn(holder).id();
            commands.entity(held).add_child(ui_item::spawn_item_icon(commands, content.items[k], *appearances,
                                                                     layouts.edit(), assets->font_bold));
            commands.entity(slot).add_child(held);
        }
    }
}

// Records the slot under the pointer as the pair of content root and slot index. The root is the
// slot's parent, which is why slots must stay direct children of it.
void on_enter_slot(engine::Trigger<engine::ui::Pointer<engine::ui::Over>> over,
                   engine::ResMut<player::interaction::hover::MouseHoverState> hover,
                   engine::Query<const ContainerSlot&, const engine::Parent&> slots, engine::Commands commands) {
    const auto slot = slots.get(over.target());
    if (!slot) return;
    const auto [index, parent] = *slot;
    commands.entity(over.target()).insert(engine::ui::Outline{1, 0, kHoverOutline});
    auto& h = hover.edit();
    h.container = parent.entity;
    h.container_slot = index.index;
}

// Clears both halves of the hover state together, so no slot index is left without its container.
// The outline is recoloured rather than removed.
void on_leave_slot(engine::Trigger<engine::ui::Pointer<engine::ui::Out>> out,
                   engine::ResMut<player::interaction::hover::MouseHoverState> hover,
                   engine::Query<const ContainerSlot&> slots, engine::Commands commands) {
    if (!slots.get(out.target())) return;
    commands.entity(out.target()).insert(engine::ui::Outline{1, 0, kLeftOutline});
    auto& h = hover.edit();
    h.container.reset();
    h.container_slot.reset();
}

}  // namespace items::container
