#include "src/game_ui/window/plugin.hpp"

#include "engine/window/window.hpp"
#include "src/game_ui/window/components.hpp"
#include "src/game_ui/window/drag.hpp"
#include "src/game_ui/window/minimize.hpp"
#include "src/game_ui/window/open.hpp"
#include "src/game_ui/window/order.hpp"
#include "src/game_ui/window/resize.hpp"
#include "src/game_ui/window/scroll.hpp"
#include "src/game_ui/window/snap.hpp"

namespace game_ui::window {

void UIWindowPlugin::build(engine::App& app) const {
    using engine::named;
    app.init_resource<CurrentDockHover>();
    // Read by on_window_scroll; the window layer writes them.
    app.add_message<engine::window::MouseWheel>();

    app.add_systems(engine::Update, named(&check_dock_hover, "game_ui::window::check_dock_hover"));
    app.add_systems(engine::Update,
                    engine::chain(named(&update_preview_order, "game_ui::window::update_preview_order"),
                                  named(&apply_preview_order, "game_ui::window::apply_preview_order"),
                                  named(&check_window_position_changed,
                                        "game_ui::window::check_window_position_changed"),
                                  named(&snap_window_to_place, "game_ui::window::snap_window_to_place"),
                                  named(&window_follow_pointer, "game_ui::window::window_follow_pointer")));
    app.add_systems(engine::Update,
                    engine::group(named(&resize_window, "game_ui::window::resize_window"),
                                  named(&on_window_scroll, "game_ui::window::on_window_scroll"),
                                  named(&animate_minimize_window, "game_ui::window::animate_minimize_window")));

    app.add_observer(named(&on_add_window, "game_ui::window::on_add_window"));
    app.add_observer(named(&on_close_window, "game_ui::window::on_close_window"));
    app.add_observer(named(&on_minimize_window, "game_ui::window::on_minimize_window"));
    app.add_observer(named(&on_replace_window_content, "game_ui::window::on_replace_window_content"));
    app.add_observer(named(&on_commit_order, "game_ui::window::on_commit_order"));
    app.add_observer(named(&on_rollback_order, "game_ui::window::on_rollback_order"));
    app.add_observer(named(&on_transfer_window, "game_ui::window::on_transfer_window"));
    app.add_observer(named(&on_pointer_enter_dock, "game_ui::window::on_pointer_enter_dock"));
    app.add_observer(named(&on_pointer_leave_dock, "game_ui::window::on_pointer_leave_dock"));
    app.add_observer(named(&on_window_despawned, "game_ui::window::on_window_despawned"));
}

}  // namespace game_ui::window
