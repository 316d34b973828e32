#pragma once
// The root of the game interface, spawned on every entry into the game
// (game_ui/main_ui.hpp builds the tree under it).
namespace game_ui {

struct MainUI {};

}  // namespace game_ui
