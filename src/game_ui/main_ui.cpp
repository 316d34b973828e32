/*
 * Builds the in-game screen as one tree of entities and handles dragging the bar between the game
 * picture and the chat. spawn_main_ui lays out the docks, the centre column and the action bar,
 * and hands the column's other parts to helpers, which prepare their layout nodes first and then
 * spawn from the outside in. Entity ids needed later leave the nested functions through captured
 * locals, so the steps that use them follow the spawning. Afterwards the divider's pointer
 * observers set the cursor, and a drag rewrites the chat root's height while the viewport area
 * absorbs the difference.
 */
#include "src/game_ui/main_ui.hpp"

#include "src/shared/core/game_state.hpp"
#include "src/game_ui/action_bar/bar.hpp"
#include "src/game_ui/chat/input.hpp"
#include "src/game_ui/chat/messages.hpp"
#include "src/game_ui/chat/tabs.hpp"
#include "src/game_ui/readouts.hpp"
#include "src/shared/game_ui/style.hpp"
#include "src/game_ui/toppanel.hpp"
#include "src/shared/game_ui/window.hpp"
#include "src/shared/game_ui/window_ids.hpp"

#include "engine/render/components.hpp"
#include "engine/state/state.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/text_input.hpp"

#include <algorithm>

namespace game_ui {

using engine::ChildSpawner;
using engine::Entity;
using engine::render::Color;
using engine::ui::FlexDirection;
using engine::ui::Node;
using engine::ui::Sides;
using engine::ui::Val;

namespace {

constexpr float kSidePanelWidth = 180;
constexpr int kPanelZ = 10;
// Above kPanelZ, so the thin divider is drawn over the viewport area and is not hidden by its
// neighbours in the centre column.
constexpr int kDividerZ = 100;
constexpr std::size_t kMaxChatInputChars = 255;
const Color kFieldBackground = Color::srgb(0.098f, 0.102f, 0.106f);
const Color kScrollbarBackground = Color::srgb(0.098f, 0.102f, 0.106f, 0.8f);
const Color kThumb = Color::srgb(0.486f, 0.486f, 0.529f);
const Color kTypedText = Color::srgb(0.95f, 0.95f, 0.95f);

// Works on its own copy, so the fields the caller has already set are kept and the caller's node
// is unchanged; column({}) starts from the defaults.
Node column(Node n) {
    n.flex_direction = FlexDirection::Column;
    return n;
}

// Being absolute takes the node out of the flow, so it lies over its parent's picture instead of
// taking up room beside other children.
Node absolute_fill() {
    Node n = style::fill_parent();
    n.position_type = engine::ui::PositionType::Absolute;
    return n;
}

// The order is left, right, top, bottom, not the clockwise order of CSS. The result is plain pixel
// sides, so it serves for padding too, as in the message panel.
Sides border(float left, float right, float top, float bottom) {
    return {Val::px(left), Val::px(right), Val::px(top), Val::px(bottom)};
}


engine::ui::ImageNode picture(const assets::ImageHandle& image) {
    engine::ui::ImageNode node;
    node.image = image;
    return node;
}

// Cells cut from one sheet share the image and the layout and differ only in `cell`, the index
// into that layout.
engine::ui::ImageNode atlas_cell(const assets::ImageHandle& image,
                                 const engine::asset::Handle<engine::asset::TextureAtlasLayout>& layout,
                                 std::uint32_t cell) {
    engine::ui::ImageNode node;
    node.image = image;
    node.atlas = engine::render::TextureAtlas{layout, cell};
    return node;
}

// A side panel: full height, 180 px wide, raised, holding one dock.
Node side_panel() {
    Node n = column({});
    n.height = Val::percent(100);
    // Equal minimum and maximum pin the width, so neither a wide window in the dock nor a narrow
    // screen can change it.
    n.min_width = Val::px(kSidePanelWidth);
    n.max_width = Val::px(kSidePanelWidth);
    n.border = border(2, 2, 0, 2);
    return n;
}

// Besides spawning the panel it writes the fill and text entities of both bars into `bars`. The
// caller publishes that struct as a resource, so this must have run before then.
void spawn_top_panel(ChildSpawner& centre, engine::Commands& commands, const assets::GameUiAssets& assets,
                     const status_bar::StatusAssets& statuses, toppanel::BarEntities& bars) {
    Node top;
    top.width = Val::percent(100);
    // As with the side panels, equal limits fix the size: the panel stays 50 px high whatever it
    // holds.
    top.min_height = Val::px(50);
    top.max_height = Val::px(50);
    top.border = border(2, 2, 1, 2);
    Node background = column(style::fill_parent());
    background.padding = Sides::all(Val::px(2));
    // In a column this pushes the first child, the row of bars, to the top and the status row to
    // the bottom, with the spare height between them.
    background.justify_content = engine::ui::JustifyContent::SpaceBetween;
    background.align_content = engine::ui::AlignContent::Center;
    background.column_gap = Val::px(3);
    Node bars_row;
    bars_row.width = Val::percent(100);
    bars_row.row_gap = Val::px(3);
    Node status_row;
    status_row.width = Val::percent(100);
    status_row.justify_content = engine::ui::JustifyContent::Center;
    status_row.align_content = engine::ui::AlignContent::Center;
    Node status_frame;
    // Together with flex_grow the frame takes the row's width but stops at 150 px, and the row
    // then centres it.
    status_frame.max_width = Val::px(150);
    status_frame.max_height = Val::px(14);
    status_frame.flex_grow = 1;
    status_frame.border = Sides::all(Val::px(1));
    Node strip = style::fill_parent();
    strip.align_items = engine::ui::AlignItems::Center;
    strip.padding.left = Val::px(2);
    strip.column_gap = Val::px(1);
    Node icon;
    // Each status icon starts out of the layout, so it takes no space and the strip looks empty
    // until its display is changed.
    icon.display = engine::ui::Display::None;
    icon.width = Val::px(9);
    icon.height = Val::px(9);
    icon.flex_shrink = 0;

    centre.spawn(TopPanel{}, top, style::raised_bevel(), engine::ui::ZIndex{kPanelZ})
        .with_children([&](ChildSpawner& panel) {
            panel.spawn(background, style::tiled(assets.background_light)).with_children([&](ChildSpawner& content) {
                // Both bars are added to this one row, health before mana, which puts health on
                // the left. The flag passed to spawn_bar is true for health and false for mana.
                const Entity row = content.spawn(bars_row).id();
                std::tie(bars.health_fill, bars.health_text) = toppanel::spawn_bar(row, commands, true, assets, 1.0f);
                std::tie(bars.mana_fill, bars.mana_text) = toppanel::spawn_bar(row, commands, false, assets, 0.3f);
                content.spawn(status_row).with_children([&](ChildSpawner& r) {
                    r.spawn(status_frame, style::sunken_bevel()).with_children([&](ChildSpawner& f) {
                        f.spawn(strip, style::tiled(assets.background_dark)).with_children([&](ChildSpawner& s) {
                            // The same number goes into the StatusIcon and picks the atlas cell,
                            // so icon 3 shows cell 3. Reordering the sheet without the indices
                            // would put the wrong picture on a status.
                            for (std::uint8_t i = 0; i < status_bar::kStatusIcons; ++i)
                                s.spawn(status_bar::StatusIcon{i}, icon,
                                        atlas_cell(statuses.image, statuses.layout, i));
                        });
                    });
                });
            });
        });
}

// The area holds a centred frame with the game picture in it, and the HUD picture, the cooldown
// icons and the readouts are laid over that. All the pictures come in as handles, so nothing is
// loaded here.
void spawn_viewport(ChildSpawner& centre, engine::Commands& commands, const assets::GameUiAssets& assets,
                    const cooldown::CooldownAssets& cooldowns, const camera::GameRenderTexture& game_image,
                    const camera::HudRenderTexture& hud_image, const settings::Settings& settings) {
    Node area;
    // The area takes the height the column's other children leave over, which is why a taller chat
    // makes it shorter. Its minimum is the same constant that chat_height_after_drag keeps free.
    area.flex_grow = 1;
    area.min_width = Val::px(308);
    area.min_height = Val::px(kMinViewportHeight);
    area.max_width = Val::percent(100);
    area.max_height = Val::percent(100);
    area.overflow = engine::ui::Overflow::both(engine::ui::OverflowAxis::Clip);
    area.align_items = engine::ui::AlignItems::Center;
    area.justify_content = engine::ui::JustifyContent::Center;
    Node frame;
    frame.margin = Sides::all(Val::px(2));
    frame.padding = Sides::all(Val::px(1));
    frame.border = Sides::all(Val::px(1));
    Node cooldown_row;
    // Out of the flow and 4 px from the frame's left and bottom edges, so the icons lie on the
    // game picture and do not shrink it.
    cooldown_row.position_type = engine::ui::PositionType::Absolute;
    cooldown_row.left = Val::px(4);
    cooldown_row.bottom = Val::px(4);
    cooldown_row.column_gap = Val::px(3);
    Node group_icon;
    group_icon.width = Val::px(20);
    group_icon.height = Val::px(20);
    group_icon.flex_shrink = 0;
    Node readouts = column({});
    // The readouts hang from the area and not from the frame, so their offsets count from the
    // area's corner, and they take no part in centring the frame.
    readouts.position_type = engine::ui::PositionType::Absolute;
    readouts.left = Val::px(15);
    readouts.top = Val::px(10);
    // A readout is spawned even when its setting is off, only with its display switched off.
    // Turning it on later therefore needs a change to the node, not a new entity.
    const auto readout = [&](bool shown) {
        Node n;
        n.display = shown_if(shown);
        return n;
    };
    const auto readout_text = [&] {
        return style::interface_text("", assets.font_bold, 11, style::kBodyWeight, Color::white());
    };

    centre
        .spawn(game_overlay::GameViewportContainer{}, area, style::tiled(assets.background_light),
               engine::ui::ZIndex{kPanelZ})
        .with_children([&](ChildSpawner& a) {
            a.spawn(game_overlay::GameViewportBorder{}, frame, style::sunken_bevel())
                .with_children([&](ChildSpawner& f) {
                    f.spawn(game_overlay::GameViewport{}, style::fill_parent(), picture(game_image.image))
                        .with_children([&](ChildSpawner& v) {
                            // The HUD picture covers the whole game picture, so it must ignore the
                            // pointer; otherwise it would catch the hits meant for the
                            // GameViewport under it.
                            v.spawn(absolute_fill(), picture(hud_image.image), engine::ui::Pickable::ignore());
                        });
                    f.spawn(cooldown_row, engine::ui::Pickable::ignore()).with_children([&](ChildSpawner& row) {
                        // Groups 0, 1 and 2 pass 1, 257 and 513 to their overlays and show atlas
                        // cells 4, 5 and 6. The overlay is spawned on its own first, because its
                        // id is needed to make it a child of the icon.
                        for (std::uint32_t group = 0; group < 3; ++group) {
                            const Entity overlay =
                                cooldown::spawn_cooldown_overlay(commands, group * 256 + 1, &assets);
                            row.spawn(group_icon, atlas_cell(cooldowns.image, cooldowns.layout, 4 + group),
                                      engine::ui::Pickable::ignore())
                                .add_child(overlay);
                        }
                    });
                });
            a.spawn(readouts).with_children([&](ChildSpawner& r) {
                r.spawn(PingView{}, readout(settings.show_ping), engine::ui::UiText{}, readout_text());
                r.spawn(FpsView{}, readout(settings.show_fps), engine::ui::UiText{}, readout_text());
            });
        });
}

// A 5 px strip that must not shrink, or it would become hard to grab when the column is short of
// height. The observers sit on the strip itself, and the background is a child inside its borders.
void spawn_divider(ChildSpawner& centre, const assets::GameUiAssets& assets) {
    Node divider;
    divider.width = Val::percent(100);
    divider.height = Val::px(5);
    divider.flex_shrink = 0;
    divider.border = border(0, 0, 1, 1);
    centre
        .spawn(ChatDivider{}, divider, style::raised_bevel(), engine::ui::ZIndex{kDividerZ})
        .with_children([&](ChildSpawner& d) { d.spawn(style::fill_parent(), style::tiled(assets.background_light)); })
        .observe(&divider_over)
        .observe(&divider_out)
        .observe(&divider_drag);
}

// Builds the empty chat first and then fills it from `chat`: a tab for each channel, the channel
// buttons, and the lines of the active channel. Messages already held in the state are therefore
// visible as soon as the interface appears.
void spawn_chat(ChildSpawner& centre, engine::Commands& commands, const assets::GameUiAssets& assets,
                const chat::state::ChatState& chat) {
    Node root = column({});
    root.width = Val::percent(100);
    // Only the starting height. divider_drag later overwrites this same field, and it reads the
    // pixel value back from it, so it should stay in pixels.
    root.height = Val::px(kChatHeight);
    root.min_height = Val::px(kMinChatHeight);
    Node strip;
    strip.width = Val::percent(100);
    strip.height = Val::px(22);
    // Shifts the strip down 2 px without moving its siblings, so it overlaps the 2 px top border
    // of the message frame. The ZIndex of 1 given at its spawn keeps it in front there.
    strip.bottom = Val::px(-2);
    strip.padding.left = Val::px(4);
    strip.padding.right = Val::px(4);
    strip.align_items = engine::ui::AlignItems::Stretch;
    strip.justify_content = engine::ui::JustifyContent::SpaceBetween;
    Node tabs_row;
    // The tabs take all the width the buttons leave, which keeps the buttons at the right edge;
    // tabs that do not fit are cut off and do not push the buttons out.
    tabs_row.flex_grow = 1;
    tabs_row.align_items = engine::ui::AlignItems::Stretch;
    tabs_row.overflow = engine::ui::Overflow::both(engine::ui::OverflowAxis::Clip);
    Node buttons;
    buttons.height = Val::px(18);
    Node message_frame;
    message_frame.width = Val::percent(100);
    // With a zero minimum and a zero basis the frame's height is whatever the strip and the input
    // bar leave. Without them a long message history would ask for its own height and press on the
    // input bar.
    message_frame.min_height = Val::px(0);
    message_frame.flex_grow = 1;
    message_frame.flex_basis = Val::px(0);
    message_frame.border = border(2, 2, 2, 0);
    Node message_background = style::fill_parent();
    message_background.padding = Sides::all(Val::px(2));
    Node outer_bevel = style::fill_parent();
    outer_bevel.border = Sides::all(Val::px(1));
    Node inner_bevel = style::fill_parent();
    inner_bevel.flex_shrink = 0;
    inner_bevel.overflow = engine::ui::Overflow::both(engine::ui::OverflowAxis::Hidden);
    inner_bevel.border = Sides::all(Val::px(1));
    Node panel = column(style::fill_parent());
    panel.padding = border(4, 4, 2, 2);
    // Only the vertical axis scrolls. The lines sit in the scroller inside, so the panel is the
    // fixed window and the scroller the long content moving behind it.
    panel.overflow = {engine::ui::OverflowAxis::Visible, engine::ui::OverflowAxis::Scroll};
    Node scroller = column({});
    scroller.width = Val::percent(100);
    scroller.overflow = engine::ui::Overflow::both(engine::ui::OverflowAxis::Clip);
    // Layout lets a clipping node shrink below its content; the lines'
    // column must keep its full height for the panel to scroll through it.
    scroller.flex_shrink = 0;
    Node scrollbar;
    scrollbar.height = Val::percent(100);
    scrollbar.min_width = Val::px(10);
    Node thumb;
    // Absolute, so the thumb can be placed anywhere along the bar without the layout putting it
    // back.
    thumb.position_type = engine::ui::PositionType::Absolute;
    Node input_bar;
    input_bar.width = Val::percent(100);
    input_bar.border = border(2, 2, 0, 2);
    Node input_background = style::fill_parent();
    input_background.padding = Sides::all(Val::px(3));
    Node input_box;
    input_box.width = Val::percent(100);
    input_box.height = Val::px(24);
    input_box.padding = Sides::all(Val::px(3));
    input_box.border = Sides::all(Val::px(1));
    Node field_node;
    field_node.width = Val::percent(100);
    field_node.height = Val::px(16);
    engine::ui::TextInputField field;
    field.max_chars = kMaxChatInputChars;
    // The field starts disabled and takes no typing until something enables it.
    field.enabled = false;
    field.clear_on_submit = true;
    engine::ui::TextInputStyle field_look;
    field_look.text_color = kTypedText;
    field_look.caret_color = kTypedText;
    field_look.placeholder = "Type a message...";

    // Set inside the nested functions and read after them. This relies on with_children running
    // its function before it returns, as the code does throughout.
    Entity panel_e;
    Entity scroller_e;
    Entity tabs_row_e;
    Entity buttons_e;
    centre.spawn(ChatRoot{}, root, style::tiled(assets.background_dark)).with_children([&](ChildSpawner& c) {
        c.spawn(chat::tabs::TabStripRoot{}, strip, engine::ui::ZIndex{1}).with_children([&](ChildSpawner& s) {
            tabs_row_e = s.spawn(chat::tabs::TabsRow{}, tabs_row).id();
            buttons_e = s.spawn(chat::tabs::ChannelButtons{}, buttons).id();
        });
        c.spawn(message_frame, style::raised_bevel()).with_children([&](ChildSpawner& f) {
            f.spawn(message_background, style::tiled(assets.background_light)).with_children([&](ChildSpawner& b) {
                b.spawn(outer_bevel, style::raised_bevel()).with_children([&](ChildSpawner& o) {
                    o.spawn(inner_bevel, style::sunken_bevel()).with_children([&](ChildSpawner& i) {
                        // The panel has to be spawned before the scrollbar, which is built with
                        // its id to know what it scrolls.
                        panel_e = i.spawn(chat::messages::MessagePanel{}, panel,
                                          engine::ui::ScrollPosition{{0, chat::messages::kBottomOffset}},
                                          engine::ui::HoverState{})
                                      .with_children([&](ChildSpawner& p) {
                                          scroller_e = p.spawn(chat::messages::MessageScroller{}, scroller).id();
                                      })
                                      .id();
                        i.spawn(scrollbar, engine::ui::Scrollbar{panel_e, 10},
                                engine::ui::BackgroundColor{kScrollbarBackground})
                            .with_children([&](ChildSpawner& bar) {
                                bar.spawn(engine::ui::ScrollbarThumb{}, thumb, engine::ui::BorderRadius::all(4),
                                          engine::ui::HoverState{}, engine::ui::BackgroundColor{kThumb});
                            });
                    });
                });
            });
        });
        c.spawn(chat::input::ChatInputBar{}, input_bar, style::raised_bevel()).with_children([&](ChildSpawner& bar) {
            bar.spawn(input_background, style::tiled(assets.background_light)).with_children([&](ChildSpawner& b) {
                b.spawn(input_box, style::sunken_bevel(), engine::ui::BackgroundColor{kFieldBackground})
                    .with_children([&](ChildSpawner& box) {
                        // The field is moved into the entity, so this function can serve for one
                        // spawn only; the local is not to be used afterwards.
                        box.spawn(chat::input::ChatInputField{}, field_node, std::move(field), field_look,
                                  engine::ui::UiText{},
                                  style::interface_text("", assets.font_bold, 12, style::kTitleWeight, kTypedText));
                    });
            });
        });
    });

    // The tab whose key equals chat.active is spawned as the active one, and each tab also gets
    // its channel's unread value. Tabs are appended in the order of chat.channels.
    for (const chat::state::ChatChannel& channel : chat.channels) {
        const Entity tab = chat::tabs::spawn_tab_entity(commands, channel.key, channel.name,
                                                        channel.key == chat.active, channel.unread, assets);
        commands.entity(tabs_row_e).add_child(tab);
    }
    chat::tabs::add_channel_buttons(buttons_e, commands, chat, assets);
    // find gives null when no channel has the active key, and the message list then stays empty.
    // Lines of the other channels are not spawned here; they show up only as tabs.
    if (const chat::state::ChatChannel* shown = chat.find(chat.active))
        for (const chat::state::ChatLine& line : shown->messages)
            chat::messages::spawn_message_line(commands, scroller_e, line, chat.active, shown->color, assets);
}

}  // namespace

// Moving up gives a negative dy, so subtracting it makes the chat taller. With a total of 500 the
// maximum is 500 - 228 = 272: from 170, a dy of -30 gives 200 and a dy of -150 would give 320 but
// stops at 272. With a total of 280 only 52 would be left, so the maximum is raised to 80. That
// also keeps the upper bound from falling below the lower one, which std::clamp does not allow.
float chat_height_after_drag(float current, float total, float dy) {
    const float max = std::max(total - kMinViewportHeight, kMinChatHeight);
    return std::clamp(current - dy, kMinChatHeight, max);
}

void spawn_main_ui(engine::Commands commands, engine::Res<camera::GameRenderTexture> game_image,
                   engine::Res<camera::HudRenderTexture> hud_image, engine::Res<assets::GameUiAssets> assets,
                   engine::Res<cooldown::CooldownAssets> cooldown_assets,
                   engine::Res<status_bar::StatusAssets> status_assets, engine::Res<chat::state::ChatState> chat,
                   engine::Res<settings::Settings> settings) {
    // Absolute and as large as its parent, so the interface covers the screen without being placed
    // next to other roots.
    Node root = style::fill_parent();
    root.position_type = engine::ui::PositionType::Absolute;
    Node dock = column(style::fill_parent());
    Node centre = column({});
    centre.flex_grow = 1;
    // The space between the panels, whatever the action bar's cells need:
    // the bar fits its cells to this width, not the other way round.
    centre.flex_basis = Val::px(0);
    // A flex item normally refuses to get narrower than its content. Zero lifts that limit, so
    // wide content cannot push the side panels off the screen.
    centre.min_width = Val::px(0);
    Node action_bar;
    action_bar.width = Val::percent(100);
    action_bar.height = Val::px(42);
    action_bar.padding = Sides::all(Val::px(3));
    action_bar.column_gap = Val::px(2);
    // Without this a tall chat could squeeze the bar; the viewport area is meant to give up the
    // height.
    action_bar.flex_shrink = 0;
    action_bar.overflow = engine::ui::Overflow::both(engine::ui::OverflowAxis::Clip);
    Node right = side_panel();
    right.width = Val::px(kSidePanelWidth);

    // Filled through a reference by spawn_top_panel during the spawning below and stored as a
    // resource at the end.
    toppanel::BarEntities bars;
    // New windows try the right dock (rank 0) before the left one.
    const window::UIWindowDock left_dock{window::next_dock_id()};
    const window::UIWindowDock right_dock{window::next_dock_id()};
    commands
        .spawn(MainUI{}, engine::StateScoped<core::GameState>{core::GameState::InGame}, root,
               engine::render::RenderLayers::layer(camera::kUiLayer))
        .with_children([&](ChildSpawner& main) {
            main.spawn(LeftPanel{}, side_panel(), style::raised_bevel(), engine::ui::ZIndex{kPanelZ})
                .with_children([&](ChildSpawner& p) {
                    p.spawn(left_dock, window::Index{1}, dock, style::tiled(assets->background_light));
                });
            // The order of these calls is the order on screen from top to bottom. The divider lies
            // above the action bar, so the bar moves with the chat's upper edge during a drag.
            main.spawn(centre).with_children([&](ChildSpawner& c) {
                spawn_top_panel(c, commands, *assets, *status_assets, bars);
                spawn_viewport(c, commands, *assets, *cooldown_assets, *game_image, *hud_image, *settings);
                spawn_divider(c, *assets);
                c.spawn(action_bar::ActionBarRoot{}, action_bar, style::tiled(assets->background_dark));
                spawn_chat(c, commands, *assets, *chat);
            });
            main.spawn(RightPanel{}, right, style::raised_bevel(), engine::ui::ZIndex{kPanelZ})
                .with_children([&](ChildSpawner& p) {
                    p.spawn(right_dock, window::Index{0}, window::RightPanelDock{}, dock,
                            style::tiled(assets->background_light));
                });
        });
    // Comes last because `bars` holds the real entities only once the top panel has been spawned;
    // inserting it earlier would publish a copy without them.
    commands.insert_resource(bars);
}

namespace {

// Does nothing without a primary window. The icon is compared through read access first, and
// edit() is called only for a real change, so the window is not touched for an icon it already
// has.
void set_cursor(engine::OptResMut<engine::window::PrimaryWindow>& window, engine::platform::CursorIcon icon) {
    if (window && (*window)->cursor_icon != icon) window->edit().cursor_icon = icon;
}

}  // namespace

void divider_over(engine::Trigger<engine::ui::Pointer<engine::ui::Over>>,
                  engine::OptResMut<engine::window::PrimaryWindow> window) {
    set_cursor(window, engine::platform::CursorIcon::RowResize);
}

// Sets the Default icon, not the one that was shown before the pointer came over the divider.
void divider_out(engine::Trigger<engine::ui::Pointer<engine::ui::Out>>,
                 engine::OptResMut<engine::window::PrimaryWindow> window) {
    set_cursor(window, engine::platform::CursorIcon::Default);
}

void divider_drag(
    engine::Trigger<engine::ui::Pointer<engine::ui::Drag>> event,
    engine::Query<engine::Mut<Node>, const engine::ui::ComputedNode&, engine::With<ChatRoot>> chat,
    engine::Query<const engine::ui::ComputedNode&, engine::With<game_overlay::GameViewportContainer>> viewport) {
    auto chat_root = chat.single();
    const engine::ui::ComputedNode* area = viewport.single();
    // Both sizes are needed for the limit, so the drag is ignored when either entity cannot be
    // had.
    if (!chat_root || !area) return;
    auto& [node, computed] = *chat_root;
    // Reads the height that was set, not the one laid out, so several events before the next
    // layout add up. A height in another unit counts as 0, and the first drag would then start
    // from there and be clamped.
    const float current = node->height.kind == Val::Kind::Px ? node->height.value : 0;
    // The chat and the area trade height, so their sum stays the same during a drag. With 170 and
    // 400 it is 570, which lets the chat grow to 342.
    const float total = computed.logical_size().y + area->logical_size().y;
    node.edit().height = Val::px(chat_height_after_drag(current, total, event->event.delta.y));
}

}  // namespace game_ui
