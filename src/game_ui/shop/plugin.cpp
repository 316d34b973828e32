#include "src/game_ui/shop/plugin.hpp"

#include "src/shared/core/game_state.hpp"
#include "src/game_ui/interface_parts.hpp"
#include "src/game_ui/shop/state.hpp"
#include "src/game_ui/shop/window.hpp"

#include "engine/state/state.hpp"

namespace game_ui::shop {

void ShopPlugin::build(engine::App& app) const {
    app.init_resource<state::ShopState>();
    app.add_observer(engine::named<&state::on_shop_received>());
    app.add_observer(engine::named<&state::on_shop_closed>());
    app.add_observer(engine::named<&window::on_close_clicked>());
    // One frame: the dialog spawned or dropped, the search read, the dialog
    // refreshed, the thumb placed, each seeing the commands of the one before.
    // open_or_close_window acts only in frames in which ShopState changed.
    app.add_systems(engine::Update, engine::chain(engine::named<&window::open_or_close_window>(),
                                                  engine::named<&window::read_search>(),
                                                  engine::named<&window::refresh_window>(),
                                                  engine::named<&window::sync_shop_slider>()))
        .in_set(InterfacePart::Shop)
        .run_if(engine::in_state(core::GameState::InGame));
}

}  // namespace game_ui::shop
