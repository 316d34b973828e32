#pragma once
// The frame's side of signing in: observers that start the account-site
// requests on the I/O pool, and the systems that collect their results and
// move the login screens on.
#include "engine/ecs/ecs.hpp"
#include "engine/task/task.hpp"
#include "src/shared/game_ui/login_states.hpp"
#include "src/network/account_site.hpp"
#include "src/network/io_pool.hpp"
#include "src/network/login/login.hpp"

namespace network::login {

// The running sign-in. Replacing it abandons the older task: it may run to
// its end on its worker, but its result is never collected.
struct LoginTask {
    engine::Task<CharactersResult> task;
};

// The running game-token request; replaced like LoginTask.
struct GameTokenTask {
    engine::Task<GameTokenResult> task;
};

void on_fetch_characters(engine::Trigger<FetchCharacters> event, engine::Res<IoTaskPool> pool,
                         engine::OptRes<AccountSite> site, engine::Commands commands);

// Needs CharacterList: without it no request is made.
void on_generate_game_token(engine::Trigger<GenerateLoginToken> event, engine::Res<CharacterList> characters,
                            engine::Res<IoTaskPool> pool, engine::OptRes<AccountSite> site,
                            engine::Commands commands);

// On a finished sign-in: the character list, or the login form with an error.
void pool_login_task(engine::Commands commands, engine::OptResMut<LoginTask> login,
                     engine::ResMut<game_ui::login::PendingLoginError> pending_error);

// On a finished token request: the credentials and Connecting, or the login
// form with an error.
void pool_generate_game_token(engine::Commands commands, engine::OptResMut<GameTokenTask> token,
                              engine::ResMut<game_ui::login::PendingLoginError> pending_error);

}  // namespace network::login
