/*
 * Turns ShowTextMessage events into text entities and looks after them until they expire. The
 * event handler clears the shown message of the same class and spawns the new one with a blank
 * transform and bounds. A post-update system then fills in its height and wrapping width from the
 * viewport, while an update system ages it. The TextMessage component links these steps: it holds
 * both the remaining life and the type that decides the placement.
 */
#include "src/core/text/text.hpp"

#include "src/shared/camera/components.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/shared/core/frame_steps.hpp"
#include "src/core/session/cleanup.hpp"
#include "src/shared/core/session.hpp"
#include "text_outline/component.hpp"

#include "engine/render/components.hpp"
#include "engine/transform/visibility.hpp"

namespace core::text {

namespace {
using engine::render::Color;
constexpr float kFontSize = 11.0f;
// A refusal's top edge above the bottom of the view, in viewport pixels.
constexpr float kDeniedAboveBottom = 20.0f;
}  // namespace

engine::Seconds message_life(TextMessageType type) {
    return engine::Seconds{type == TextMessageType::ActionDenied ? 2.0 : 5.0};
}

Color message_color(TextMessageType type) {
    return type == TextMessageType::Look ? Color::srgb(0.0f, 188.0f / 255.0f, 0.0f) : Color::linear(1, 1, 1);
}

// Compares two "is a refusal" answers, so two different non-refusal types match (false == false):
// a look description replaces a server notice, but leaves a refusal standing.
bool same_class(TextMessageType a, TextMessageType b) {
    return (a == TextMessageType::ActionDenied) == (b == TextMessageType::ActionDenied);
}

// Y grows upwards from the view's centre, so the bottom edge is at minus half the height. With a
// width of 960 the height is 352 * 960 / 480 = 704, and a refusal's top edge lies at -352 + 20 =
// -332.
float message_top(TextMessageType type, float width) {
    if (type != TextMessageType::ActionDenied) return 0.0f;
    const float height = camera::kViewHeight * width / camera::kViewWidth;
    return -height / 2 + kDeniedAboveBottom;
}

void on_text_message(engine::Trigger<network::events::ShowTextMessage> shown,
                     engine::OptRes<game_ui::assets::GameUiAssets> ui_assets,
                     engine::Query<engine::Entity, engine::With<overlay::ViewportTextRoot>> roots,
                     engine::Query<engine::Entity, const TextMessage&> messages, engine::Commands commands) {
    // Checked before anything is despawned, so a dropped event leaves the current message on
    // screen.
    const std::optional<engine::Entity> root = roots.single();
    if (!root) return;
    const TextMessageType type = shown->message_type;
    messages.for_each([&](engine::Entity e, const TextMessage& m) {
        if (same_class(m.message_type, type)) commands.despawn(e);
    });
    engine::text::TextLayoutSettings settings;
    settings.justify = engine::text::Justify::Center;
    settings.linebreak = engine::text::LineBreak::WordBoundary;
    const auto layer = engine::render::RenderLayers::layer(camera::kHudLayer);
    // The top-centre anchor makes the transform's y the top edge, so wrapped lines grow downwards.
    // Without loaded interface assets the text falls back to a default font handle.
    const engine::Entity message =
        commands
            .spawn(TextMessage{engine::Timer(message_life(type), engine::TimerMode::Once), type}, engine::text::Text2d{},
                   engine::text::Text::single(shown->text, ui_assets ? ui_assets->font_bold : engine::text::FontHandle{},
                                              kFontSize, message_color(type)),
                   settings, engine::text::TextBounds{}, engine::text::anchors::top_center, engine::Transform{},
                   engine::Visibility::Inherited, layer,
                   text_outline::component::TextOutline{1.0f, Color::linear(0, 0, 0, 1)})
            .id();
    // Being a child of the root makes the y from message_top relative to that root.
    commands.entity(*root).add_child(message);
}

void place_text_messages(
    engine::Query<const engine::ui::ComputedNode&, engine::With<game_ui::game_overlay::GameViewport>> viewports,
    engine::Query<const TextMessage&, engine::Mut<engine::Transform>, engine::Mut<engine::text::TextBounds>> messages) {
    const engine::ui::ComputedNode* viewport = viewports.single();
    if (!viewport) return;
    // Layout sizes are physical: 1920 pixels at an inverse scale of 0.5 give a logical width of
    // 960.
    const float width = viewport->size.x * viewport->inverse_scale_factor;
    // Written as a negation so that NaN is rejected along with zero and negative widths.
    if (!(width > 0)) return;
    messages.for_each([&](const TextMessage& m, engine::Mut<engine::Transform> transform,
                          engine::Mut<engine::text::TextBounds> bounds) {
        const float y = message_top(m.message_type, width);
        // Compares through read access first, because edit() marks the component as changed even
        // when the value stays the same.
        if (transform->translation.y != y) transform.edit().translation.y = y;
        if (bounds->width != width) bounds.edit().width = width;
    });
}

void despawn_text_messages(engine::Res<engine::Time> time, engine::Query<engine::Entity, engine::Mut<TextMessage>> messages,
                           engine::Commands commands) {
    messages.for_each([&](engine::Entity e, engine::Mut<TextMessage> m) {
        // Ageing touches every message each frame; bypassing change detection keeps that from
        // flagging them all as changed.
        engine::Timer& timer = m.bypass_change_detection().timer;
        timer.tick(time->delta);
        if (timer.finished()) commands.despawn(e);
    });
}

void cleanup_session(engine::Query<engine::Entity, engine::With<TextMessage>> messages, engine::Commands commands) {
    core::session::despawn_all(messages, commands);
}

void TextMessagesPlugin::build(engine::App& app) const {
    const auto in_game = [] { return engine::in_state(GameState::InGame); };
    app.add_systems(engine::Update, engine::named<&despawn_text_messages>()).run_if(in_game());
    // Placement has to follow the layout, whose viewport size it reads, and precede transform
    // propagation, so that a new y takes effect in the same frame.
    app.add_systems(engine::PostUpdate, engine::named<&place_text_messages>())
        .after<engine::UiLayoutSet>()
        .before<engine::TransformPropagateSet>()
        .in_set(PlaceStep::TextMessages)
        .run_if(in_game());
    app.add_systems(engine::OnExit(GameState::InGame), engine::named<&cleanup_session>())
        .in_set<core::session::SessionCleanup>();
    // Unlike the systems above, the observer has no in-game condition; the root check in
    // on_text_message takes that role.
    app.add_observer(engine::named<&on_text_message>());
}

}  // namespace core::text
