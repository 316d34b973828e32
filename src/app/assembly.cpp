#include "src/app/assembly.hpp"

#include "src/agent/plugin.hpp"
#include "src/camera/cameras.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/core/plugin.hpp"
#include "src/game_ui/plugin.hpp"
#include "src/items/plugin.hpp"
#include "src/map/plugin.hpp"
#include "src/network/plugin.hpp"
#include "src/overlay/plugin.hpp"
#include "src/player/plugin.hpp"
#include "text_outline/plugin.hpp"

#include "engine/diag/plugin.hpp"

namespace app {

engine::DefaultPlugins client_default_plugins(LogLayerFactory log_layer) {
    engine::DefaultPlugins defaults;
    defaults.image_sampling = engine::render::gl::SamplerDesc::nearest();
    defaults.log.level = spdlog::level::info;
    defaults.log.custom_layer = std::move(log_layer);
    defaults.window.title = kWindowTitle;
    defaults.window.width = 1280;
    defaults.window.height = 720;
    defaults.window.min_width = 668;
    defaults.window.min_height = 405;
    // Until the user's setting is applied in the first frame.
    defaults.window.present_mode = engine::window::PresentMode::AutoNoVsync;
    defaults.window.class_name = "velmoran.client";
    return defaults;
}

void assemble(engine::App& app, LogLayerFactory log_layer, engine::window::WindowMode window_mode) {
    app.add_plugin(engine::diag::FrameTimeDiagnosticsPlugin{});
    engine::DefaultPlugins defaults = client_default_plugins(std::move(log_layer));
    defaults.window.mode = window_mode;
    app.add_plugin(std::move(defaults));

    // Neither depends on the other.
    app.add_systems(engine::Startup, engine::group(engine::named<&camera::spawn_ui_camera>(),
                                                   engine::named<&camera::spawn_game_camera>()));

    app.add_plugin(text_outline::TextOutlinePlugin{});
    app.add_plugin(core::CorePlugin{});
    app.add_plugin(agent::AgentPlugin{});
    app.add_plugin(map::MapPlugin{});
    app.add_plugin(game_ui::GameUiPlugin{});
    app.add_plugin(items::ItemsPlugin{});
    app.add_plugin(player::PlayerPlugin{});
    app.add_plugin(network::NetworkPlugin{});
    app.add_plugin(overlay::OverlayPlugin{});

    // Entities marked StateScoped<GameState> are despawned when their value is
    // left; the engine does that for every state.
    app.init_state(core::GameState::LoadingAssets);
}

const std::vector<AcceptedConflict>& accepted_conflicts() {
    // Each of the interface systems below writes the Node (or the Text) of
    // its own entities only: the window it previews, resizes or folds, the
    // game view frame, an open context menu, a bar's fill, a slider's thumb,
    // a switch's tick, a window's readouts, the top bar's texts and fills,
    // the frame-rate and ping readouts, a creature's name.
    static constexpr const char* kOwnNodes = "each writes the Node of its own entities only";
    static constexpr const char* kOwnTexts = "each writes the Text of its own entities only";
    // The minimap writes the cut of its own image node, item icons the
    // sprite their animator is on; no entity is both.
    static constexpr const char* kOwnImages = "each writes the ImageNode of its own entities only";
    static constexpr const char* kSpinnerDots = "the spinner's dots are written by no other system";
    // The login screens' systems run only in a login phase, the game
    // windows' only while a game is played.
    static constexpr const char* kLoginOrPlay = "login screens and game windows are never up together";
    // A waiting login attempt and a running sign-in or token request never
    // exist together: the sign-in starts as the attempt is settled, and the
    // token is asked for from the character list, after both.
    static constexpr const char* kOneLoginStep = "a waiting login attempt and a running account request never coexist";
    // Depth goes only to what has a DrawOrder (map sprites, creatures); the
    // HUD roots and the HUD camera have none.
    static constexpr const char* kDrawnApart = "draw order writes only entities with a DrawOrder, the overlay none";
    // Effects and missiles keep their own instance buffer and materials,
    // map items theirs.
    static constexpr const char* kOwnInstances = "each kind adds, fills and rebinds only its own buffer and materials";
    // Floating texts and text messages are world texts of their own: the
    // positioning moves only them (no DrawOrder, not HUD roots, never the
    // camera), and neither module moves the other's.
    static constexpr const char* kOwnWorldTexts = "each writes the Transform of its own entities only";
    // Creature plates exist only in the game, the login screens only outside it.
    static constexpr const char* kLoginApart = "creature plates and the login screens never exist at once";
    // The drag ghost is an interface root of its own that only its own
    // system moves; the windows and the spinner move theirs.
    static constexpr const char* kGhostAlone = "the drag ghost is moved by no other system";
    // Every item icon and status icon adds an atlas layout of its own and no
    // system changes another's.
    static constexpr const char* kOwnLayouts = "each only adds atlas layouts for its own icons";
    static constexpr const char* kOutlineApart = "the hover outline is an entity of its own, neither creature nor plate";
    // Only the player module moves the game camera, which has no DrawOrder
    // and is no world text or outline.
    static constexpr const char* kCameraApart = "the game camera is moved by the player module only";
    static const std::vector<AcceptedConflict> list = {
        {"Startup: core::effects::setup_resources / agent::instancing::init_instances_buffer: resource engine::asset::Assets<engine::asset::StorageBuffer>",
         kOwnInstances},
        {"Startup: core::effects::setup_resources / items::instancing::setup_resources: "
         "resource engine::asset::Assets<engine::asset::StorageBuffer>",
         kOwnInstances},
        {"Startup: agent::instancing::init_instances_buffer / items::instancing::setup_resources: "
         "resource engine::asset::Assets<engine::asset::StorageBuffer>",
         "each only adds its own instance buffer"},
        {"Startup: game_ui::action_bar::setup_action_bar_assets / game_ui::assets::setup_game_ui_assets: "
         "resource engine::asset::AssetServer",
         "each asks for its own files and adds its own atlas layout"},
        {"Startup: game_ui::action_bar::setup_action_bar_assets / game_ui::cooldown::setup_cooldown_assets: "
         "resource engine::asset::AssetServer, resource engine::asset::Assets<engine::asset::TextureAtlasLayout>",
         "each asks for its own files and adds its own atlas layout"},
        {"Startup: game_ui::action_bar::setup_action_bar_assets / game_ui::status_bar::setup_status_assets: "
         "resource engine::asset::AssetServer, resource engine::asset::Assets<engine::asset::TextureAtlasLayout>",
         "each asks for its own files and adds its own atlas layout"},
        {"Startup: game_ui::assets::setup_game_ui_assets / game_ui::cooldown::setup_cooldown_assets: "
         "resource engine::asset::AssetServer",
         "both only ask for files to load; each keeps its own handles"},
        {"Startup: game_ui::assets::setup_game_ui_assets / game_ui::status_bar::setup_status_assets: "
         "resource engine::asset::AssetServer",
         "each asks for its own files and adds its own atlas layout"},
        {"Startup: game_ui::cooldown::setup_cooldown_assets / game_ui::status_bar::setup_status_assets: "
         "resource engine::asset::AssetServer, resource engine::asset::Assets<engine::asset::TextureAtlasLayout>",
         "each asks for its own files and adds its own atlas layout"},
        {"Update: core::missiles::fly_missiles / agent::movement::move_agent: engine::Transform, map::draw_order::DrawOrder",
         "missiles and creatures each move only their own entities"},
        {"Update: core::missiles::fly_missiles / agent::movement::teleport_agents: engine::Transform",
         "missiles and creatures each move only their own entities"},
        {"Update: core::floating_text::tick_hit_points / agent::hud::update_display_name_color: engine::text::Text",
         kOwnTexts},
        {"Update: core::floating_text::tick_hit_points / game_ui::skills::window::update_skills_window: engine::text::Text", kOwnTexts},
        {"Update: core::floating_text::tick_hit_points / game_ui::shop::window::refresh_window: engine::text::Text", kOwnTexts},
        {"Update: core::floating_text::tick_hit_points / game_ui::action_bar::hotkey_dialog::refresh_hotkey_dialog: "
         "engine::text::Text",
         kOwnTexts},
        {"Update: core::floating_text::tick_hit_points / game_ui::settings::window::sync_options_slider: engine::text::Text", kOwnTexts},
        {"Update: core::floating_text::tick_hit_points / game_ui::toppanel::update_bar: engine::text::Text", kOwnTexts},
        {"Update: core::floating_text::tick_hit_points / game_ui::update_ping: engine::text::Text", kOwnTexts},
        {"Update: core::floating_text::tick_hit_points / game_ui::update_fps: engine::text::Text", kOwnTexts},
        {"Update: core::floating_text::tick_hit_points / game_ui::login::form::update_password_display: engine::text::Text", kOwnTexts},
        {"Update: core::floating_text::tick_hit_points / items::split_dialog::sync_split_slider: engine::text::Text",
         kOwnTexts},
        {"Update: core::floating_text::tick_hit_points / items::inventory::update_capacity: engine::text::Text",
         kOwnTexts},
        {"Update: core::floating_text::tick_speech_blocks / agent::hud::update_display_name_color: engine::text::Text",
         kOwnTexts},
        {"Update: core::floating_text::tick_speech_blocks / game_ui::skills::window::update_skills_window: engine::text::Text", kOwnTexts},
        {"Update: core::floating_text::tick_speech_blocks / game_ui::shop::window::refresh_window: engine::text::Text", kOwnTexts},
        {"Update: core::floating_text::tick_speech_blocks / game_ui::action_bar::hotkey_dialog::refresh_hotkey_dialog: "
         "engine::text::Text",
         kOwnTexts},
        {"Update: core::floating_text::tick_speech_blocks / game_ui::settings::window::sync_options_slider: engine::text::Text", kOwnTexts},
        {"Update: core::floating_text::tick_speech_blocks / game_ui::toppanel::update_bar: engine::text::Text", kOwnTexts},
        {"Update: core::floating_text::tick_speech_blocks / game_ui::update_ping: engine::text::Text", kOwnTexts},
        {"Update: core::floating_text::tick_speech_blocks / game_ui::update_fps: engine::text::Text", kOwnTexts},
        {"Update: core::floating_text::tick_speech_blocks / game_ui::login::form::update_password_display: engine::text::Text", kOwnTexts},
        {"Update: core::floating_text::tick_speech_blocks / items::split_dialog::sync_split_slider: engine::text::Text",
         kOwnTexts},
        {"Update: core::floating_text::tick_speech_blocks / items::inventory::update_capacity: engine::text::Text",
         kOwnTexts},
        {"Update: agent::hud::apply_hud_settings / game_ui::login::form::update_password_display: engine::Visibility",
         kLoginApart},
        {"Update: agent::hud::update_hud_bar_ratios / game_ui::skills::window::update_skills_window: agent::hud::HudBar",
         "creature plates' bars and the skills window's bars are different entities"},
        {"Update: agent::hud::update_hud_bar_ratios / game_ui::toppanel::update_bar: agent::hud::HudBar",
         "creature plates' bars and the top bar's bars are different entities"},
        {"Update: agent::hud::update_display_name_color / game_ui::skills::window::update_skills_window: "
         "engine::text::Text", kOwnTexts},
        {"Update: agent::hud::update_display_name_color / game_ui::shop::window::refresh_window: engine::text::Text",
         kOwnTexts},
        {"Update: agent::hud::update_display_name_color / game_ui::action_bar::hotkey_dialog::refresh_hotkey_dialog: "
         "engine::text::Text",
         kOwnTexts},
        {"Update: agent::hud::update_display_name_color / game_ui::settings::window::sync_options_slider: "
         "engine::text::Text", kOwnTexts},
        {"Update: agent::hud::update_display_name_color / game_ui::toppanel::update_bar: engine::text::Text", kOwnTexts},
        {"Update: agent::hud::update_display_name_color / game_ui::update_ping: engine::text::Text", kOwnTexts},
        {"Update: agent::hud::update_display_name_color / game_ui::update_fps: engine::text::Text", kOwnTexts},
        {"Update: agent::hud::update_display_name_color / game_ui::login::form::update_password_display: "
         "engine::text::Text", kLoginApart},
        {"Update: agent::hud::update_display_name_color / items::split_dialog::sync_split_slider: engine::text::Text",
         kOwnTexts},
        {"Update: agent::hud::update_display_name_color / items::inventory::update_capacity: engine::text::Text",
         kOwnTexts},
        {"Update: agent::hud::update_hud_bar_colors / game_ui::login::title::animate_spinner: "
         "engine::ui::BackgroundColor", kLoginApart},
        {"Update: agent::hud::update_hud_bar_colors / game_ui::login::charlist::update_row_highlight: "
         "engine::ui::BackgroundColor", kLoginApart},
        {"Update: agent::hud::update_hud_bar_colors / game_ui::shop::window::refresh_window: engine::ui::BackgroundColor",
         "bar fills and the shop's rows are different entities"},
        {"Update: agent::hud::update_hud_bar_colors / game_ui::action_bar::target_dialog::update_aim_options: "
         "engine::ui::BackgroundColor",
         "each colours only its own entities"},
        {"Update: agent::hud::update_hud_bar_colors / game_ui::action_bar::spell_dialog::update_spell_row_highlight: "
         "engine::ui::BackgroundColor",
         "each colours only its own entities"},
        {"Update: agent::hud::update_hud_bar_colors / game_ui::button::panel_button_hover: engine::ui::BackgroundColor",
         "bar fills and panel buttons are different entities"},
        {"Update: agent::hud::resize_hud_fill / game_ui::window::update_preview_order: engine::ui::Node", kOwnNodes},
        {"Update: agent::hud::resize_hud_fill / game_ui::window::resize_window: engine::ui::Node", kOwnNodes},
        {"Update: agent::hud::resize_hud_fill / game_ui::window::animate_minimize_window: engine::ui::Node", kOwnNodes},
        {"Update: agent::hud::resize_hud_fill / game_ui::shop::window::sync_shop_slider: engine::ui::Node", kOwnNodes},
        {"Update: agent::hud::resize_hud_fill / game_ui::settings::window::sync_toggle_ticks: "
         "engine::ui::Node", kOwnNodes},
        {"Update: agent::hud::resize_hud_fill / game_ui::settings::window::sync_options_slider: "
         "engine::ui::Node", kOwnNodes},
        {"Update: agent::hud::resize_hud_fill / game_ui::game_overlay::update_viewport_size: "
         "engine::ui::Node", kOwnNodes},
        {"Update: agent::hud::resize_hud_fill / game_ui::apply_overlay_text_settings: "
         "engine::ui::Node",
         kOwnNodes},
        {"Update: agent::hud::resize_hud_fill / game_ui::context_menu::keep_context_menus_on_screen: "
         "engine::ui::Node", kOwnNodes},
        {"Update: agent::hud::resize_hud_fill / items::split_dialog::sync_split_slider: engine::ui::Node",
         kOwnNodes},
        {"Update: map::minimap_ui::update_minimap_image / items::ui_item::animate_ui_items: engine::ui::ImageNode",
         kOwnImages},
        {"Update: game_ui::window::update_preview_order / game_ui::window::resize_window: engine::ui::Node", kOwnNodes},
        {"Update: game_ui::window::update_preview_order / game_ui::window::animate_minimize_window: "
         "engine::ui::Node", kOwnNodes},
        {"Update: game_ui::window::update_preview_order / game_ui::shop::window::sync_shop_slider: "
         "engine::ui::Node", kOwnNodes},
        {"Update: game_ui::window::update_preview_order / game_ui::settings::window::sync_toggle_ticks: "
         "engine::ui::Node", kOwnNodes},
        {"Update: game_ui::window::update_preview_order / game_ui::settings::window::sync_options_slider: "
         "engine::ui::Node", kOwnNodes},
        {"Update: game_ui::window::update_preview_order / game_ui::game_overlay::update_viewport_size: "
         "engine::ui::Node", kOwnNodes},
        {"Update: game_ui::window::update_preview_order / game_ui::apply_overlay_text_settings: "
         "engine::ui::Node",
         kOwnNodes},
        {"Update: game_ui::window::update_preview_order / game_ui::context_menu::keep_context_menus_on_screen: "
         "engine::ui::Node", kOwnNodes},
        {"Update: game_ui::window::update_preview_order / items::split_dialog::sync_split_slider: engine::ui::Node",
         kOwnNodes},
        {"Update: game_ui::window::check_window_position_changed / game_ui::login::title::animate_spinner: "
         "engine::ui::UiTransform",
         kSpinnerDots},
        {"Update: game_ui::window::check_window_position_changed / items::ui_item::move_dragged_item: engine::ui::UiTransform",
         kGhostAlone},
        {"Update: game_ui::window::snap_window_to_place / game_ui::login::title::animate_spinner: "
         "engine::ui::UiTransform",
         kSpinnerDots},
        {"Update: game_ui::window::snap_window_to_place / items::ui_item::move_dragged_item: engine::ui::UiTransform",
         kGhostAlone},
        {"Update: game_ui::window::window_follow_pointer / game_ui::login::title::animate_spinner: "
         "engine::ui::UiTransform",
         kSpinnerDots},
        {"Update: game_ui::window::window_follow_pointer / items::ui_item::move_dragged_item: engine::ui::UiTransform",
         kGhostAlone},
        {"Update: game_ui::window::resize_window / game_ui::window::animate_minimize_window: "
         "engine::ui::Node", kOwnNodes},
        {"Update: game_ui::window::resize_window / game_ui::shop::window::sync_shop_slider: "
         "engine::ui::Node", kOwnNodes},
        {"Update: game_ui::window::resize_window / game_ui::settings::window::sync_toggle_ticks: "
         "engine::ui::Node", kOwnNodes},
        {"Update: game_ui::window::resize_window / game_ui::settings::window::sync_options_slider: "
         "engine::ui::Node", kOwnNodes},
        {"Update: game_ui::window::resize_window / game_ui::game_overlay::update_viewport_size: "
         "engine::ui::Node", kOwnNodes},
        {"Update: game_ui::window::resize_window / game_ui::apply_overlay_text_settings: "
         "engine::ui::Node",
         kOwnNodes},
        {"Update: game_ui::window::resize_window / game_ui::context_menu::keep_context_menus_on_screen: "
         "engine::ui::Node", kOwnNodes},
        {"Update: game_ui::window::resize_window / items::split_dialog::sync_split_slider: engine::ui::Node",
         kOwnNodes},
        {"Update: game_ui::window::on_window_scroll / game_ui::chat::messages::track_scroll_pinning: "
         "engine::ui::ScrollPosition",
         "the windows scroll their own views, the chat its message panel"},
        {"Update: game_ui::window::animate_minimize_window / game_ui::shop::window::sync_shop_slider: "
         "engine::ui::Node", kOwnNodes},
        {"Update: game_ui::window::animate_minimize_window / game_ui::settings::window::sync_toggle_ticks: "
         "engine::ui::Node", kOwnNodes},
        {"Update: game_ui::window::animate_minimize_window / game_ui::settings::window::sync_options_slider: "
         "engine::ui::Node", kOwnNodes},
        {"Update: game_ui::window::animate_minimize_window / game_ui::game_overlay::update_viewport_size: "
         "engine::ui::Node", kOwnNodes},
        {"Update: game_ui::window::animate_minimize_window / game_ui::apply_overlay_text_settings: "
         "engine::ui::Node",
         kOwnNodes},
        {"Update: game_ui::window::animate_minimize_window / game_ui::context_menu::keep_context_menus_on_screen: "
         "engine::ui::Node", kOwnNodes},
        {"Update: game_ui::window::animate_minimize_window / items::split_dialog::sync_split_slider: engine::ui::Node",
         kOwnNodes},
        {"Update: game_ui::chat::input::on_chat_mode_changed / game_ui::login::form::tab_switch_field: "
         "resource engine::ui::InputFocus",
         kLoginOrPlay},
        {"Update: game_ui::login::title::animate_spinner / game_ui::login::charlist::update_row_highlight: "
         "engine::ui::BackgroundColor",
         kSpinnerDots},
        {"Update: game_ui::login::title::animate_spinner / game_ui::shop::window::refresh_window: "
         "engine::ui::BackgroundColor",
         kLoginOrPlay},
        {"Update: game_ui::login::title::animate_spinner / game_ui::action_bar::target_dialog::update_aim_options: "
         "engine::ui::BackgroundColor",
         kLoginOrPlay},
        {"Update: game_ui::login::title::animate_spinner / game_ui::action_bar::spell_dialog::update_spell_row_highlight: "
         "engine::ui::BackgroundColor",
         kLoginOrPlay},
        {"Update: game_ui::login::title::animate_spinner / game_ui::button::panel_button_hover: "
         "engine::ui::BackgroundColor",
         kSpinnerDots},
        {"Update: game_ui::login::title::animate_spinner / items::ui_item::move_dragged_item: engine::ui::UiTransform",
         kGhostAlone},
        {"Update: game_ui::login::charlist::update_row_highlight / game_ui::shop::window::refresh_window: "
         "engine::ui::BackgroundColor",
         kLoginOrPlay},
        {"Update: game_ui::login::charlist::update_row_highlight / game_ui::action_bar::target_dialog::update_aim_options: "
         "engine::ui::BackgroundColor",
         kLoginOrPlay},
        {"Update: game_ui::login::charlist::update_row_highlight / game_ui::action_bar::spell_dialog::update_spell_row_highlight: "
         "engine::ui::BackgroundColor",
         kLoginOrPlay},
        {"Update: game_ui::login::charlist::update_row_highlight / game_ui::button::panel_button_hover: "
         "engine::ui::BackgroundColor",
         "one colours the character list's rows, the other the highlight nodes of buttons"},
        {"Update: game_ui::login::form::resolve_deferred_login / network::login::pool_login_task: "
         "resource game_ui::login::PendingLoginError",
         kOneLoginStep},
        {"Update: game_ui::login::form::resolve_deferred_login / network::login::pool_generate_game_token: "
         "resource game_ui::login::PendingLoginError",
         kOneLoginStep},
        {"Update: game_ui::skills::window::update_skills_window / game_ui::shop::window::refresh_window: "
         "engine::text::Text", kOwnTexts},
        {"Update: game_ui::skills::window::update_skills_window / game_ui::action_bar::hotkey_dialog::refresh_hotkey_dialog: "
         "engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::skills::window::update_skills_window / game_ui::settings::window::sync_options_slider: "
         "engine::text::Text", kOwnTexts},
        {"Update: game_ui::skills::window::update_skills_window / game_ui::toppanel::update_bar: "
         "engine::text::Text, agent::hud::HudBar",
         kOwnTexts},
        {"Update: game_ui::skills::window::update_skills_window / game_ui::update_ping: "
         "engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::skills::window::update_skills_window / game_ui::update_fps: "
         "engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::skills::window::update_skills_window / game_ui::login::form::update_password_display: "
         "engine::text::Text",
         kLoginOrPlay},
        {"Update: game_ui::skills::window::update_skills_window / items::split_dialog::sync_split_slider: engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::skills::window::update_skills_window / items::inventory::update_capacity: engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::shop::window::open_or_close_window / game_ui::action_bar::redraw_slots: "
         "resource engine::asset::Assets<engine::asset::TextureAtlasLayout>",
         "each only adds atlas layouts of its own"},
        {"Update: game_ui::shop::window::open_or_close_window / items::container::container_content_changed: resource engine::asset::Assets<engine::asset::TextureAtlasLayout>",
         kOwnLayouts},
        {"Update: game_ui::shop::window::open_or_close_window / items::inventory::update_inventory_ui: resource engine::asset::Assets<engine::asset::TextureAtlasLayout>",
         kOwnLayouts},
        {"Update: game_ui::shop::window::refresh_window / game_ui::action_bar::redraw_slots: "
         "resource engine::asset::Assets<engine::asset::TextureAtlasLayout>",
         "each only adds atlas layouts of its own"},
        {"Update: game_ui::shop::window::refresh_window / game_ui::action_bar::target_dialog::update_aim_options: "
         "engine::ui::BackgroundColor",
         "each colours only its own entities"},
        {"Update: game_ui::shop::window::refresh_window / game_ui::action_bar::spell_dialog::update_spell_row_highlight: "
         "engine::ui::BackgroundColor",
         "each colours only its own entities"},
        {"Update: game_ui::shop::window::refresh_window / game_ui::action_bar::hotkey_dialog::refresh_hotkey_dialog: "
         "engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::shop::window::refresh_window / game_ui::settings::window::sync_options_slider: "
         "engine::text::Text", kOwnTexts},
        {"Update: game_ui::shop::window::refresh_window / game_ui::toppanel::update_bar: "
         "engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::shop::window::refresh_window / game_ui::update_ping: "
         "engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::shop::window::refresh_window / game_ui::update_fps: "
         "engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::shop::window::refresh_window / game_ui::button::panel_button_hover: "
         "engine::ui::BackgroundColor, engine::ui::BorderColor",
         "the shop colours its offer rows and tabs, the buttons their own bevels and highlights"},
        {"Update: game_ui::shop::window::refresh_window / game_ui::login::form::update_password_display: "
         "engine::text::Text",
         kLoginOrPlay},
        {"Update: game_ui::shop::window::refresh_window / items::split_dialog::sync_split_slider: engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::shop::window::refresh_window / items::container::container_content_changed: resource engine::asset::Assets<engine::asset::TextureAtlasLayout>",
         kOwnLayouts},
        {"Update: game_ui::shop::window::refresh_window / items::inventory::update_inventory_ui: resource engine::asset::Assets<engine::asset::TextureAtlasLayout>",
         kOwnLayouts},
        {"Update: game_ui::shop::window::refresh_window / items::inventory::update_capacity: engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::shop::window::sync_shop_slider / game_ui::settings::window::sync_toggle_ticks: "
         "engine::ui::Node", kOwnNodes},
        {"Update: game_ui::shop::window::sync_shop_slider / game_ui::settings::window::sync_options_slider: "
         "engine::ui::Node", kOwnNodes},
        {"Update: game_ui::shop::window::sync_shop_slider / game_ui::game_overlay::update_viewport_size: "
         "engine::ui::Node", kOwnNodes},
        {"Update: game_ui::shop::window::sync_shop_slider / game_ui::apply_overlay_text_settings: "
         "engine::ui::Node",
         kOwnNodes},
        {"Update: game_ui::shop::window::sync_shop_slider / game_ui::context_menu::keep_context_menus_on_screen: "
         "engine::ui::Node", kOwnNodes},
        {"Update: game_ui::shop::window::sync_shop_slider / items::split_dialog::sync_split_slider: engine::ui::Node",
         kOwnNodes},
        {"Update: game_ui::action_bar::redraw_slots / items::container::container_content_changed: "
         "resource engine::asset::Assets<engine::asset::TextureAtlasLayout>",
         kOwnLayouts},
        {"Update: game_ui::action_bar::redraw_slots / items::inventory::update_inventory_ui: "
         "resource engine::asset::Assets<engine::asset::TextureAtlasLayout>",
         kOwnLayouts},
        {"Update: game_ui::action_bar::target_dialog::update_aim_options / game_ui::action_bar::spell_dialog::update_spell_row_highlight: "
         "engine::ui::BackgroundColor",
         "each colours only its own entities"},
        {"Update: game_ui::action_bar::target_dialog::update_aim_options / game_ui::button::panel_button_hover: "
         "engine::ui::BackgroundColor",
         "each colours only its own entities"},
        {"Update: game_ui::action_bar::spell_dialog::update_spell_row_highlight / game_ui::button::panel_button_hover: "
         "engine::ui::BackgroundColor",
         "each colours only its own entities"},
        {"Update: game_ui::action_bar::hotkey_dialog::refresh_hotkey_dialog / game_ui::settings::window::sync_options_slider: "
         "engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::action_bar::hotkey_dialog::refresh_hotkey_dialog / game_ui::toppanel::update_bar: "
         "engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::action_bar::hotkey_dialog::refresh_hotkey_dialog / game_ui::update_ping: "
         "engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::action_bar::hotkey_dialog::refresh_hotkey_dialog / game_ui::update_fps: "
         "engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::action_bar::hotkey_dialog::refresh_hotkey_dialog / game_ui::login::form::update_password_display: "
         "engine::text::Text",
         kLoginOrPlay},
        {"Update: game_ui::action_bar::hotkey_dialog::refresh_hotkey_dialog / items::split_dialog::sync_split_slider: "
         "engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::action_bar::hotkey_dialog::refresh_hotkey_dialog / items::inventory::update_capacity: "
         "engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::settings::window::sync_toggle_ticks / game_ui::game_overlay::update_viewport_size: "
         "engine::ui::Node", kOwnNodes},
        {"Update: game_ui::settings::window::sync_toggle_ticks / game_ui::apply_overlay_text_settings: "
         "engine::ui::Node",
         kOwnNodes},
        {"Update: game_ui::settings::window::sync_toggle_ticks / game_ui::context_menu::keep_context_menus_on_screen: "
         "engine::ui::Node", kOwnNodes},
        {"Update: game_ui::settings::window::sync_toggle_ticks / items::split_dialog::sync_split_slider: engine::ui::Node",
         kOwnNodes},
        {"Update: game_ui::settings::window::sync_options_slider / game_ui::toppanel::update_bar: "
         "engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::settings::window::sync_options_slider / game_ui::game_overlay::update_viewport_size: "
         "engine::ui::Node", kOwnNodes},
        {"Update: game_ui::settings::window::sync_options_slider / game_ui::update_ping: "
         "engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::settings::window::sync_options_slider / game_ui::update_fps: "
         "engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::settings::window::sync_options_slider / game_ui::apply_overlay_text_settings: "
         "engine::ui::Node",
         kOwnNodes},
        {"Update: game_ui::settings::window::sync_options_slider / game_ui::login::form::update_password_display: "
         "engine::text::Text",
         kLoginOrPlay},
        {"Update: game_ui::settings::window::sync_options_slider / game_ui::context_menu::keep_context_menus_on_screen: "
         "engine::ui::Node", kOwnNodes},
        {"Update: game_ui::settings::window::sync_options_slider / items::split_dialog::sync_split_slider: engine::ui::Node, engine::text::Text",
         kOwnNodes},
        {"Update: game_ui::settings::window::sync_options_slider / items::inventory::update_capacity: engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::toppanel::update_bar / game_ui::update_ping: "
         "engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::toppanel::update_bar / game_ui::update_fps: "
         "engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::toppanel::update_bar / game_ui::login::form::update_password_display: "
         "engine::text::Text",
         kLoginOrPlay},
        {"Update: game_ui::toppanel::update_bar / items::split_dialog::sync_split_slider: engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::toppanel::update_bar / items::inventory::update_capacity: engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::game_overlay::update_viewport_size / game_ui::apply_overlay_text_settings: "
         "engine::ui::Node",
         kOwnNodes},
        {"Update: game_ui::game_overlay::update_viewport_size / game_ui::context_menu::keep_context_menus_on_screen: "
         "engine::ui::Node", kOwnNodes},
        {"Update: game_ui::game_overlay::update_viewport_size / items::split_dialog::sync_split_slider: engine::ui::Node",
         kOwnNodes},
        {"Update: game_ui::update_ping / game_ui::update_fps: "
         "engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::update_ping / game_ui::login::form::update_password_display: "
         "engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::update_ping / items::split_dialog::sync_split_slider: engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::update_ping / items::inventory::update_capacity: engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::update_fps / game_ui::login::form::update_password_display: "
         "engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::update_fps / items::split_dialog::sync_split_slider: engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::update_fps / items::inventory::update_capacity: engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::apply_overlay_text_settings / game_ui::context_menu::keep_context_menus_on_screen: "
         "engine::ui::Node",
         kOwnNodes},
        {"Update: game_ui::apply_overlay_text_settings / items::split_dialog::sync_split_slider: engine::ui::Node",
         kOwnNodes},
        {"Update: game_ui::login::form::update_password_display / items::split_dialog::sync_split_slider: engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::login::form::update_password_display / items::inventory::update_capacity: engine::text::Text",
         kOwnTexts},
        {"Update: game_ui::context_menu::keep_context_menus_on_screen / items::split_dialog::sync_split_slider: engine::ui::Node",
         kOwnNodes},
        {"Update: items::split_dialog::sync_split_slider / items::inventory::update_capacity: engine::text::Text",
         kOwnTexts},
        {"Update: items::container::container_content_changed / items::inventory::update_inventory_ui: resource engine::asset::Assets<engine::asset::TextureAtlasLayout>",
         kOwnLayouts},
        {"Update: network::login::pool_login_task / network::login::pool_generate_game_token: "
         "resource game_ui::login::PendingLoginError",
         "the two tasks never run at once: the game token is asked for only after the character list came"},
        {"PostUpdate: engine::text::layout_text2d / engine::ui::measure_ui_text: resource engine::text::TextGlyphs",
         "both only add glyphs to the shared cache; a glyph's place does not depend on who added it first"},
        {"PostUpdate: engine::text::layout_text2d / engine::ui::layout_ui_text: "
         "engine::text::TextLayoutInfo, resource engine::text::TextGlyphs",
         "world text and interface text are different entities; the glyph cache as above"},
        {"PostUpdate: core::effects::upload_effect_buffer / agent::instancing::upload_instance_buffer: resource engine::asset::Assets<engine::asset::StorageBuffer>, resource engine::asset::Assets<engine::render::Material2d>",
         kOwnInstances},
        {"PostUpdate: core::effects::upload_effect_buffer / items::instancing::upload_instance_buffer: "
         "resource engine::asset::Assets<engine::asset::StorageBuffer>, "
         "resource engine::asset::Assets<engine::render::Material2d>",
         kOwnInstances},
        {"PostUpdate: core::floating_text::position_floating_texts / agent::viewport::hide_agents_outside_viewport: engine::Visibility",
         "floating texts and creatures each show or hide only their own entities"},
        {"PostUpdate: core::floating_text::position_floating_texts / agent::hud::update_hud_visibility: engine::Visibility",
         "floating texts and creatures each show or hide only their own entities"},
        {"PostUpdate: core::floating_text::position_floating_texts / player::movement::center_on_player: "
         "engine::Transform",
         kCameraApart},
        {"PostUpdate: core::floating_text::position_floating_texts / player::hover_feedback::sync_hover_outline: "
         "engine::Transform, engine::Visibility",
         kOwnWorldTexts},
        {"PostUpdate: core::floating_text::position_floating_texts / core::text::place_text_messages: "
         "engine::Transform",
         kOwnWorldTexts},
        {"PostUpdate: core::floating_text::position_floating_texts / map::draw_order::apply_draw_order: "
         "engine::Transform",
         kOwnWorldTexts},
        {"PostUpdate: core::floating_text::position_floating_texts / overlay::scale_hud_roots: engine::Transform",
         kOwnWorldTexts},
        {"PostUpdate: core::floating_text::position_floating_texts / overlay::fit_hud_target_to_viewport: "
         "engine::Transform",
         kOwnWorldTexts},
        {"PostUpdate: agent::instancing::upload_instance_buffer / items::instancing::upload_instance_buffer: "
         "resource engine::asset::Assets<engine::asset::StorageBuffer>, "
         "resource engine::asset::Assets<engine::render::Material2d>",
         "each fills its own instance buffer and marks its own materials"},
        {"PostUpdate: agent::movement::sync_agent_draw_order / player::hover_feedback::sync_hover_outline: "
         "map::draw_order::DrawOrder", kOutlineApart},
        {"PostUpdate: agent::viewport::hide_agents_outside_viewport / player::hover_feedback::sync_hover_outline: "
         "engine::Visibility", kOutlineApart},
        {"PostUpdate: agent::hud::update_hud_visibility / player::hover_feedback::sync_hover_outline: "
         "engine::Visibility", kOutlineApart},
        {"PostUpdate: player::movement::center_on_player / player::hover_feedback::sync_hover_outline: "
         "engine::Transform", kCameraApart},
        {"PostUpdate: player::movement::center_on_player / map::draw_order::apply_draw_order: engine::Transform",
         kCameraApart},
        {"PostUpdate: core::text::place_text_messages / map::draw_order::apply_draw_order: engine::Transform",
         kOwnWorldTexts},
        {"PostUpdate: core::text::place_text_messages / overlay::scale_hud_roots: engine::Transform", kOwnWorldTexts},
        {"PostUpdate: core::text::place_text_messages / overlay::fit_hud_target_to_viewport: engine::Transform",
         kOwnWorldTexts},
        {"PostUpdate: map::draw_order::apply_draw_order / overlay::scale_hud_roots: engine::Transform", kDrawnApart},
        {"PostUpdate: map::draw_order::apply_draw_order / overlay::fit_hud_target_to_viewport: engine::Transform",
         kDrawnApart},
        {"PostUpdate: overlay::scale_hud_roots / overlay::fit_hud_target_to_viewport: engine::Transform",
         "one scales the HUD roots, the other places the HUD camera"},
    };
    return list;
}

}  // namespace app
