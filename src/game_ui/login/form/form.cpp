#include "src/game_ui/login/form/form.hpp"

#include "src/game_ui/login/form/password.hpp"
#include "src/network/login/login.hpp"

#include <string>

namespace game_ui::login::form {

void tab_switch_field(engine::Res<engine::input::ButtonInput<engine::input::KeyCode>> keys,
                      engine::Query<engine::Entity, engine::With<LoginErrorModal>> error_dialogs,
                      engine::Query<engine::Entity, engine::With<EmailField>> email,
                      engine::Query<engine::Entity, engine::With<PasswordField>> password,
                      engine::ResMut<engine::ui::InputFocus> focus) {
    if (!keys->just_pressed(engine::input::KeyCode::Tab) || !error_dialogs.is_empty()) return;
    const auto email_input = email.single();
    const auto password_input = password.single();
    if (!email_input || !password_input) return;
    const engine::Entity next = focus->entity == *email_input ? *password_input : *email_input;
    if (focus->entity != next) focus.edit().entity = next;
}

void on_login_field_submit(engine::MessageReader<engine::ui::TextInputSubmit> submits, engine::Commands commands) {
    for (std::size_t n = submits.read().size(); n > 0; --n) commands.trigger(AttemptLogin{});
}

void update_password_display(
    engine::Single<engine::Entity, const engine::ui::TextInputField&, const engine::ui::TextInputStyle&,
                   engine::With<PasswordField>>
        password,
    engine::Single<engine::Mut<engine::text::Text>, engine::With<PasswordBulletsPre>> before,
    engine::Single<engine::Mut<engine::text::Text>, engine::With<PasswordBulletsPost>> after,
    engine::Single<engine::Mut<engine::Visibility>, engine::With<PasswordCaret>> caret,
    engine::Res<engine::ui::InputFocus> focus, engine::Res<engine::Time> time) {
    const auto& [input, field, style] = *password;
    const BulletCounts counts = bullet_counts(field.text, field.caret);
    const auto show = [](engine::Mut<engine::text::Text>& text, std::size_t wanted) {
        const auto& sections = text->sections;
        if (!sections.empty() && count_chars(sections[0].text) == wanted) return;
        auto& out = text.edit().sections;
        if (out.empty()) out.emplace_back();
        out[0].text = bullets(wanted);
    };
    show(*before, counts.before);
    show(*after, counts.after);
    const bool shown = password_caret_shown(focus->entity == input, time->elapsed_secs(), style.blink_interval);
    (*caret).set_if_neq(shown ? engine::Visibility::Inherited : engine::Visibility::Hidden);
}

void resolve_deferred_login(engine::Res<DeferredLogin> deferred, engine::Res<network::version::VersionCheck> check,
                            engine::ResMut<PendingLoginError> pending_error, engine::Commands commands) {
    using network::version::VersionCheck;
    if (check->is<VersionCheck::Pending>()) return;
    if (check->is<VersionCheck::Current>()) {
        commands.trigger(network::login::FetchCharacters{deferred->email, deferred->password});
    } else if (check->is<VersionCheck::Unreachable>()) {
        pending_error.edit().set(std::string(kSiteUnreachableTitle), std::string(kSiteUnreachableText));
        commands.set_state(LoginPhase::EnterGame);
    }
    // Outdated: the update-required route takes over; the texts are dropped.
    commands.remove_resource<DeferredLogin>();
}

}  // namespace game_ui::login::form
