/*
 * Builds the title backdrop and the busy spinner, and animates the spinner's dots. The backdrop
 * has to exist before the spinner, which is attached to it as a child. Both are scoped to their
 * state at spawn, so no code here removes them. Each dot stores its index, and from that and the
 * clock alone its brightness is worked out anew each frame, with no animation state kept between
 * frames.
 */
#include "src/game_ui/login/title/title.hpp"

#include "engine/render/components.hpp"
#include "engine/state/state.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/text.hpp"
#include "src/game_ui/login/title/states.hpp"
#include "src/shared/game_ui/style.hpp"
#include "text_outline/component.hpp"

#include <cmath>
#include <limits>
#include <numbers>

namespace game_ui::login::title {

namespace {

using engine::render::Color;
using engine::ui::Val;

constexpr unsigned kInterfaceLayer = 1;
// The gold of the title and of the spinner's dots.
constexpr float kGoldR = 0.91f, kGoldG = 0.78f, kGoldB = 0.38f;
// Corner radius that makes any box round.
constexpr float kRound = std::numeric_limits<float>::max();

// The title picture over the whole node, untinted.
engine::ui::ImageNode backdrop_image(assets::ImageHandle image) {
    engine::ui::ImageNode node;
    node.image = std::move(image);
    return node;
}

}  // namespace

float spinner_brightness(float elapsed, std::size_t index) {
    // Dropping the whole seconds leaves the head's position on the ring, from 0 up to but not
    // including 10, measured in dots.
    const float head = (elapsed - std::trunc(elapsed)) * 10.0f;
    // This is how many steps the dot lies behind the head. At 0.25 s the head is at 2.5: dot 2 is
    // 0.5 behind, while dot 3 gives -0.5, which wraps to 9.5.
    float d = std::fmod(head - static_cast<float>(index), 10.0f);
    if (d < 0) d += 10.0f;
    // Both branches give 0 at 9 steps, and the second climbs back to 1 at 10, so brightness never
    // jumps. In the example above dot 2 gets about 0.94 and dot 3, about to be reached, gets 0.5.
    return d <= 9.0f ? 1.0f - d / 9.0f : d - 9.0f;
}

void spawn_backdrop(engine::Commands commands, engine::Res<assets::GameUiAssets> assets) {
    engine::ui::Node backdrop_node;
    backdrop_node.position_type = engine::ui::PositionType::Absolute;
    backdrop_node.width = Val::percent(100);
    backdrop_node.height = Val::percent(100);
    backdrop_node.flex_direction = engine::ui::FlexDirection::Row;
    backdrop_node.justify_content = engine::ui::JustifyContent::Center;
    // The LoginBackdrop marker is how spawn_spinner finds this entity, and it must stay unique for
    // that lookup to succeed.
    const auto backdrop =
        commands
            .spawn(LoginBackdrop{}, engine::StateScoped<TitleScreen>{TitleScreen{}}, backdrop_node,
                   backdrop_image(assets->title_background),
                   engine::render::RenderLayers::layer(kInterfaceLayer))
            .id();

    auto title = style::interface_text("VELMORAN", assets->font_bold, 56.0f, style::kTitleWeight,
                                       Color::srgb(kGoldR, kGoldG, kGoldB));
    engine::ui::Node title_node;
    title_node.margin.top = Val::px(40);
    const auto text = commands
                          .spawn(engine::ui::UiText{}, std::move(title), title_node,
                                 text_outline::component::TextOutline{3.0f, Color::linear(0, 0, 0, 1)})
                          .id();
    commands.entity(backdrop).add_child(text);
}

void spawn_spinner(engine::Commands commands, engine::Single<engine::Entity, engine::With<LoginBackdrop>> backdrop) {
    // The 50 percent offsets put the container's top left corner at the middle of the backdrop;
    // the margins of -26, half of its 52 pixels, then pull its centre there. A change of size
    // needs the margins changed with it.
    engine::ui::Node container_node;
    container_node.position_type = engine::ui::PositionType::Absolute;
    container_node.left = Val::percent(50);
    container_node.top = Val::percent(50);
    container_node.width = Val::px(52);
    container_node.height = Val::px(52);
    container_node.margin.left = Val::px(-26);
    container_node.margin.top = Val::px(-26);
    const auto container =
        commands
            .spawn(LoginSpinner{}, engine::StateScoped<LoginBusy>{LoginBusy{}}, container_node,
                   engine::ui::BorderRadius::all(kRound), engine::ui::BackgroundColor{Color::srgb(0, 0, 0, 0.45f)})
            .id();

    for (std::size_t i = 0; i < kSpinnerDots; ++i) {
        // The dots are spread evenly over a full turn, 36 degrees apart for ten dots.
        const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(kSpinnerDots);
        engine::ui::Node dot_node;
        dot_node.position_type = engine::ui::PositionType::Absolute;
        // 22.5 is (52 - 7) / 2, the offset that centres a 7 pixel dot in the container, and 15 is
        // the ring's radius. Dot 0 lands at left 37.5, top 22.5. Since top grows downwards, rising
        // angles run clockwise.
        dot_node.left = Val::px(22.5f + 15.0f * std::cos(angle));
        dot_node.top = Val::px(22.5f + 15.0f * std::sin(angle));
        dot_node.width = Val::px(7);
        dot_node.height = Val::px(7);
        // A dot starts transparent and gets its colour from animate_spinner. The colour and the
        // transform must both be present from the start, because that system's query matches only
        // entities that have them.
        const auto dot = commands
                             .spawn(SpinnerDot{i}, dot_node, engine::ui::BorderRadius::all(kRound),
                                    engine::ui::BackgroundColor{Color::transparent()}, engine::ui::UiTransform{})
                             .id();
        commands.entity(container).add_child(dot);
    }
    commands.entity(*backdrop).add_child(container);
}

void animate_spinner(engine::Res<engine::Time> time,
                     engine::Query<const SpinnerDot&, engine::Mut<engine::ui::BackgroundColor>,
                                   engine::Mut<engine::ui::UiTransform>>
                         dots) {
    const auto elapsed = static_cast<float>(time->elapsed_secs());
    for (auto [dot, colour, transform] : dots) {
        const float b = spinner_brightness(elapsed, dot.index);
        // Opacity runs from 0.2 to 1 and scale from 0.4 to 1, so the dimmest dot stays faintly
        // visible. A brightness of 0.5 gives opacity 0.6 and scale 0.7.
        colour.edit().color = Color::srgb(kGoldR, kGoldG, kGoldB, 0.2f + 0.8f * b);
        transform.edit().scale = {0.4f + 0.6f * b, 0.4f + 0.6f * b};
    }
}

}  // namespace game_ui::login::title
