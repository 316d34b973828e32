/*
 * Builds the email and password form and carries a login attempt from the form to the character
 * request. The "Login" button and a field's submit both trigger AttemptLogin; on_attempt_login
 * refuses blank fields, otherwise stores the texts in DeferredLogin and moves to
 * LoadingCharacters. resolve_deferred_login then waits for the version check and either requests
 * the characters or records a PendingLoginError and returns to EnterGame, where show_pending_error
 * opens it. InputFocus is shared by all of this: it picks the field being typed in, steers the
 * password's caret, and is cleared while an error dialog should receive Enter.
 */
#include "src/game_ui/login/form/form.hpp"

#include "engine/ui/text.hpp"
#include "src/game_ui/login/form/password.hpp"
#include "src/shared/game_ui/style.hpp"
#include "src/network/login/login.hpp"

#include <string>

namespace game_ui::login::form {

namespace {

using engine::render::Color;
using engine::ui::Val;

// What is typed, and the password's bullets and caret.
Color field_text() { return Color::srgb(0.95f, 0.95f, 0.95f); }
constexpr float kFieldFontSize = 12.0f;

engine::text::Text bold_text(const assets::GameUiAssets& assets, std::string text, float size, Color colour) {
    return style::interface_text(std::move(text), assets.font_bold, size, style::kBodyWeight, colour);
}

// The label has no parent yet; spawn_login_form places it in the dialog's content.
engine::Entity spawn_label(engine::Commands& commands, const assets::GameUiAssets& assets, std::string text) {
    engine::ui::Node node;
    node.margin.bottom = Val::px(3);
    return commands.spawn(engine::ui::UiText{}, bold_text(assets, std::move(text), style::kFontSize, style::kTextGrey), node).id();
}

// The bullets on either side of the password's caret.
template <class Marker>
engine::Entity spawn_bullets(engine::Commands& commands, const assets::GameUiAssets& assets) {
    // The marker type is how update_password_display tells the two halves apart. The text starts
    // empty and is filled there. Ignoring the pointer lets clicks reach the input field
    // underneath.
    return commands
        .spawn(Marker{}, engine::ui::UiText{}, bold_text(assets, "", kFieldFontSize, field_text()),
               engine::ui::Pickable::ignore())
        .id();
}

// Draws the password field's text as bullets with a caret of its own, over
// the field whose own text, caret and selection are invisible.
engine::Entity spawn_password_display(engine::Commands& commands, const assets::GameUiAssets& assets) {
    engine::ui::Node overlay_node;
    // Absolute positioning takes the overlay out of the box's layout, so it lies on top of the
    // input instead of taking space beside it.
    overlay_node.position_type = engine::ui::PositionType::Absolute;
    overlay_node.left = Val::px(3);
    overlay_node.top = Val::px(-2);
    overlay_node.flex_direction = engine::ui::FlexDirection::Row;
    overlay_node.align_items = engine::ui::AlignItems::Center;
    engine::ui::Node caret_node;
    caret_node.width = Val::px(2);
    caret_node.height = Val::px(14);
    const auto before = spawn_bullets<PasswordBulletsPre>(commands, assets);
    // The caret starts hidden; update_password_display decides from then on when it shows.
    const auto caret = commands
                           .spawn(PasswordCaret{}, caret_node, engine::ui::BackgroundColor{field_text()},
                                  engine::Visibility::Hidden, engine::ui::Pickable::ignore())
                           .id();
    const auto after = spawn_bullets<PasswordBulletsPost>(commands, assets);
    // The order of the children does the caret's positioning: in a row layout it always stands
    // right after the bullets in front of it, with no text measuring.
    return commands.spawn(PasswordDisplay{}, overlay_node, engine::ui::Pickable::ignore())
        .add_child(before)
        .add_child(caret)
        .add_child(after)
        .id();
}

// Opens a message dialog marked as a login error. That marker makes on_login_dialog_button close
// it on a button press, stops Tab from moving the focus meanwhile, and lets despawn_login_form
// remove it with the form.
void open_error(engine::Commands& commands, const assets::GameUiAssets& assets, modal::ModalOrder& order,
                engine::ResMut<engine::ui::InputFocus>& focus, std::string_view title, std::string_view text) {
    const auto root = modal::spawn_message_modal(title, text, commands, assets, order);
    commands.entity(root).insert(LoginErrorModal{});
    // With no field focused, Enter presses the dialog's "Ok".
    if (focus->is_set()) focus.edit().entity = engine::Entity::null();
}

}  // namespace

// Returns two entities because callers need both: the box goes into the layout, while the field's
// marker and the focus belong on the input inside it. The box has no parent yet.
TextField spawn_text_field(engine::Commands& commands, const assets::GameUiAssets& assets,
                           engine::ui::TextInputStyle input_style) {
    engine::ui::Node box_node;
    box_node.width = Val::percent(100);
    box_node.height = Val::px(24);
    box_node.margin.bottom = Val::px(8);
    box_node.padding = engine::ui::Sides::all(Val::px(3));
    box_node.border = engine::ui::Sides::all(Val::px(1));
    // Clipping cuts long text at the box's edges. The password's overlay is a child of the box
    // too, so a long run of bullets is cut the same way.
    box_node.overflow = engine::ui::layout::Overflow::both(engine::ui::OverflowAxis::Clip);
    engine::ui::Node input_node;
    input_node.width = Val::percent(100);
    input_node.height = Val::percent(100);
    const auto input = commands
                           .spawn(engine::ui::TextInputField{}, std::move(input_style), engine::ui::UiText{},
                                  bold_text(assets, "", kFieldFontSize, field_text()), input_node)
                           .id();
    const auto box = commands
                         .spawn(box_node, style::sunken_bevel(), engine::ui::BackgroundColor{style::kWellBackground})
                         .add_child(input)
                         .id();
    return {box, input};
}

void spawn_login_form(engine::Commands commands, engine::Res<assets::GameUiAssets> assets,
                      engine::ResMut<modal::ModalOrder> order, engine::ResMut<engine::ui::InputFocus> focus) {
    // The custom id "login" must stay the same as the one compared in on_login_dialog_button, or
    // the button does nothing.
    const auto dialog = modal::ModalDialog{"Enter Game",
                                           {{modal::DialogButtonId::custom_id("login"), "Login"}},
                                           Val::px(300)}
                            .spawn(commands, *assets, order.edit());
    commands.entity(dialog.root).insert(LoginForm{});

    engine::ui::TextInputStyle email_style;
    email_style.text_color = field_text();
    email_style.caret_color = field_text();
    email_style.placeholder = std::string(kEmailPlaceholder);
    email_style.placeholder_color = Color::srgb(1.0f, 1.0f, 1.0f, 0.2f);
    const auto email_label = spawn_label(commands, *assets, "Email");
    const TextField email = spawn_text_field(commands, *assets, std::move(email_style));
    // The marker sits on the input, not the box: the systems read TextInputField through it and
    // compare its entity with the focus.
    commands.entity(email.input).insert(EmailField{});

    // The password's own text, caret and selection are never drawn: the
    // bullets and caret of its display stand in for them.
    engine::ui::TextInputStyle password_style;
    password_style.text_color = Color::transparent();
    password_style.caret_color = Color::transparent();
    password_style.selection_color = Color::transparent();
    // Still needed although the field's own caret is transparent: update_password_display reads
    // this interval to blink the drawn one.
    password_style.blink_interval = 0.5f;
    const auto password_label = spawn_label(commands, *assets, "Password");
    const TextField password = spawn_text_field(commands, *assets, std::move(password_style));
    commands.entity(password.input).insert(PasswordField{});
    // Added after the input, which spawn_text_field has already made the box's first child, so the
    // bullets come on top of it.
    commands.entity(password.box).add_child(spawn_password_display(commands, *assets));

    commands.entity(dialog.content)
        .add_child(email_label)
        .add_child(email.box)
        .add_child(password_label)
        .add_child(password.box);
    // The email field starts focused, so typing needs no click first.
    focus.edit().entity = email.input;
}

void show_pending_error(engine::Commands commands, engine::Res<assets::GameUiAssets> assets,
                        engine::ResMut<modal::ModalOrder> order, engine::ResMut<PendingLoginError> pending_error,
                        engine::ResMut<engine::ui::InputFocus> focus) {
    // Looks through read access first, so that the resource is edited only when there is an error
    // to show.
    if (!pending_error->error) return;
    // The error is taken out rather than read, so one failure opens one dialog even if this runs
    // again.
    const auto error = pending_error.edit().take();
    open_error(commands, *assets, order.edit(), focus, error->title, error->text);
}

void despawn_login_form(
    engine::Commands commands,
    engine::Query<engine::Entity, engine::Or<engine::With<LoginForm>, engine::With<LoginErrorModal>>> dialogs,
    engine::ResMut<engine::ui::InputFocus> focus) {
    // Error dialogs have roots of their own and would stay behind if only the form were despawned.
    for (const auto dialog : dialogs) commands.despawn(dialog);
    // The focused input is going away, so the focus must not keep naming its entity.
    if (focus->is_set()) focus.edit().entity = engine::Entity::null();
}

void on_login_dialog_button(engine::Trigger<modal::DialogButtonPressed> event,
                            engine::Query<engine::Entity, engine::With<LoginErrorModal>> error_dialogs,
                            engine::Query<engine::Entity, engine::With<LoginForm>> forms,
                            engine::Query<engine::Entity, engine::With<EmailField>> email,
                            engine::ResMut<engine::ui::InputFocus> focus, engine::Commands commands) {
    // Which button was pressed does not matter for an error dialog: each one closes it.
    if (error_dialogs.contains(event->dialog)) {
        commands.despawn(event->dialog);
        // open_error cleared the focus, so it is handed back to the email field here; if the form
        // is gone there is nothing to focus.
        if (const auto input = email.single()) focus.edit().entity = *input;
    } else if (forms.contains(event->dialog) && event->button == modal::DialogButtonId::custom_id("login")) {
        commands.trigger(AttemptLogin{});
    }
}

// Works only with exactly one email and one password field. A blank one opens an error and leaves
// the phase as it is, so the form stays with what was typed.
void on_attempt_login(engine::Trigger<AttemptLogin>,
                      engine::Query<const engine::ui::TextInputField&, engine::With<EmailField>> email,
                      engine::Query<const engine::ui::TextInputField&, engine::With<PasswordField>> password,
                      engine::Res<network::version::VersionCheck> check, engine::Res<assets::GameUiAssets> assets,
                      engine::ResMut<modal::ModalOrder> order, engine::ResMut<engine::ui::InputFocus> focus,
                      engine::Commands commands) {
    const auto* email_field = email.single();
    const auto* password_field = password.single();
    if (!email_field || !password_field) return;
    if (is_blank(email_field->text) || is_blank(password_field->text)) {
        open_error(commands, *assets, order.edit(), focus, kBlankFieldsTitle, kBlankFieldsText);
        return;
    }
    // The texts are copied into a resource because the fields disappear with the form, while the
    // version check may still be running. They are passed on as typed: is_blank only tests them,
    // and nothing is trimmed.
    commands.insert_resource(DeferredLogin{email_field->text, password_field->text});
    // An earlier failed check is started again, so that trying to log in once more can succeed
    // when the site is back. Other results need no new check: a pending one will still answer, and
    // a finished one stands.
    if (check->is<network::version::VersionCheck::Unreachable>()) commands.trigger(network::version::CheckVersion{});
    commands.set_state(LoginPhase::LoadingCharacters);
}

void tab_switch_field(engine::Res<engine::input::ButtonInput<engine::input::KeyCode>> keys,
                      engine::Query<engine::Entity, engine::With<LoginErrorModal>> error_dialogs,
                      engine::Query<engine::Entity, engine::With<EmailField>> email,
                      engine::Query<engine::Entity, engine::With<PasswordField>> password,
                      engine::ResMut<engine::ui::InputFocus> focus) {
    // With an error dialog open, Tab must not set a focus, because Enter presses "Ok" only while
    // no field has it.
    if (!keys->just_pressed(engine::input::KeyCode::Tab) || !error_dialogs.is_empty()) return;
    const auto email_input = email.single();
    const auto password_input = password.single();
    if (!email_input || !password_input) return;
    // From the email field Tab goes to the password; from the password, or with nothing focused,
    // it goes to the email.
    const engine::Entity next = focus->entity == *email_input ? *password_input : *email_input;
    if (focus->entity != next) focus.edit().entity = next;
}

void on_login_field_submit(engine::MessageReader<engine::ui::TextInputSubmit> submits, engine::Commands commands) {
    // read() is called once, before the loop, and only the number of messages counts. Which field
    // sent one is not looked at, so Enter acts the same in both.
    for (std::size_t n = submits.read().size(); n > 0; --n) commands.trigger(AttemptLogin{});
}

// Mirrors the hidden field into the overlay. Only character counts go across, so the typed
// password never enters a drawn Text.
void update_password_display(
    engine::Single<engine::Entity, const engine::ui::TextInputField&, const engine::ui::TextInputStyle&,
                   engine::With<PasswordField>>
        password,
    engine::Single<engine::Mut<engine::text::Text>, engine::With<PasswordBulletsPre>> before,
    engine::Single<engine::Mut<engine::text::Text>, engine::With<PasswordBulletsPost>> after,
    engine::Single<engine::Mut<engine::Visibility>, engine::With<PasswordCaret>> caret,
    engine::Res<engine::ui::InputFocus> focus, engine::Res<engine::Time> time) {
    const auto& [input, field, style] = *password;
    // The caret splits the count in two: standing after the second of five characters, it gives 2
    // bullets before and 3 after.
    const BulletCounts counts = bullet_counts(field.text, field.caret);
    const auto show = [](engine::Mut<engine::text::Text>& text, std::size_t wanted) {
        const auto& sections = text->sections;
        // These texts hold nothing but bullets, so an equal count means equal text. Returning
        // before edit() avoids touching a text that is already right.
        if (!sections.empty() && count_chars(sections[0].text) == wanted) return;
        auto& out = text.edit().sections;
        // A text without sections gets one here, as the next line writes to the first section.
        if (out.empty()) out.emplace_back();
        out[0].text = bullets(wanted);
    };
    show(*before, counts.before);
    show(*after, counts.after);
    // The focus must be on this very input for its caret to count as active; the clock and the
    // style's interval then give the blinking.
    const bool shown = password_caret_shown(focus->entity == input, time->elapsed_secs(), style.blink_interval);
    (*caret).set_if_neq(shown ? engine::Visibility::Inherited : engine::Visibility::Hidden);
}

// Settles the attempt stored by on_attempt_login according to the version check's result. Past the
// pending test the resource is removed in every case, so one attempt sends at most one character
// request.
void resolve_deferred_login(engine::Res<DeferredLogin> deferred, engine::Res<network::version::VersionCheck> check,
                            engine::ResMut<PendingLoginError> pending_error, engine::Commands commands) {
    using network::version::VersionCheck;
    // DeferredLogin stays in place here, so a later run tries again once the check has an answer.
    if (check->is<VersionCheck::Pending>()) return;
    if (check->is<VersionCheck::Current>()) {
        commands.trigger(network::login::FetchCharacters{deferred->email, deferred->password});
    } else if (check->is<VersionCheck::Unreachable>()) {
        // The error is stored rather than opened at once because it belongs to the EnterGame phase
        // set below; show_pending_error picks it up from there.
        pending_error.edit().set(std::string(kSiteUnreachableTitle), std::string(kSiteUnreachableText));
        commands.set_state(LoginPhase::EnterGame);
    }
    // Outdated: the update-required route takes over; the texts are dropped.
    commands.remove_resource<DeferredLogin>();
}

}  // namespace game_ui::login::form
