/*
 * Connects the login screens to the blocking account-site routines without holding up a frame. An
 * observer copies what the request needs, starts it on the I/O pool and stores the task as a
 * resource. A polling system finds that resource, waits over as many runs as it takes for the task
 * to be ready, then stores the result and switches state. Worker code touches no ECS data; results
 * enter the world through the polling systems.
 */
#include "src/network/login/tasks.hpp"

#include "src/logging/target.hpp"
#include "src/network/systems/systems.hpp"

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace network::login {

namespace {

auto logger() { return logging::target<"network::login">(); }

using game_ui::login::LoginPhase;
using game_ui::login::PendingLoginError;

// Takes the result of a finished task. A task that ended without a result (it
// threw, or the pool shut down first) counts as failed with `fallback_text`;
// why it ended goes to the log.
template <class Result>
Result take_finished(engine::Task<Result>& task, std::string_view what, std::string_view fallback_text) {
    // Two layers of failure meet here: `outcome` tells whether the task produced a value at all,
    // and that value may itself be an ErrorText. Both end up as the same variant, so callers have
    // one failure branch.
    auto outcome = task.take();
    if (!outcome) {
        logger()->error("{} ended without a result: {}", what, outcome.error().message);
        return ErrorText{std::string(fallback_text)};
    }
    return std::move(outcome).value();
}

// Back to the login form with the error shown over it.
void fail_to_login_form(engine::Commands& commands, engine::ResMut<PendingLoginError>& pending_error,
                        std::string_view title, std::string text) {
    pending_error.edit().set(std::string(title), std::move(text));
    // A failed game token request also leads here, and not back to the character list.
    commands.set_state(LoginPhase::EnterGame);
}

}  // namespace

void on_fetch_characters(engine::Trigger<FetchCharacters> event, engine::Res<IoTaskPool> pool,
                         engine::OptRes<AccountSite> site, engine::Commands commands) {
    // The task outlives this observer, so it captures copies and no references to the event or the
    // resources. chosen_site reads the resource here, on the caller's side; site_or_configured
    // then runs on the worker. `mutable` lets the body move out of its captures.
    auto task = pool->pool->spawn([chosen = chosen_site(site), email = event->email,
                                   password = event->password](std::stop_token stop) mutable {
        return auth_and_get_characters(site_or_configured(std::move(chosen)), std::move(email),
                                       std::move(password), std::move(stop));
    });
    commands.insert_resource(LoginTask{std::move(task)});
}

void on_generate_game_token(engine::Trigger<GenerateLoginToken> event, engine::Res<CharacterList> characters,
                            engine::Res<IoTaskPool> pool, engine::OptRes<AccountSite> site,
                            engine::Commands commands) {
    // The session token is copied now, so replacing CharacterList later does not affect a request
    // under way.
    auto task = pool->pool->spawn([chosen = chosen_site(site), session_token = characters->session_token,
                                   character_id = event->character_id](std::stop_token stop) mutable {
        return request_game_token(site_or_configured(std::move(chosen)), std::move(session_token), character_id,
                                  std::move(stop));
    });
    commands.insert_resource(GameTokenTask{std::move(task)});
}

void pool_login_task(engine::Commands commands, engine::OptResMut<LoginTask> login,
                     engine::ResMut<PendingLoginError> pending_error) {
    // No resource means no sign-in is running. An unfinished task is left for a later run, so this
    // system never waits.
    if (!login || !(*login)->task.is_ready()) return;
    auto result = take_finished(login->bypass_change_detection().task, "the login task", kAuthFailedText);
    if (auto* list = std::get_if<CharacterList>(&result)) {
        commands.insert_resource(std::move(*list));
        commands.set_state(LoginPhase::CharacterList);
    } else {
        fail_to_login_form(commands, pending_error, kAuthFailedTitle, std::get<ErrorText>(std::move(result)).text);
    }
    // Removed after success and failure alike, so the next run returns at the first check and does
    // not handle the same result again.
    commands.remove_resource<LoginTask>();
}

void pool_generate_game_token(engine::Commands commands, engine::OptResMut<GameTokenTask> token,
                              engine::ResMut<PendingLoginError> pending_error) {
    if (!token || !(*token)->task.is_ready()) return;
    auto result = take_finished(token->bypass_change_detection().task, "the game token task", kConnectFailedText);
    if (auto* game_token = std::get_if<std::string>(&result)) {
        // The credentials are handed over before the state change, so that they are in place for
        // whatever starts with Connecting.
        commands.insert_resource(systems::LoginCredentials{std::move(*game_token)});
        commands.set_state(core::GameState::Connecting);
    } else {
        fail_to_login_form(commands, pending_error, kConnectFailedTitle, std::get<ErrorText>(std::move(result)).text);
    }
    commands.remove_resource<GameTokenTask>();
}

}  // namespace network::login
