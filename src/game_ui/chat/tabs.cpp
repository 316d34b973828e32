/*
 * Builds the channel tabs and the small buttons that go with them, and restyles them as the model
 * changes. Opening or closing a channel rebuilds the whole row from ChatState, an activation
 * restyles the existing tabs and replaces the buttons, and an appended line touches only its
 * channel's title. Clicks do not change the model here: their handlers trigger events that the
 * chat's observers answer. Restyling relies on the node structure that spawn_tab_entity creates,
 * so the two must change together.
 */
#include "src/game_ui/chat/tabs.hpp"

#include "src/shared/game_ui/style.hpp"
#include "text_outline/component.hpp"

#include "engine/ui/pointer.hpp"
#include "engine/ui/text.hpp"

namespace game_ui::chat::tabs {

using engine::ui::Node;
using engine::ui::Sides;
using engine::ui::Val;

namespace {

const Color kButtonText = Color::srgb(0.95f, 0.95f, 0.95f);
// Shared by spawning and restyling, so that a restyled tab matches a freshly built one.
constexpr float kInactiveBottomBorder = 2;


// The result refers into `assets` and must not outlive them.
const assets::ImageHandle& tab_background(const assets::GameUiAssets& assets, bool active) {
    return active ? assets.background_light : assets.background_dark;
}

// Inactive tabs keep the red title while their channel is unread.
Color title_color(const state::ChatState& state, ChatChannelKey key, ChatChannelKey shown) {
    // The shown channel is tested first, so its title is never red. `shown` is a parameter so that
    // an activation can colour by its event's key.
    if (key == shown) return kActiveTitle;
    const state::ChatChannel* channel = state.find(key);
    return channel && channel->unread ? kUnreadTitle : kInactiveTitle;
}

// Edits only when the colour differs, so an unchanged title is not marked as changed. A text
// without sections is left alone.
void set_title_color(engine::Mut<engine::text::Text>& text, Color color) {
    if (!text->sections.empty() && !(text->sections[0].color == color)) text.edit().sections[0].color = color;
}

// A button of the pair: 18 × 18, 2 px lower than the flow puts it, on the
// light background, its label in the toolkit's built-in font.
Entity spawn_strip_button(engine::Commands& commands, const assets::GameUiAssets& assets, std::string label) {
    Node button;
    button.width = Val::px(18);
    button.height = Val::px(18);
    button.bottom = Val::px(-2);
    button.align_items = engine::ui::AlignItems::Center;
    button.justify_content = engine::ui::JustifyContent::Center;
    button.border = {Val::px(1), Val::px(1), Val::px(1), Val::px(0)};
    const engine::ui::BorderColor bevel{.left = style::kLightBevel,
                                        .right = style::kDarkBevel,
                                        .top = style::kLightBevel,
                                        .bottom = Color::linear(0, 0, 0, 1)};
    // Absolute positioning takes the fill out of the button's flow, so the label alone is centred.
    // The fill is spawned first to lie beneath the label.
    Node fill;
    fill.position_type = engine::ui::PositionType::Absolute;
    fill.width = Val::percent(100);
    fill.height = Val::percent(100);
    const Entity button_e = commands.spawn(button, bevel).id();
    commands.entity(button_e).with_children([&](engine::ChildSpawner& children) {
        children.spawn(fill, style::tiled(assets.background_light));
        children.spawn(engine::ui::UiText{},
                       style::interface_text(std::move(label), {}, 13, style::kBodyWeight, kButtonText));
    });
    // The button has no parent yet; the caller adds the click handler and attaches it, which
    // settles its place among the buttons.
    return button_e;
}

void rebuild_tab_row(engine::Commands& commands, const state::ChatState& state, const assets::GameUiAssets& assets,
                     const engine::Query<Entity, engine::With<TabsRow>>& rows,
                     const engine::Query<Entity, engine::With<ChannelTab>>& tabs) {
    // Looked up before anything is despawned, so without a row the existing tabs stay.
    const auto row = rows.single();
    if (!row) return;
    for (const Entity tab : tabs) commands.despawn(tab);
    // Follows the order of `channels`, so the local tab comes first and a newly opened one last.
    for (const state::ChatChannel& channel : state.channels) {
        const Entity tab =
            spawn_tab_entity(commands, channel.key, channel.name, channel.key == state.active, channel.unread, assets);
        commands.entity(*row).add_child(tab);
    }
}

}  // namespace

Entity spawn_tab_entity(engine::Commands& commands, ChatChannelKey key, std::string name, bool active, bool unread,
                        const assets::GameUiAssets& assets) {
    Node tab;
    tab.height = Val::px(22);
    // Tabs grow into spare room up to this width and shrink when the row gets crowded.
    tab.max_width = Val::px(90);
    tab.flex_grow = 1;
    tab.flex_shrink = 1;
    tab.border = Sides::all(Val::px(2));
    tab.border.bottom = Val::px(active ? 0 : kInactiveBottomBorder);
    const engine::ui::BorderColor bevel{.left = style::kLightBevel,
                                        .right = style::kDarkBevel,
                                        .top = style::kLightBevel,
                                        .bottom = style::kLightBevel};
    Node background;
    background.width = Val::percent(100);
    background.height = Val::percent(100);
    background.padding = Sides::all(Val::px(2));
    background.flex_grow = 1;
    Node title;
    title.height = Val::percent(100);
    title.flex_grow = 1;
    engine::text::TextLayoutSettings centred;
    centred.justify = engine::text::Justify::Center;
    // The same choice as title_color makes, but from the flags passed in; being active wins over
    // being unread.
    const Color color = active ? kActiveTitle : unread ? kUnreadTitle : kInactiveTitle;

    // The tab and its title both carry the key, so each can be matched to a channel by its own
    // query. The higher index draws the active tab over its neighbours.
    auto tab_e = commands.spawn(ChannelTab{key}, tab, bevel, engine::ui::ZIndex{active ? 1 : 0});
    tab_e.with_children([&](engine::ChildSpawner& t) {
        // The background must stay the tab's first child, because restyle_tabs_on_activate changes
        // the image of child 0.
        t.spawn(background, style::tiled(tab_background(assets, active))).with_children([&](engine::ChildSpawner& b) {
            b.spawn(ChannelTabTitle{key}, title, engine::ui::UiText{},
                    style::interface_text(std::move(name), assets.font_bold, 10, style::kTitleWeight, color),
                    centred, text_outline::component::TextOutline{});
        });
    });
    // Captures the key alone, since a reference into `channels` could dangle once channels open or
    // close. The active channel is read at click time: clicking the shown tab does nothing, so the
    // panel is neither redrawn nor thrown back to the bottom.
    tab_e.observe([key](engine::Trigger<engine::ui::Pointer<engine::ui::Click>>, engine::Res<state::ChatState> state,
                        engine::Commands c) {
        if (!(key == state->active)) c.trigger(events::ActivateChannel{key});
    });
    return tab_e.id();
}

void add_channel_buttons(Entity buttons, engine::Commands& commands, const state::ChatState& state,
                         const assets::GameUiAssets& assets) {
    // The old buttons have to go, because a close button keeps the key of the channel it was built
    // for.
    if (const auto* children = commands.world().get<engine::Children>(buttons))
        for (const Entity child : *children) commands.despawn(child);
    const state::ChatChannel* active = state.find(state.active);
    // The local channel is not closable, so while it is shown "+" is the only button.
    if (active && active->closable) {
        const Entity close = spawn_strip_button(commands, assets, "\u00D7");
        commands.entity(close).observe(
            [key = active->key](engine::Trigger<engine::ui::Pointer<engine::ui::Click>>, engine::Commands c) {
                c.trigger(events::CloseChannel{key});
            });
        commands.entity(buttons).add_child(close);
    }
    // Attached after the close button, so "+" stays last whether or not the other is there.
    const Entity open = spawn_strip_button(commands, assets, "+");
    commands.entity(open).observe([](engine::Trigger<engine::ui::Pointer<engine::ui::Click>>, engine::Commands c) {
        c.trigger(events::OpenChannelsDialog{});
    });
    commands.entity(buttons).add_child(open);
}

void rebuild_tabs_on_open(engine::Trigger<events::ChannelOpenedUi>, engine::Commands commands,
                          engine::Res<state::ChatState> state, engine::Res<assets::GameUiAssets> assets,
                          engine::Query<Entity, engine::With<TabsRow>> rows,
                          engine::Query<Entity, engine::With<ChannelTab>> tabs) {
    // The activation triggered before this event has already replaced the buttons, so only the row
    // has to catch up.
    rebuild_tab_row(commands, *state, *assets, rows, tabs);
}

void rebuild_tabs_on_close(engine::Trigger<events::ChannelClosedUi>, engine::Commands commands,
                           engine::Res<state::ChatState> state, engine::Res<assets::GameUiAssets> assets,
                           engine::Query<Entity, engine::With<TabsRow>> rows,
                           engine::Query<Entity, engine::With<ChannelTab>> tabs) {
    // Closing a channel that is not being viewed triggers no activation. The buttons then stay as
    // they are, which is right because they belong to the viewed channel.
    rebuild_tab_row(commands, *state, *assets, rows, tabs);
}

void restyle_tabs_on_activate(
    engine::Trigger<events::ActivateChannel> event, engine::Commands commands,
    engine::Res<assets::GameUiAssets> assets, engine::Res<state::ChatState> state,
    engine::Single<Entity, engine::With<ChannelButtons>> buttons,
    engine::Query<const ChannelTab&, engine::Mut<Node>, engine::Mut<engine::ui::ZIndex>, const engine::Children*>
        tab_nodes,
    engine::Query<engine::Mut<engine::ui::ImageNode>> images,
    engine::Query<const ChannelTabTitle&, engine::Mut<engine::text::Text>> titles) {
    // When a channel is being opened, its tab does not exist yet at this point; the rebuild on
    // ChannelOpenedUi adds it in the active style.
    const ChatChannelKey shown = event->key;
    // The model ignores a key that is not open, and the same test here keeps the tabs in agreement
    // with it.
    if (!state->is_open(shown)) return;
    for (auto [tab, node, z, children] : tab_nodes) {
        const bool active = tab.key == shown;
        node.edit().border.bottom = Val::px(active ? 0 : kInactiveBottomBorder);
        z.edit().value = active ? 1 : 0;
        if (children && !children->empty())
            if (auto image = images.get((*children)[0])) image->edit().image = tab_background(*assets, active);
    }
    for (auto [title, text] : titles) set_title_color(text, title_color(*state, title.key, shown));
    // Reads state.active rather than the event's key, so it depends on on_activate_channel having
    // run first.
    add_channel_buttons(*buttons, commands, *state, *assets);
}

void on_message_appended_ui_tabs(engine::Trigger<events::MessageAppendedUi> event,
                                 engine::Res<state::ChatState> state,
                                 engine::Query<const ChannelTabTitle&, engine::Mut<engine::text::Text>> titles) {
    if (!state->is_open(event->channel)) return;
    // The append sets `unread` before it triggers this event, so a line stored out of view turns
    // its title red here. A line in the viewed channel yields the active colour, which that title
    // normally has already.
    const Color color = title_color(*state, event->channel, state->active);
    for (auto [title, text] : titles)
        if (title.key == event->channel) set_title_color(text, color);
}

}  // namespace game_ui::chat::tabs
