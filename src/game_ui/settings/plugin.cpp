#include "src/game_ui/settings/plugin.hpp"

#include "src/game_ui/interface_parts.hpp"
#include "src/game_ui/settings/graphics.hpp"
#include "src/game_ui/settings/persistence.hpp"
#include "src/shared/game_ui/settings.hpp"
#include "src/game_ui/settings/window.hpp"

namespace game_ui::settings {

void SettingsPlugin::build(engine::App& app) const {
    const Settings loaded = persistence::load_settings(persistence::settings_path());
    app.insert_resource(persistence::WrittenSettings{persistence::settings_to_json(loaded)});
    app.insert_resource(loaded);

    // Both run in the first frame too (the resource counts as changed when
    // inserted): the present mode is applied at once, and the save finds the
    // loaded text unchanged and writes nothing.
    app.add_systems(engine::Update,
                    engine::group(engine::named<&persistence::save_settings>(),
                                  engine::named<&graphics::apply_present_mode>()))
        .in_set(InterfacePart::Settings)
        .run_if(engine::resource_changed<Settings>());

    app.add_observer(engine::named<&window::on_open_options_window>());
    app.add_observer(engine::named<&window::on_select_options_page>());
    app.add_observer(engine::named<&window::on_flip_setting>());
    app.add_observer(engine::named<&window::on_options_button>());
    // In every state, while the dialog is open.
    app.add_systems(engine::Update, engine::chain(engine::named<&window::sync_toggle_ticks>(),
                                                  engine::named<&window::sync_options_slider>()))
        .in_set(InterfacePart::Settings)
        .run_if(engine::any_with_component<window::OptionsWindow>());
}

}  // namespace game_ui::settings
