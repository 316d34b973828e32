#pragma once
// The title backdrop shown behind every login screen and while the game
// connection opens, and the ten-dot spinner turning in the middle of it
// whenever the client waits on the account site or the game server.
#include "engine/ecs/ecs.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/node.hpp"
#include "src/game_ui/assets/assets.hpp"

#include <cstddef>

namespace game_ui::login::title {

// The full-window title picture; lives as long as TitleScreen.
struct LoginBackdrop {};
// The spinner's round container; lives as long as LoginBusy.
struct LoginSpinner {};
// One of the spinner's ten dots, 0 on the right, numbered clockwise.
struct SpinnerDot {
    std::size_t index = 0;
};

inline constexpr std::size_t kSpinnerDots = 10;

// How bright dot `index` is at `elapsed` seconds, 0 to 1: the bright head
// passes over all ten dots once a second, each dot fading over the nine
// steps behind the head and brightening again over the last one.
float spinner_brightness(float elapsed, std::size_t index);

// On entering TitleScreen: the backdrop with the product name over it.
void spawn_backdrop(engine::Commands commands, engine::Res<assets::GameUiAssets> assets);

// On entering LoginBusy: the spinner, centred on the backdrop. Needs exactly
// one backdrop; with none or several no spinner is shown.
void spawn_spinner(engine::Commands commands, engine::Single<engine::Entity, engine::With<LoginBackdrop>> backdrop);

// Each frame in LoginBusy: every dot's colour and scale from its brightness.
void animate_spinner(engine::Res<engine::Time> time,
                     engine::Query<const SpinnerDot&, engine::Mut<engine::ui::BackgroundColor>,
                                   engine::Mut<engine::ui::UiTransform>>
                         dots);

}  // namespace game_ui::login::title
