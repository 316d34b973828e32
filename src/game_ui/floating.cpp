/*
 * Turns a dialog panel from the modal module into a floating window by adding a drag observer and
 * a close button to its title bar. The frame entity is the shared handle: dragging edits its Node,
 * and the close button names it in FloatingDialogClosed. Closing is only announced here; the frame
 * is not despawned by this code, and removing it is left to whoever observes the event.
 */
#include "src/game_ui/floating.hpp"

#include "src/camera/cameras.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/game_ui/context_menu.hpp"
#include "src/shared/game_ui/style.hpp"

#include "engine/render/components.hpp"
#include "engine/state/state.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/pointer.hpp"

namespace game_ui::floating {

using engine::Entity;
using engine::ui::Node;
using engine::ui::Pointer;
using engine::ui::Val;

namespace {

// Under the context menus' 99, so a menu opened over a dialog lies on top of it.
inline constexpr int kFloatingDialogZ = 90;

Entity spawn_close_button(engine::Commands& commands, const assets::GameUiAssets& assets, Entity frame) {
    Node node;
    node.width = Val::px(10);
    node.height = Val::px(10);
    node.border = engine::ui::Sides::all(Val::px(1));
    const Entity button = commands.spawn(node, style::raised_bevel()).id();
    // The picture fills the button inside its bevel, whatever its own size.
    Node fill;
    fill.width = Val::percent(100);
    fill.height = Val::percent(100);
    engine::ui::ImageNode image;
    image.image = assets.window_buttons.close;
    const Entity picture = commands.spawn(fill, std::move(image)).id();
    commands.entity(button).add_child(picture);

    commands.entity(button)
        .observe([frame](engine::Trigger<Pointer<engine::ui::Click>> t, engine::Commands c) {
            // Keeps the click from climbing to the title bar, the button's parent.
            t.propagate(false);
            c.trigger(FloatingDialogClosed{frame});
        })
        // A press on the button is no grip on the title bar: neither the
        // drag's start nor its moves reach the bar.
        .observe(&context_menu::stop_propagation<engine::ui::DragStart>)
        .observe(&context_menu::stop_propagation<engine::ui::Drag>);
    return button;
}

}  // namespace

modal::DialogPanel FloatingDialog::spawn(engine::Commands& commands, const assets::GameUiAssets& assets,
                                         std::string title, const Node& frame) {
    const modal::DialogPanel panel = modal::spawn_dialog_panel(commands, assets, std::move(title), frame);
    commands.entity(panel.frame)
        .insert(FloatingDialogRoot{}, engine::StateScoped<core::GameState>{core::GameState::InGame},
                engine::ui::GlobalZIndex{kFloatingDialogZ}, engine::render::RenderLayers::layer(camera::kUiLayer));

    commands.entity(panel.title_bar)
        .observe([dialog = panel.frame](engine::Trigger<Pointer<engine::ui::Drag>> t,
                                        engine::Query<engine::Mut<Node>> nodes) {
            auto node = nodes.get(dialog);
            if (!node) return;
            const Node& now = node->get();
            // Only an axis given in pixels can take a pixel delta: with left at 100 px and top in
            // percent, a drag by (5, 3) sets left to 105 and leaves top alone. With neither in
            // pixels the observer returns before edit(), and the frame is not written.
            const bool x = now.left.kind == Val::Kind::Px;
            const bool y = now.top.kind == Val::Kind::Px;
            if (!x && !y) return;
            Node& moved = node->edit();
            if (x) moved.left.value += t->event.delta.x;
            if (y) moved.top.value += t->event.delta.y;
        });
    commands.entity(panel.title_bar).add_child(spawn_close_button(commands, assets, panel.frame));
    return panel;
}

}  // namespace game_ui::floating
