#pragma once
// Opening, filling and closing windows: the observers of AddUIWindow,
// ReplaceUIWindowContent and CloseUIWindow, and the routine that fills a
// title bar.
#include "engine/ecs/ecs.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/ui/node.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/shared/game_ui/window.hpp"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace game_ui::window {

// Title bar height, and the extra height a window has over its content.
inline constexpr float kTitleBarHeight = 12;
inline constexpr float kWindowWidth = 180;
inline constexpr float kWindowMinHeight = 32;

// Which of the docks (given by their free heights, in ascending `Index`)
// takes a window needing `needed` logical pixels: the first with at least
// that much room, else the first dock. None without docks.
std::optional<std::size_t> choose_dock(std::span<const float> free_heights, float needed);

using DockRoomQuery = engine::Query<Entity, const UIWindowDock&, const Index&, const engine::ui::ComputedNode*,
                                    const engine::Children*>;

void on_add_window(engine::Trigger<AddUIWindow> event, DockRoomQuery docks,
                   engine::Query<const engine::ui::ComputedNode&> nodes, engine::Res<assets::GameUiAssets> assets,
                   engine::Commands commands);

// Spawns into `title_bar` the title text, adopts `buttons` in order, then
// adds the minimize and close buttons, which act on `window`.
void set_window_title_bar_content(engine::EntityCommands title_bar, const std::string& title,
                                  const assets::GameUiAssets& assets, WindowId window,
                                  const std::vector<Entity>& buttons);

void on_replace_window_content(engine::Trigger<ReplaceUIWindowContent> event,
                               engine::Query<Entity, const UIWindow&, const engine::Children&> windows,
                               engine::Query<const engine::Children&> children,
                               engine::Res<assets::GameUiAssets> assets, engine::Commands commands);

void on_close_window(engine::Trigger<CloseUIWindow> event, engine::Query<Entity, const UIWindow&, const Index&> windows,
                     engine::Query<Entity, const UIWindowDock&> docks, engine::Commands commands);

}  // namespace game_ui::window
