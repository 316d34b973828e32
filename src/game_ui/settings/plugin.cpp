#include "src/game_ui/settings/plugin.hpp"

#include "src/game_ui/settings/graphics.hpp"
#include "src/game_ui/settings/persistence.hpp"
#include "src/game_ui/settings/state.hpp"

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
        .run_if(engine::resource_changed<Settings>());

    // TODO(options window): observers on_open_options_window, on_select_options_page,
    //   on_flip_setting, on_options_button; sync_toggle_ticks and sync_options_slider
    //   in Update while an OptionsWindow exists.
}

}  // namespace game_ui::settings
