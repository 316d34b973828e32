#pragma once
// The game interface, built on every entry into the game under one root that
// goes when the game is left:
//
//   MainUI
//   ├── LeftPanel > left dock
//   ├── centre column
//   │   ├── TopPanel: health and mana bars, status icons
//   │   ├── game viewport area > frame > game image (> HUD image),
//   │   │                                 group cooldown icons
//   │   │                      > readouts (ping, frame rate)
//   │   ├── chat divider (drag it to resize the chat)
//   │   ├── ActionBarRoot
//   │   └── ChatRoot: tab strip, message panel with its scrollbar, input
//   └── RightPanel > right dock
#include "engine/ecs/ecs.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/window/window.hpp"
#include "src/camera/cameras.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/game_ui/chat/state.hpp"
#include "src/game_ui/cooldown.hpp"
#include "src/game_ui/game_overlay/viewport.hpp"
#include "src/shared/game_ui/settings.hpp"
#include "src/game_ui/status_bar.hpp"
#include "src/shared/game_ui/main_ui.hpp"

namespace game_ui {

struct LeftPanel {};
struct RightPanel {};
struct TopPanel {};
// The chat area below the action bar; its height is the divider's to change.
struct ChatRoot {};
struct ChatDivider {};

inline constexpr float kChatHeight = 170;
inline constexpr float kMinChatHeight = 80;
// The game viewport area's minimum height.
inline constexpr float kMinViewportHeight = 228;

// The chat's height after the divider moved `dy` logical pixels (up is
// negative): taller when moved up, never under kMinChatHeight, and never so
// tall that the viewport area, which shares `total` with the chat, falls
// under its minimum (unless the chat's own minimum leaves no room).
float chat_height_after_drag(float current, float total, float dy);

void spawn_main_ui(engine::Commands commands, engine::Res<camera::GameRenderTexture> game_image,
                   engine::Res<camera::HudRenderTexture> hud_image, engine::Res<assets::GameUiAssets> assets,
                   engine::Res<cooldown::CooldownAssets> cooldown_assets,
                   engine::Res<status_bar::StatusAssets> status_assets, engine::Res<chat::state::ChatState> chat,
                   engine::Res<settings::Settings> settings);

// The divider's pointer observers: the row-resize cursor while over it, and
// a drag that resizes the chat.
void divider_over(engine::Trigger<engine::ui::Pointer<engine::ui::Over>> event,
                  engine::OptResMut<engine::window::PrimaryWindow> window);
void divider_out(engine::Trigger<engine::ui::Pointer<engine::ui::Out>> event,
                 engine::OptResMut<engine::window::PrimaryWindow> window);
void divider_drag(
    engine::Trigger<engine::ui::Pointer<engine::ui::Drag>> event,
    engine::Query<engine::Mut<engine::ui::Node>, const engine::ui::ComputedNode&, engine::With<ChatRoot>> chat,
    engine::Query<const engine::ui::ComputedNode&, engine::With<game_overlay::GameViewportContainer>> viewport);

}  // namespace game_ui
