/*
 * Builds a context menu as a full-window cover holding a panel of rows, then keeps it single and
 * on screen. A click travels up from row to panel to cover, and whichever of them handles it stops
 * it there: an enabled row reports its pick and despawns the root, the panel does nothing more,
 * and the cover closes the menu. The root entity ties the parts together, since the rows'
 * observers, the pick event and the closing functions all work on it. The panel opens at the
 * requested point and is moved only once its size has been computed.
 */
#include "src/game_ui/context_menu.hpp"

#include "src/camera/cameras.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/shared/game_ui/style.hpp"

#include "engine/render/components.hpp"
#include "engine/state/state.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/text.hpp"

#include <algorithm>

namespace game_ui::context_menu {

using engine::Entity;
using engine::ui::Node;
using engine::ui::Val;

namespace {

inline constexpr int kContextMenuZ = 99;  // below the first modal dialog (101)
const engine::render::Color kRowHighlight = engine::render::Color::srgb(0.25f, 0.32f, 0.45f);

Entity spawn_separator(engine::Commands& commands) {
    Node line;
    line.width = Val::percent(100);
    line.height = Val::px(1);
    line.margin.top = Val::px(2);
    line.margin.bottom = Val::px(2);
    return commands.spawn(ContextMenuSeparator{}, line, engine::ui::BackgroundColor{style::kDarkBevel}).id();
}

// `index` is the item's place in the menu's whole list, separators counted, and goes out unchanged
// in ContextMenuPicked: with the items Use, separator, Drop, a click on Drop reports 2. `root` is
// needed only by the click observer, which closes the menu.
Entity spawn_row(engine::Commands& commands, const assets::GameUiAssets& assets, const ContextMenuItem& item,
                 std::size_t index, Entity root) {
    Node row;
    row.width = Val::percent(100);
    row.padding = {Val::px(6), Val::px(6), Val::px(3), Val::px(3)};
    row.flex_direction = engine::ui::FlexDirection::Row;
    const Entity row_e = commands
                             .spawn(ContextMenuRow{index}, row,
                                    engine::ui::BackgroundColor{engine::render::Color::transparent()})
                             .id();
    // The label lets the pointer through to its row. It stays on one line,
    // so the panel's size does not depend on where it opens and one move
    // keeps it on screen.
    engine::text::TextLayoutSettings one_line;
    one_line.linebreak = engine::text::LineBreak::NoWrap;
    const Entity label =
        commands
            .spawn(engine::ui::UiText{},
                   style::interface_text(item.label, assets.font_bold, style::kFontSize, style::kBodyWeight,
                                         item.enabled ? style::kTextGrey : style::kDisabledTextGrey),
                   one_line, engine::ui::Pickable::ignore())
            .id();
    commands.entity(row_e).add_child(label);
    // A disabled row ends here without observers, so it never lights up, and a click on it passes
    // to the panel, which stops it: nothing is picked and the menu stays open.
    if (!item.enabled) return row_e;

    using engine::ui::Pointer;
    commands.entity(row_e)
        .observe([row_e](engine::Trigger<Pointer<engine::ui::Over>>,
                         engine::Query<engine::Mut<engine::ui::BackgroundColor>> colours) {
            if (auto c = colours.get(row_e)) c->set({kRowHighlight});
        })
        .observe([row_e](engine::Trigger<Pointer<engine::ui::Out>>,
                         engine::Query<engine::Mut<engine::ui::BackgroundColor>> colours) {
            if (auto c = colours.get(row_e)) c->set({engine::render::Color::transparent()});
        })
        .observe([root](engine::Trigger<Pointer<engine::ui::Click>> t, engine::Query<const ContextMenuRow&> rows,
                        engine::Commands c) {
            t.propagate(false);
            const ContextMenuRow* row = rows.get(t.target());
            if (!row) return;
            // The pick is queued before the despawn, so the root it names is removed only after
            // the event has been sent.
            c.trigger(ContextMenuPicked{root, row->index});
            c.despawn(root);
        });
    return row_e;
}

}  // namespace

// x and y become the panel's top left corner in pixels as they are; a point near the right or
// bottom edge is corrected later by keep_context_menus_on_screen, because the panel's size is not
// known before layout.
Entity ContextMenu::spawn(engine::Commands& commands, const assets::GameUiAssets& assets, float x, float y) && {
    Node cover;
    cover.position_type = engine::ui::PositionType::Absolute;
    cover.width = Val::percent(100);
    cover.height = Val::percent(100);
    const Entity root = commands
                            .spawn(ContextMenuRoot{}, engine::StateScoped<core::GameState>{core::GameState::InGame},
                                   cover, engine::ui::GlobalZIndex{kContextMenuZ},
                                   engine::render::RenderLayers::layer(camera::kUiLayer))
                            .id();
    commands.entity(root).observe([root](engine::Trigger<engine::ui::Pointer<engine::ui::Click>> t, engine::Commands c) {
        t.propagate(false);
        c.despawn(root);
    });

    Node panel;
    panel.position_type = engine::ui::PositionType::Absolute;
    panel.left = Val::px(x);
    panel.top = Val::px(y);
    panel.min_width = Val::px(120);
    panel.padding = engine::ui::Sides::all(Val::px(2));
    panel.border = engine::ui::Sides::all(Val::px(1));
    panel.flex_direction = engine::ui::FlexDirection::Column;
    const Entity panel_e =
        commands.spawn(ContextMenuPanel{}, panel, style::raised_bevel(), style::tiled(assets.background_light)).id();
    // Without this stop, a click on a disabled row, a separator or the panel's padding would climb
    // to the cover's observer and close the menu.
    commands.entity(panel_e).observe(&stop_propagation<engine::ui::Click>);
    commands.entity(root).add_child(panel_e);

    for (std::size_t i = 0; i < items.size(); ++i) {
        const Entity e = items[i].separator ? spawn_separator(commands) : spawn_row(commands, assets, items[i], i, root);
        commands.entity(panel_e).add_child(e);
    }
    return root;
}

void close_other_context_menus(engine::Trigger<engine::OnAdd<ContextMenuRoot>> trigger,
                               engine::Query<Entity, engine::With<ContextMenuRoot>> menus, engine::Commands commands) {
    for (const Entity e : menus)
        if (e != trigger.target()) commands.despawn(e);
}

void close_context_menus_on_escape(engine::Res<engine::input::ButtonInput<engine::input::KeyCode>> keys,
                                   engine::Query<Entity, engine::With<ContextMenuRoot>> menus,
                                   engine::Commands commands) {
    if (!keys->just_pressed(engine::input::KeyCode::Escape)) return;
    for (const Entity e : menus) commands.despawn(e);
}

void keep_context_menus_on_screen(
    engine::Res<engine::window::PrimaryWindow> window,
    engine::Query<engine::Mut<Node>, const engine::ui::ComputedNode&, engine::With<ContextMenuPanel>,
                  engine::Changed<engine::ui::ComputedNode>>
        panels) {
    const float W = static_cast<float>(window->width);
    const float H = static_cast<float>(window->height);
    for (auto [node, computed] : panels) {
        const Node& n = node.get();
        // Clamping compares pixels, so a panel placed in another unit is left where it is.
        if (n.left.kind != Val::Kind::Px || n.top.kind != Val::Kind::Px) continue;
        const engine::Vec2 size = computed.logical_size();
        // The upper bound first: a panel larger than the window keeps to its
        // left or top edge.
        const float left = std::max(std::min(n.left.value, W - size.x), 0.0f);
        // In a window 600 high, a panel 150 high opened at 500 gets min(500, 450) = 450 and moves
        // up; one opened at 200 stays at 200.
        const float top = std::max(std::min(n.top.value, H - size.y), 0.0f);
        // edit() is reached only by a panel that has to move, so one already in place is not
        // written again.
        if (left == n.left.value && top == n.top.value) continue;
        Node& edited = node.edit();
        edited.left = Val::px(left);
        edited.top = Val::px(top);
    }
}

}  // namespace game_ui::context_menu
