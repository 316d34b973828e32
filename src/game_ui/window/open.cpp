/*
 * Opens, refills and closes dock windows in answer to events. Opening picks a dock with room,
 * builds the node tree around the opener's content and attaches the observers for dragging and
 * resizing. Refilling keeps the window and swaps its title bar and content, finding the nodes by
 * their position in the tree, so the order in which opening adds children matters to it. Closing
 * renumbers the remaining windows of the dock. Windows are matched by WindowId, while Index holds
 * their order within a dock.
 */
#include "src/game_ui/window/open.hpp"

#include "src/logging/target.hpp"
#include "engine/render/color.hpp"
#include "engine/text/components.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "src/shared/game_ui/style.hpp"
#include "src/game_ui/window/dock.hpp"
#include "src/game_ui/window/drag.hpp"
#include "src/shared/game_ui/window_ids.hpp"
#include "src/game_ui/window/resize.hpp"

#include <algorithm>
#include <utility>

namespace game_ui::window {

namespace {

using engine::render::Color;
using namespace engine::ui;

auto logger() { return logging::target<"game_ui::window">(); }

ImageNode tiled(const assets::ImageHandle& image) {
    ImageNode node;
    node.image = image;
    node.mode = ImageScaleMode::Tiled;
    return node;
}

// A 10 × 10 raised frame holding `image`, which triggers `event` when
// clicked. Neither its click nor a drag starting on it reaches the title bar.
template <class Event>
void spawn_title_button(engine::EntityCommands& title_bar, const assets::ImageHandle& image, Event event) {
    engine::Commands& commands = title_bar.commands();
    Node frame;
    frame.width = Val::px(10);
    frame.height = Val::px(10);
    frame.border = Sides::all(Val::px(1));
    Node picture;
    picture.width = Val::percent(100);
    picture.height = Val::percent(100);
    const Entity icon = commands.spawn(picture, ImageNode{image}).id();
    engine::EntityCommands button = commands.spawn(frame, style::raised_bevel());
    button.add_child(icon);
    // The event is captured by value, so each button keeps its own copy for as long as the
    // observer lives.
    button.observe(engine::named(
        [event](engine::Trigger<Pointer<Click>> t, engine::Commands c) {
            t.propagate(false);
            c.trigger(event);
        },
        "game_ui::window::on_title_button_click"));
    // The drag observers sit on the title bar, so a drag start bubbling up from here would pick up
    // the window.
    button.observe(engine::named([](engine::Trigger<Pointer<DragStart>> t) { t.propagate(false); },
                                 "game_ui::window::keep_drag_on_title_button"));
    title_bar.add_child(button.id());
}

}  // namespace

// Free heights of 50, 200 and 300 with 150 needed give 1, the first that fits rather than the
// roomiest. With 400 needed none fits and the result is 0, so a window still opens in the first
// dock, overfilling it.
std::optional<std::size_t> choose_dock(std::span<const float> free_heights, float needed) {
    if (free_heights.empty()) return std::nullopt;
    for (std::size_t i = 0; i < free_heights.size(); ++i)
        if (free_heights[i] >= needed) return i;
    return 0;
}

// Appends the title, then the opener's buttons, then minimize and close. It removes nothing, so a
// caller refilling a bar must empty it first.
void set_window_title_bar_content(engine::EntityCommands title_bar, const std::string& title,
                                  const assets::GameUiAssets& assets, WindowId window,
                                  const std::vector<Entity>& buttons) {
    engine::Commands& commands = title_bar.commands();
    Node text_node;
    // The title takes up the spare width, which pushes the buttons to the right end.
    text_node.flex_grow = 1;
    // The title has no colour of its own: the text default.
    title_bar.add_child(
        commands.spawn(text_node, UiText{}, style::interface_text(title, assets.font_bold, 9, 800, Color{})).id());
    for (Entity button : buttons) title_bar.add_child(button);
    spawn_title_button(title_bar, assets.window_buttons.minimize, MinimizeUIWindow{window});
    spawn_title_button(title_bar, assets.window_buttons.close, CloseUIWindow{window});
}

void on_add_window(engine::Trigger<AddUIWindow> event, DockRoomQuery docks,
                   engine::Query<const ComputedNode&> nodes, engine::Res<assets::GameUiAssets> assets,
                   engine::Commands commands) {
    struct Room {
        Entity entity;
        DockId id;
        std::size_t index;
        std::size_t children;
        float free;
    };
    std::vector<Room> rooms;
    for (auto [entity, dock, index, computed, children] : docks) {
        // Room is the dock's laid-out height less that of its children: 600 with children of 200
        // and 150 leaves 250. A dock without a computed node starts from 0, and an overfull one
        // goes negative, so neither fits a window.
        float free = computed ? logical_height(*computed) : 0.0f;
        if (children)
            for (Entity child : *children)
                if (const ComputedNode* node = nodes.get(child)) free -= logical_height(*node);
        rooms.push_back({entity, dock.id, index.value, children ? children->size() : 0, free});
    }
    // choose_dock prefers the earliest entry, so the rooms must stand in dock order and not in
    // query order.
    std::stable_sort(rooms.begin(), rooms.end(), [](const Room& a, const Room& b) { return a.index < b.index; });
    std::vector<float> free_heights;
    for (const Room& room : rooms) free_heights.push_back(room.free);

    // The requested height covers the part below the title bar, so the bar is added before looking
    // for room.
    const float height = static_cast<float>(event->height) + kTitleBarHeight;
    const std::optional<std::size_t> chosen = choose_dock(free_heights, height);
    if (!chosen) {
        // Outside a game session there are no docks. The opener's nodes would
        // otherwise stay behind as stray interface roots.
        logger()->warn("no window dock for the window \"{}\"; its content is dropped", event->title);
        commands.despawn(event->content);
        for (Entity button : event->title_bar_buttons) commands.despawn(button);
        return;
    }
    const Room& dock = rooms[*chosen];
    // An id is drawn only once a dock is certain, so a dropped window uses none up.
    const WindowId id = next_window_id();

    Node root;
    root.flex_direction = FlexDirection::Column;
    root.width = Val::px(kWindowWidth);
    root.height = Val::px(height);
    root.min_height = Val::px(kWindowMinHeight);
    root.left = Val::px(-2);
    root.border = Sides::all(Val::px(2));
    // The child count puts the window last: in a dock with two children, indexed 0 and 1, it gets
    // Index 2.
    engine::EntityCommands window =
        commands.spawn(root, style::raised_bevel(), ZIndex{11}, UIWindow{id, dock.id}, Index{dock.children});

    Node bar;
    bar.flex_direction = FlexDirection::Row;
    bar.min_height = Val::px(kTitleBarHeight);
    bar.max_height = Val::px(kTitleBarHeight);
    bar.padding = Sides{Val::px(2), Val::px(2), Val::px(0), Val::px(0)};
    bar.column_gap = Val::px(2);
    bar.align_items = AlignItems::Center;
    bar.justify_content = JustifyContent::SpaceBetween;
    engine::EntityCommands title_bar = commands.spawn(bar, tiled(assets->background_dark), UIWindowTitleBar{});
    // The title bar must be the first child and the body the second, because refilling and
    // minimizing find them by position.
    window.add_child(title_bar.id());
    set_window_title_bar_content(title_bar, event->title, *assets, id, event->title_bar_buttons);
    // All three observers sit on the title bar, and start_drag_window reaches the window through
    // the bar's parent.
    title_bar.observe(engine::named<&start_drag_window>());
    title_bar.observe(engine::named<&on_drag_window>());
    title_bar.observe(engine::named<&stop_drag_window>());

    Node body_node;
    body_node.flex_grow = 1;
    body_node.padding = Sides::all(Val::px(1));
    body_node.overflow = Overflow::both(OverflowAxis::Hidden);
    engine::EntityCommands body = commands.spawn(body_node, tiled(assets->background_dark));
    window.add_child(body.id());

    Node view_node;
    view_node.flex_direction = FlexDirection::Row;
    view_node.width = Val::percent(100);
    view_node.border = Sides::all(Val::px(1));
    view_node.overflow = Overflow::both(OverflowAxis::Hidden);
    engine::EntityCommands view = commands.spawn(view_node, style::sunken_bevel(), HoverState{}, UIScrollableView{});
    // The view has to be the body's first child; minimizing hides exactly that node, scrollbar
    // included.
    body.add_child(view.id());

    Node area_node;
    area_node.flex_direction = FlexDirection::Column;
    area_node.width = Val::percent(100);
    // Only the vertical axis scrolls. The area is the node that holds the ScrollPosition, and the
    // scrollbar below refers to it by entity.
    area_node.overflow = Overflow{OverflowAxis::Visible, OverflowAxis::Scroll};
    engine::EntityCommands area = commands.spawn(area_node, tiled(assets->background_light), ScrollPosition{});
    // The area goes in before the scrollbar, since refilling follows first children down to the
    // inner node.
    view.add_child(area.id());

    Node inner_node;
    inner_node.width = Val::percent(100);
    inner_node.overflow = Overflow::both(OverflowAxis::Clip);
    // The inner node is what the scroll area scrolls through: it keeps its
    // content's height however short the area is.
    inner_node.flex_shrink = 0;
    const Entity inner = commands.spawn(inner_node).id();
    area.add_child(inner);
    // The opener's content hangs under a node of the window's own, so a refill can replace it
    // without touching the scroll area.
    commands.entity(inner).add_child(event->content);

    Node bar_node;
    bar_node.height = Val::percent(100);
    bar_node.min_width = Val::px(10);
    Node thumb_node;
    thumb_node.position_type = PositionType::Absolute;
    // The scrollbar places its thumb along the bar; across, it fills it.
    thumb_node.width = Val::percent(100);
    const Entity thumb = commands
                             .spawn(thumb_node, HoverState{},
                                    BackgroundColor{Color::srgb(0.486f, 0.486f, 0.529f, 1.0f)},
                                    BorderRadius::all(4), ScrollbarThumb{})
                             .id();
    engine::EntityCommands scrollbar = commands.spawn(bar_node, Scrollbar{area.id(), 10});
    scrollbar.add_child(thumb);
    view.add_child(scrollbar.id());

    // Being absolute, the handle takes no room in the column. With a height of 5 and a bottom of
    // -5 it lies wholly below the edge it is placed from, clear of the content. It is added last,
    // leaving the title bar and body at positions 0 and 1.
    Node handle_node;
    handle_node.position_type = PositionType::Absolute;
    handle_node.left = Val::px(0);
    handle_node.bottom = Val::px(-5);
    handle_node.width = Val::percent(100);
    handle_node.height = Val::px(5);
    engine::EntityCommands handle = commands.spawn(handle_node);
    handle.observe(engine::named<&on_over_resize_handle>());
    handle.observe(engine::named<&on_out_resize_handle>());
    handle.observe(engine::named<&on_resize_start>());
    handle.observe(engine::named<&on_resize_change>());
    handle.observe(engine::named<&on_resize_end>());
    window.add_child(handle.id());

    // The content carries the window's id, so code holding only the content can name its window in
    // events.
    commands.entity(event->content).insert(UiWindowRef{id});
    commands.entity(dock.entity).add_child(window.id());
}

// The window's entity, id, dock, index and size stay as they are; only the title bar's children
// and the content under the inner node are exchanged.
void on_replace_window_content(engine::Trigger<ReplaceUIWindowContent> event,
                               engine::Query<Entity, const UIWindow&, const engine::Children&> windows,
                               engine::Query<const engine::Children&> children,
                               engine::Res<assets::GameUiAssets> assets, engine::Commands commands) {
    std::optional<Entity> window;
    const engine::Children* parts = nullptr;
    for (auto [entity, w, kids] : windows)
        if (w.id == event->window) {
            window = entity;
            // The binding refers to the component itself, so the pointer stays valid after the
            // loop.
            parts = &kids;
            break;
        }
    if (!window || parts->empty()) return;

    const Entity title_bar = (*parts)[0];
    // The old title and buttons go first, since set_window_title_bar_content only appends. The new
    // minimize and close buttons get the same window id as before.
    if (const engine::Children* old = children.get(title_bar))
        for (Entity child : *old) commands.despawn(child);
    set_window_title_bar_content(commands.entity(title_bar), event->title, *assets, event->window,
                                 event->title_bar_buttons);

    // body → scroll view → scroll area → inner node, each the first child.
    // A window not built by on_add_window may lack them; it keeps its content.
    std::optional<Entity> inner;
    if (parts->size() > 1) {
        Entity node = (*parts)[1];
        inner = node;
        // Three steps down from the body: the first reaches the scroll view, the second the scroll
        // area, the third the inner node. A node without children on the way clears the result and
        // ends the loop.
        for (int depth = 0; depth < 3 && inner; ++depth) {
            const engine::Children* kids = children.get(*inner);
            inner = kids && !kids->empty() ? std::optional<Entity>((*kids)[0]) : std::nullopt;
        }
    }
    if (!inner) {
        logger()->warn("window {} has no content node to refill", event->window);
        return;
    }
    // The inner node survives and only its children are despawned, so its layout settings serve
    // the new content too.
    if (const engine::Children* old = children.get(*inner))
        for (Entity child : *old) commands.despawn(child);
    commands.entity(*inner).add_child(event->content);
    commands.entity(event->content).insert(UiWindowRef{event->window});
}

// Detaches and despawns the window, then closes the gap it leaves in the dock's order. An unknown
// id, such as that of a window already closed, does nothing.
void on_close_window(engine::Trigger<CloseUIWindow> event, engine::Query<Entity, const UIWindow&, const Index&> windows,
                     engine::Query<Entity, const UIWindowDock&> docks, engine::Commands commands) {
    std::optional<std::pair<Entity, DockId>> closing;
    for (auto [entity, w, index] : windows)
        if (w.id == event->window) {
            closing = {entity, w.dock_id};
            break;
        }
    if (!closing) return;
    const auto [entity, dock_id] = *closing;
    // The window is taken out of the dock's children before the despawn; if the dock itself is
    // gone, only the despawn is left to do.
    if (const std::optional<Entity> dock = find_dock(docks, dock_id)) commands.entity(*dock).remove_child(entity);
    commands.despawn(entity);

    std::vector<std::pair<std::size_t, Entity>> rest;
    // The closing window is left out by id, because the query can still hold it while its despawn
    // is only queued.
    for (auto [other, w, index] : windows)
        if (w.dock_id == dock_id && w.id != event->window) rest.emplace_back(index.value, other);
    std::stable_sort(rest.begin(), rest.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Renumbering from 0 keeps the indices dense: closing index 1 of 0, 1, 2, 3 leaves 0, 2, 3,
    // which become 0, 1, 2. Sorting first preserves the order on screen.
    for (std::size_t i = 0; i < rest.size(); ++i) commands.entity(rest[i].second).insert(Index{i});
}

}  // namespace game_ui::window
