/*
 * Draws running cooldowns over their cells. Overlay and timer each carry the same 32-bit key
 * instead of a link to the cooldown, and every update decodes it and asks SpellCooldowns for the
 * progress, so the nodes hold no cooldown state of their own. The answer becomes a gradient on the
 * overlay and a text on the timer; with no answer both are emptied, and the nodes stay in place
 * for the next cooldown.
 */
#include "src/game_ui/cooldown.hpp"

#include "src/shared/game_ui/style.hpp"
#include "text_outline/component.hpp"

#include "engine/ui/text.hpp"

#include <fmt/format.h>

#include <numbers>

namespace game_ui::cooldown {

using core::spells::CooldownKey;
using network::messages::SpellGroup;
using network::messages::SpellId;

namespace {

const engine::render::Color kSweepGrey = engine::render::Color::srgb(0.345098f, 0.345098f, 0.345098f, 0.666667f);
constexpr float kFullTurn = 2 * std::numbers::pi_v<float>;

}  // namespace

// Group 2 with spell 300 gives 300 << 16 | 2 << 8 = 0x012C0200; the cooldown of group 2 itself
// gives 0x201, with no spell id in the upper bits.
std::uint32_t encode_key(const CooldownKey& key) {
    const std::uint32_t group = static_cast<std::uint32_t>(key.group) << 8;
    if (key.kind == CooldownKey::Kind::Group) return group | 1u;
    return static_cast<std::uint32_t>(key.spell.value) << 16 | group;
}

std::optional<CooldownKey> decode_key(std::uint32_t bits) {
    const std::uint32_t group = (bits >> 8) & 0xFF;
    // Checked before the cast, so no SpellGroup is made from a number beyond Support. The bound
    // takes Support as the highest group: one numbered above it would be refused until the bound
    // is raised.
    if (group > static_cast<std::uint32_t>(SpellGroup::Support)) return std::nullopt;
    const auto g = static_cast<SpellGroup>(group);
    if (bits & 1u) return CooldownKey::of_group(g);
    return CooldownKey::of_spell(g, SpellId{static_cast<std::uint16_t>(bits >> 16)});
}

// The second and third stops share the angle a, which makes a hard edge instead of a blend. With
// fill 0.25, a is a quarter turn: clear from 0 to 90°, grey from 90° to 360°. At 0 the cell is all
// grey, at 1 all clear.
engine::ui::ConicGradient sweep(float fill) {
    const float a = fill * kFullTurn;
    const auto clear = engine::render::Color::transparent();
    return {.start = 0,
            .center_offset = {},
            .stops = {{clear, 0, 0.5f}, {clear, a, 0.5f}, {kSweepGrey, a, 0.5f}, {kSweepGrey, kFullTurn, 0.5f}}};
}

std::string timer_text(core::spells::Clock remaining) {
    constexpr std::int64_t kTenth = 100'000'000;  // nanoseconds
    const std::int64_t ns = remaining.count();
    // Integer division drops the rest, so any rest adds one tenth: 1,230,000,000 ns gives 12 + 1 =
    // 13 and reads "1.3", while exactly 1,200,000,000 ns reads "1.2". Even 1 ns left shows as
    // "0.1".
    const std::int64_t tenths = ns / kTenth + (ns % kTenth > 0 ? 1 : 0);
    return fmt::format("{}.{}", tenths / 10, tenths % 10);
}

engine::Entity spawn_cooldown_overlay(engine::Commands& commands, std::uint32_t key,
                                      const assets::GameUiAssets* assets) {
    engine::ui::Node node;
    node.position_type = engine::ui::PositionType::Absolute;
    node.width = engine::ui::Val::percent(100);
    node.height = engine::ui::Val::percent(100);
    node.align_items = engine::ui::AlignItems::Center;
    node.justify_content = engine::ui::JustifyContent::Center;
    const engine::Entity overlay = commands
                                       .spawn(CooldownOverlay{key}, engine::ui::BackgroundGradients{}, node,
                                              engine::ui::Pickable::ignore())
                                       .id();
    // Without assets there is no font, so the overlay shows the sweep alone.
    if (assets) {
        engine::text::Text text =
            style::interface_text("", assets->font_bold, 10.0f, style::kBodyWeight, engine::render::Color::white());
        text.sections[0].smoothing = engine::text::Smoothing::None;
        const engine::Entity timer =
            commands
                .spawn(CooldownTimer{key}, engine::ui::UiText{}, std::move(text),
                       text_outline::component::TextOutline{1.0f, engine::render::Color::linear(0, 0, 0, 1)},
                       engine::ui::Pickable::ignore())
                .id();
        commands.entity(overlay).add_child(timer);
    }
    return overlay;
}

void setup_cooldown_assets(engine::Commands commands, engine::ResMut<engine::asset::AssetServer> server,
                           engine::ResMut<engine::asset::Assets<engine::asset::TextureAtlasLayout>> layouts) {
    auto layout = layouts.edit().add(engine::asset::TextureAtlasLayout::from_grid({20, 20}, 4, 2));
    auto image = server.bypass_change_detection().load<engine::render::Image>("ui/cooldowns.png");
    commands.insert_resource(CooldownAssets{std::move(image), std::move(layout)});
}

void update_cooldown_overlays(
    engine::Res<engine::RealTime> time, engine::Res<core::spells::SpellCooldowns> cooldowns,
    engine::Query<const CooldownOverlay&, engine::Mut<engine::ui::BackgroundGradients>> overlays,
    engine::Query<const CooldownTimer&, engine::Mut<engine::text::Text>> timers) {
    // One reading serves both loops, so a sweep and its text describe the same instant.
    const auto now = std::chrono::round<core::spells::Clock>(time->elapsed);
    const auto progress = [&](std::uint32_t bits) -> std::optional<core::spells::CooldownProgress> {
        const std::optional<CooldownKey> key = decode_key(bits);
        if (!key) return std::nullopt;
        return cooldowns->remaining(*key, now);
    };
    overlays.for_each([&](const CooldownOverlay& overlay, engine::Mut<engine::ui::BackgroundGradients> gradients) {
        const auto p = progress(overlay.key);
        // Stays empty when the key names no group or nothing is cooling down, which takes the last
        // sweep away.
        engine::ui::BackgroundGradients wanted;
        if (p) wanted.gradients.push_back(sweep(p->fill));
        gradients.set_if_neq(std::move(wanted));
    });
    timers.for_each([&](const CooldownTimer& timer, engine::Mut<engine::text::Text> text) {
        const auto p = progress(timer.key);
        std::string wanted = p ? timer_text(p->remaining) : std::string();
        if (text->sections.empty() || text->sections[0].text == wanted) return;
        text.edit().sections[0].text = std::move(wanted);
    });
}

}  // namespace game_ui::cooldown
