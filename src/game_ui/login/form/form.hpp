#pragma once
// The "Enter Game" form: an e-mail and a password field in a modal dialog
// with a "Login" button. An attempt with both fields filled keeps the two
// texts until the client-version verdict is known, then signs in, gives way
// to the update-required dialog, or comes back with a connection error.
#include "engine/ecs/ecs.hpp"
#include "engine/input/button_input.hpp"
#include "engine/input/key_code.hpp"
#include "engine/text/components.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/visibility.hpp"
#include "engine/ui/text_input.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/shared/game_ui/login_states.hpp"
#include "src/game_ui/modal.hpp"
#include "src/network/version/version.hpp"

#include <fmt/format.h>

#include <string>
#include <string_view>

namespace game_ui::login::form {

// Markers of the form's parts.
struct LoginForm {};
struct EmailField {};
struct PasswordField {};
struct PasswordDisplay {};
struct PasswordBulletsPre {};
struct PasswordCaret {};
struct PasswordBulletsPost {};
// The root of an error dialog the form opened (blank fields, a pending error).
struct LoginErrorModal {};

// Asks for a login with what the form holds.
struct AttemptLogin {};

// An accepted attempt's texts, exactly as typed, waiting for the version
// verdict. Its debug form hides both.
struct DeferredLogin {
    std::string email;
    std::string password;
};

inline constexpr std::string_view kBlankFieldsTitle = "Login Error";
inline constexpr std::string_view kBlankFieldsText = "Please enter your email address and password.";
inline constexpr std::string_view kSiteUnreachableTitle = "Connection Error";
inline constexpr std::string_view kSiteUnreachableText = "Cannot reach the Velmoran site. Try again later.";

// The sample address the e-mail field shows while empty.
inline constexpr std::string_view kEmailPlaceholder = "name@example.com";

// A field's sunken box and its single-line input inside it, drawn with
// `input_style`.
struct TextField {
    engine::Entity box;
    engine::Entity input;
};
TextField spawn_text_field(engine::Commands& commands, const assets::GameUiAssets& assets,
                           engine::ui::TextInputStyle input_style);

// On entering EnterGame (unless a session's end opens the character list
// instead): the form, with the input focus on the e-mail field.
void spawn_login_form(engine::Commands commands, engine::Res<assets::GameUiAssets> assets,
                      engine::ResMut<modal::ModalOrder> order, engine::ResMut<engine::ui::InputFocus> focus);

// Right after spawn_login_form: the error left for the form, if any, in a
// dialog above it that holds the keyboard.
void show_pending_error(engine::Commands commands, engine::Res<assets::GameUiAssets> assets,
                        engine::ResMut<modal::ModalOrder> order, engine::ResMut<PendingLoginError> pending_error,
                        engine::ResMut<engine::ui::InputFocus> focus);

// On leaving EnterGame: the form and its error dialogs go, and the focus.
void despawn_login_form(
    engine::Commands commands,
    engine::Query<engine::Entity, engine::Or<engine::With<LoginForm>, engine::With<LoginErrorModal>>> dialogs,
    engine::ResMut<engine::ui::InputFocus> focus);

// Any button of an error dialog closes it and focuses the e-mail field;
// "Login" attempts the login.
void on_login_dialog_button(engine::Trigger<modal::DialogButtonPressed> event,
                            engine::Query<engine::Entity, engine::With<LoginErrorModal>> error_dialogs,
                            engine::Query<engine::Entity, engine::With<LoginForm>> forms,
                            engine::Query<engine::Entity, engine::With<EmailField>> email,
                            engine::ResMut<engine::ui::InputFocus> focus, engine::Commands commands);

// With both fields filled: keeps the texts, asks the site again for the
// version verdict if the last one found it unreachable, and waits in
// LoadingCharacters. With a blank field: the "Login Error" dialog.
void on_attempt_login(engine::Trigger<AttemptLogin> event,
                      engine::Query<const engine::ui::TextInputField&, engine::With<EmailField>> email,
                      engine::Query<const engine::ui::TextInputField&, engine::With<PasswordField>> password,
                      engine::Res<network::version::VersionCheck> check, engine::Res<assets::GameUiAssets> assets,
                      engine::ResMut<modal::ModalOrder> order, engine::ResMut<engine::ui::InputFocus> focus,
                      engine::Commands commands);

// Each frame in EnterGame: Tab moves the focus from the e-mail field to the
// password field, and from anywhere else to the e-mail field. Does nothing
// while an error dialog of the form is open.
void tab_switch_field(engine::Res<engine::input::ButtonInput<engine::input::KeyCode>> keys,
                      engine::Query<engine::Entity, engine::With<LoginErrorModal>> error_dialogs,
                      engine::Query<engine::Entity, engine::With<EmailField>> email,
                      engine::Query<engine::Entity, engine::With<PasswordField>> password,
                      engine::ResMut<engine::ui::InputFocus> focus);

// Each frame in EnterGame: every submitted field (Enter) attempts the login.
void on_login_field_submit(engine::MessageReader<engine::ui::TextInputSubmit> submits, engine::Commands commands);

// Each frame in EnterGame: the password's bullets around its caret, and the
// caret bar while the password field has the focus.
void update_password_display(
    engine::Single<engine::Entity, const engine::ui::TextInputField&, const engine::ui::TextInputStyle&,
                   engine::With<PasswordField>>
        password,
    engine::Single<engine::Mut<engine::text::Text>, engine::With<PasswordBulletsPre>> before,
    engine::Single<engine::Mut<engine::text::Text>, engine::With<PasswordBulletsPost>> after,
    engine::Single<engine::Mut<engine::Visibility>, engine::With<PasswordCaret>> caret,
    engine::Res<engine::ui::InputFocus> focus, engine::Res<engine::Time> time);

// Each frame while DeferredLogin exists: settles the attempt once the
// version verdict is known.
void resolve_deferred_login(engine::Res<DeferredLogin> deferred, engine::Res<network::version::VersionCheck> check,
                            engine::ResMut<PendingLoginError> pending_error, engine::Commands commands);

}  // namespace game_ui::login::form

template <>
struct fmt::formatter<game_ui::login::form::DeferredLogin> : fmt::formatter<std::string_view> {
    auto format(const game_ui::login::form::DeferredLogin&, fmt::format_context& ctx) const {
        return fmt::format_to(ctx.out(), "DeferredLogin {{ email: <redacted>, password: <redacted> }}");
    }
};
