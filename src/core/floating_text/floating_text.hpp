#pragma once
// Floating texts over map tiles: hit-point numbers that rise and fade within
// a second (a new number merges into a recent one of the same tile and
// colour, or stacks above the numbers still low over it), and speech bubbles
// of up to five lines per speaker and tile, each line living a few seconds.
//
// Each text is two entities: a root at the tile's centre in world units,
// scaled by the HUD (HudScaled) so that one unit under it is one logical
// pixel of the game viewport, and under it the outlined world text on the
// HUD layer, raised by its `offset`.
#include "src/shared/game_ui/assets.hpp"
#include "src/shared/game_ui/viewport.hpp"
#include "src/shared/game_ui/settings.hpp"
#include "src/map/position.hpp"
#include "src/network/events/events.hpp"
#include "src/shared/player/components.hpp"

#include "engine/app/app.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/render/color.hpp"
#include "engine/text/components.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"
#include "engine/ui/node.hpp"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core::floating_text {

using map::position::Position;
using network::messages::FloatingTextType;

// How long a hit-point number lives, how far it rises over that time (in
// viewport pixels), and the progress from which it fades out.
inline constexpr double kHitPointsLife = 1.0;
inline constexpr float kHitPointsRise = 48.0f;
inline constexpr double kFadeFrom = 0.83;
// A speech bubble holds at most this many lines.
inline constexpr std::size_t kMaxSpeechLines = 5;

// Marks the root entity of one floating text.
struct FloatingTextRoot {};

// A colour together with the space it was given in: a server colour (sRGB)
// and the default white (linear) never count as equal, even when their
// values are.
struct TextColor {
    enum class Space : std::uint8_t { Linear, Srgb };
    engine::render::Color value;
    Space space = Space::Linear;
    friend bool operator==(const TextColor&, const TextColor&) = default;
};

struct FloatingText {
    std::optional<std::string> author;
    engine::Seconds spawned_at{0.0};  // the game clock when spawned
    float offset = 0.0f;              // local y above the root, viewport pixels
    Position position;
    FloatingTextType kind = FloatingTextType::HitPoints;
};

struct HitPointsText {
    std::optional<std::int64_t> value;  // present when the text is a whole number
    engine::Timer timer;
    TextColor color;  // at full opacity
};

struct SpeechLine {
    std::string text;
    engine::Timer timer;
};

struct SpeechBlock {
    std::deque<SpeechLine> lines;  // oldest first
    std::optional<std::string> header;
};

// The colour of a text of `kind`, the server's sRGB colour when given.
TextColor text_color(FloatingTextType kind, const std::optional<network::messages::Color>& given);

// A signed 64-bit decimal number, surrounding white space ignored, an
// optional sign, digits only, no overflow; none otherwise.
std::optional<std::int64_t> parse_hit_points(std::string_view text);

// A speech line's life: 60 ms per character (Unicode code point), from 3 s
// up to 8 s.
engine::Seconds speech_life(std::string_view text);

// The shown text of a bubble: the header, then each line, oldest first,
// joined by line feeds.
std::string speech_text(const SpeechBlock& block);

// The offset of a new number over a tile whose numbers are at heights
// `heights` (offset plus rise so far): 12 above the highest when one is
// still below 12, back to 0 once that would pass 36; else 0.
float stacking_offset(const std::vector<float>& heights);

// Shows the event's text: merges, stacks or spawns a number, or appends a
// line to the speaker's bubble on that tile or opens one.
void on_floating_text(
    engine::Trigger<network::events::ShowFloatingText> shown, engine::Res<engine::Time> time,
    engine::OptRes<game_ui::assets::GameUiAssets> ui_assets,
    engine::Query<engine::Entity, const FloatingText&, engine::Opt<engine::Mut<HitPointsText>>,
                  engine::Opt<engine::Mut<SpeechBlock>>, engine::Mut<engine::text::Text>>
        texts,
    engine::Commands commands);

// Update, in game: ages the numbers, fading the last 17 % of their life and
// despawning each root whose number's time is up.
void tick_hit_points(engine::Res<engine::Time> time,
                     engine::Query<engine::Mut<HitPointsText>, engine::Mut<engine::text::Text>, const engine::Parent&>
                         numbers,
                     engine::Commands commands);

// Update, in game: ages every speech line, drops the finished ones (and
// rebuilds the text when any went), despawns a bubble with no line left.
void tick_speech_blocks(engine::Res<engine::Time> time,
                        engine::Query<engine::Mut<SpeechBlock>, engine::Mut<engine::text::Text>, const engine::Parent&>
                            blocks,
                        engine::Commands commands);

// A speech text's rectangle to place, in viewport pixels with y growing
// downwards: its anchor (bottom centre at lift 0) and laid-out size.
struct SpeechBox {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};

// The lift of each box (given oldest first): each keeps 0 unless it overlaps
// a box placed before it, in which case it rises until its bottom is 2
// pixels above that box's top, and scans again; at most one lift more than
// there are placed boxes.
std::vector<float> speech_lifts(const std::vector<SpeechBox>& boxes);

// Post-update, in game, after world-text layout: lifts overlapping speech
// bubbles of the player's floor, older ones keeping their place. Runs only
// when a bubble went, the viewport's geometry changed or a speech text's
// laid-out size changed.
void resolve_speech_collisions(
    engine::Query<const engine::ui::ComputedNode&, engine::With<game_ui::game_overlay::GameViewport>> viewports,
    engine::Query<engine::Entity, engine::With<game_ui::game_overlay::GameViewport>,
                  engine::Changed<engine::ui::ComputedNode>>
        changed_viewports,
    engine::Query<const Position&, engine::With<player::components::Player>> players,
    engine::Query<engine::Mut<FloatingText>, const engine::text::TextLayoutInfo&, engine::With<SpeechBlock>> speech,
    engine::Query<engine::Entity, engine::With<SpeechBlock>, engine::Changed<engine::text::TextLayoutInfo>> relaid,
    engine::RemovedComponents<SpeechBlock> gone);

// Post-update, in game, after resolve_speech_collisions: every text's local
// y (offset, plus a number's rise) and visibility (the player's floor and
// the setting of its kind), each written only when it changes.
void position_floating_texts(
    engine::Query<const Position&, engine::With<player::components::Player>> players,
    engine::OptRes<game_ui::settings::Settings> settings,
    engine::Query<const FloatingText&, const HitPointsText*, engine::Mut<engine::Transform>, engine::Mut<engine::Visibility>>
        texts);

// Leaving the game: every root despawned with its text.
void cleanup_session(engine::Query<engine::Entity, engine::With<FloatingTextRoot>> roots, engine::Commands commands);

struct FloatingTextPlugin {
    void build(engine::App& app) const;
};

}  // namespace core::floating_text
