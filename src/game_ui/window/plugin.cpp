/*
 * Wires the window code into the app: one resource, the wheel message type, the per-frame systems
 * and the observers. The systems run in the Windows step of Update, and all but the hover check
 * form one chain. Order matters in that chain, since apply_preview_order sorts by the PreviewIndex
 * values that update_preview_order has just written. The observers stand outside the chain and run
 * when their event is triggered.
 */
#include "src/game_ui/window/plugin.hpp"

#include "engine/window/window.hpp"
#include "src/shared/game_ui/window.hpp"
#include "src/shared/core/frame_steps.hpp"
#include "src/game_ui/window/drag.hpp"
#include "src/game_ui/window/minimize.hpp"
#include "src/game_ui/window/open.hpp"
#include "src/game_ui/window/order.hpp"
#include "src/game_ui/window/resize.hpp"
#include "src/game_ui/window/scroll.hpp"
#include "src/game_ui/window/snap.hpp"

namespace game_ui::window {

void UIWindowPlugin::build(engine::App& app) const {
    app.init_resource<CurrentDockHover>();
    // Read by on_window_scroll; the window layer writes them.
    app.add_message<engine::window::MouseWheel>();

    // Registered apart from the chain below, so nothing here fixes whether it runs before or after
    // those systems.
    app.add_systems(engine::Update, engine::named<&check_dock_hover>()).in_set(core::UpdateStep::Windows);
    // A dragged window is ordered and placed first; resizing, scrolling and
    // folding follow, each on the windows as the one before left them.
    app.add_systems(engine::Update,
                    engine::chain(engine::named<&update_preview_order>(),
                                  engine::named<&apply_preview_order>(),
                                  engine::named<&check_window_position_changed>(),
                                  engine::named<&snap_window_to_place>(),
                                  engine::named<&window_follow_pointer>(),
                                  engine::named<&resize_window>(),
                                  engine::named<&on_window_scroll>(),
                                  engine::named<&animate_minimize_window>()))
        .in_set(core::UpdateStep::Windows);

    // Some observers depend on others: on_transfer_window triggers RollbackOrder when its target
    // dock is missing, and on_rollback_order must be registered for that drop to be undone.
    app.add_observer(engine::named<&on_add_window>());
    app.add_observer(engine::named<&on_close_window>());
    app.add_observer(engine::named<&on_minimize_window>());
    app.add_observer(engine::named<&on_replace_window_content>());
    app.add_observer(engine::named<&on_commit_order>());
    app.add_observer(engine::named<&on_rollback_order>());
    app.add_observer(engine::named<&on_transfer_window>());
    app.add_observer(engine::named<&on_pointer_enter_dock>());
    app.add_observer(engine::named<&on_pointer_leave_dock>());
    app.add_observer(engine::named<&on_window_despawned>());
}

}  // namespace game_ui::window
