/*
 * Turns ShowFloatingText events into short-lived texts over map tiles and keeps them aged, placed
 * and hidden until they go. The observer either changes a text that is already on the tile or
 * spawns a root with a label under it. In Update the tick systems advance the timers and despawn a
 * root once its number or its last speech line has run out. After text layout, overlapping bubbles
 * get a new `offset`, and the next system turns that offset into the label's local y.
 * `FloatingText::offset` is therefore the one value through which stacking and collision handling
 * reach the screen.
 */
#include "src/core/floating_text/floating_text.hpp"

#include "src/shared/camera/components.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/core/session/cleanup.hpp"
#include "src/shared/core/session.hpp"
#include "src/shared/overlay/hud.hpp"
#include "src/shared/core/frame_steps.hpp"
#include "text_outline/component.hpp"

#include "engine/render/components.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace core::floating_text {

namespace {

using engine::render::Color;

// The root's height above its tile's centre, in world units.
constexpr float kSpeechLift = 24.0f;
// Numbers over a tile stack in steps of this many pixels while the lower
// ones are still below it, up to kMaxStack.
constexpr float kStackStep = 12.0f;
constexpr float kMaxStack = 36.0f;
// A number merges only into one younger than this part of its life.
constexpr double kMergeBefore = 0.4;
constexpr float kSpeechWidth = 180.0f;
constexpr float kFontSize = 11.0f;

// A timer of zero length counts as complete, so no fraction of nothing is ever taken.
double progress(const engine::Timer& timer) { return timer.duration().count() == 0 ? 1.0 : timer.fraction(); }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The centre of tile p in world units, raised by `lift`.
engine::Vec3 tile_centre(Position p, float lift) {
    // Each floor above shifts the tile one tile left and up. At lift 0, tile (100, 50) gives
    // (3216, -1616) on floor 7, where o is 0, and (3184, -1584) on floor 6, where o is 32. Map y
    // grows downwards and world y upwards, hence the minus on p.y.
    const float o = 224.0f - 32.0f * p.z;
    return {32.0f * p.x - o + 16.0f, o - 32.0f * p.y - 16.0f + lift, camera::kHudRootDepth};
}

// The outlined HUD text of a floating text, its bottom centre on its origin.
engine::text::Text hud_text(std::string text, const game_ui::assets::GameUiAssets* assets, Color color) {
    // Until the assets exist, a default font handle stands in, so a text can be spawned at any
    // time.
    return engine::text::Text::single(std::move(text), assets ? assets->font_bold : engine::text::FontHandle{}, kFontSize,
                                      color);
}

// Spawns the root at the tile and the text under it; returns the text.
template <class... Extra>
void spawn_floating(engine::Commands& commands, Position p, float lift, engine::text::Text text,
                    engine::text::TextLayoutSettings settings, engine::text::TextBounds bounds, FloatingText floating,
                    Extra&&... extra) {
    const auto layer = engine::render::RenderLayers::layer(camera::kHudLayer);
    const engine::Entity root = commands
                                    .spawn(FloatingTextRoot{}, overlay::HudScaled{},
                                           engine::Transform::from_translation(tile_centre(p, lift)),
                                           engine::Visibility::Inherited, layer)
                                    .id();
    // Read before `floating` is handed over to the spawn call below, which may move its contents
    // away.
    const float offset = floating.offset;
    const engine::Entity label =
        commands
            .spawn(engine::text::Text2d{}, std::move(text), settings, bounds, engine::text::anchors::bottom_center,
                   engine::Transform::from_xyz(0, offset, 0), engine::Visibility::Inherited, layer,
                   text_outline::component::TextOutline{1.0f, Color::linear(0, 0, 0, 1)}, std::move(floating),
                   std::forward<Extra>(extra)...)
            .id();
    // The tick systems reach the root through this parent link and despawn it there, so a label
    // without it would never be matched by their queries.
    commands.entity(root).add_child(label);
}

// Replaces the first section, the only one hud_text creates, and calls edit() only for a different
// string, so an equal one does not count as a change.
void set_text(engine::Mut<engine::text::Text>& text, std::string content) {
    if (text->sections.empty()) return;
    if (text->sections[0].text != content) text.edit().sections[0].text = std::move(content);
}

}  // namespace

TextColor text_color(FloatingTextType kind, const std::optional<network::messages::Color>& given) {
    // A given colour wins over the kind's default. The Srgb tag matters for merging: server white
    // and the default linear white stay separate numbers.
    if (given) return {Color::srgb_u8(given->red, given->green, given->blue), TextColor::Space::Srgb};
    switch (kind) {
        case FloatingTextType::HitPoints: return {Color::linear(1, 1, 1), TextColor::Space::Linear};
        case FloatingTextType::PlayerMessage: return {Color::srgb(0.94f, 0.94f, 0.0f), TextColor::Space::Srgb};
        case FloatingTextType::CreatureSay: break;
    }
    // CreatureSay lands here, as would a value outside the enumerators.
    return {Color::srgb(0.996f, 0.396f, 0.0f), TextColor::Space::Srgb};
}

std::optional<std::int64_t> parse_hit_points(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    // from_chars takes a "-" but not a "+".
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Without this check "+-5" would lose its plus and be read as -5.
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    // Catches blank input as well as a lone "+".
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so "12a" parses 12 but leaves `end`
    // short of the text's end. 9223372036854775808 sets the error instead, being one past the
    // largest value.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

engine::Seconds speech_life(std::string_view text) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter counts
    // once. 20 characters would give 1.2 s and are raised to 3 s, 100 give 6 s, and 200 would give
    // 12 s and are cut to 8 s.
    const auto code_points = std::count_if(text.begin(), text.end(),
                                           [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    return engine::Seconds{std::clamp(0.060 * static_cast<double>(code_points), 3.0, 8.0)};
}

std::string speech_text(const SpeechBlock& block) {
    std::string out = block.header.value_or("");
    // A header, even an empty one, counts as the first row, so the first line then starts with a
    // line feed.
    bool first = !block.header.has_value();
    for (const SpeechLine& line : block.lines) {
        if (!first) out += '\n';
        out += line.text;
        first = false;
    }
    return out;
}

float stacking_offset(const std::vector<float>& heights) {
    // Also returns for an empty list, which keeps max_element below from being dereferenced at the
    // end.
    if (std::none_of(heights.begin(), heights.end(), [](float h) { return h < kStackStep; })) return 0.0f;
    const float highest = *std::max_element(heights.begin(), heights.end());
    // Heights {5, 20} give 32. Heights {0, 30} would give 42, which is over the limit, so the new
    // number starts at 0 again.
    const float offset = std::max(0.0f, highest) + kStackStep;
    return offset > kMaxStack ? 0.0f : offset;
}

void on_floating_text(
    engine::Trigger<network::events::ShowFloatingText> shown, engine::Res<engine::Time> time,
    engine::OptRes<game_ui::assets::GameUiAssets> ui_assets,
    engine::Query<engine::Entity, const FloatingText&, engine::Opt<engine::Mut<HitPointsText>>,
                  engine::Opt<engine::Mut<SpeechBlock>>, engine::Mut<engine::text::Text>>
        texts,
    engine::Commands commands) {
    const network::events::ShowFloatingText& event = *shown;
    const TextColor color = text_color(event.text_type, event.color);
    const engine::Seconds now = time->elapsed;

    if (event.text_type == FloatingTextType::HitPoints) {
        // Text that isn't a whole number is still shown as it came, but without a value it neither
        // merges nor is merged into.
        const std::optional<std::int64_t> value = parse_hit_points(event.text);
        struct Near {
            engine::Seconds spawned_at;
            double progress;
            engine::Mut<HitPointsText> number;
            engine::Mut<engine::text::Text> text;
        };
        std::vector<Near> near;
        std::vector<float> heights;
        // One pass gathers both the merge candidates and the heights that stacking needs if no
        // merge happens.
        for (auto [e, floating, number, block, text] : texts) {
            if (!number || !(floating.position == event.position)) continue;
            const double p = progress((*number)->timer);
            near.push_back({floating.spawned_at, p, *number, text});
            // A number with offset 12 that is halfway through its life stands at 12 + 24 = 36.
            heights.push_back(floating.offset + kHitPointsRise * static_cast<float>(p));
        }
        if (value) {
            // Newest first, so the value joins the youngest number that qualifies.
            std::stable_sort(near.begin(), near.end(), [](const Near& a, const Near& b) { return a.spawned_at > b.spawned_at; });
            for (Near& n : near) {
                if (!(n.number->color == color) || n.progress >= kMergeBefore || !n.number->value) continue;
                std::int64_t sum = 0;
                // A sum that would overflow is shown as a number of its own.
                if (__builtin_add_overflow(*n.number->value, *value, &sum)) break;
                // Only value and text change. The timer runs on, so a merge neither prolongs the
                // number's life nor resets its rise. The sum is printed without a plus: "+5"
                // followed by "+7" shows "12".
                n.number.edit().value = sum;
                set_text(n.text, std::to_string(sum));
                return;
            }
        }
        FloatingText floating{event.speaker, now, stacking_offset(heights), event.position, FloatingTextType::HitPoints};
        spawn_floating(commands, event.position, 0.0f, hud_text(event.text, ui_assets.get(), color.value),
                       engine::text::TextLayoutSettings{}, engine::text::TextBounds{}, std::move(floating),
                       HitPointsText{value, engine::Timer(engine::Seconds{kHitPointsLife}, engine::TimerMode::Once), color});
        return;
    }

    SpeechLine line{event.text, engine::Timer(speech_life(event.text), engine::TimerMode::Once)};
    for (auto [e, floating, number, block, text] : texts) {
        // Author, kind and tile must all match. Two events without a speaker count as the same
        // author and share a bubble.
        if (!block || !(floating.position == event.position) || floating.kind != event.text_type ||
            floating.author != event.speaker)
            continue;
        // The bubble keeps the colour it was opened with, as `color` is not applied to an appended
        // line.
        SpeechBlock& b = block->edit();
        b.lines.push_back(std::move(line));
        while (b.lines.size() > kMaxSpeechLines) b.lines.pop_front();
        set_text(text, speech_text(b));
        return;
    }
    SpeechBlock block;
    // Speech of any other kind, or without a speaker, gets no header.
    if (event.text_type == FloatingTextType::PlayerMessage && event.speaker) block.header = *event.speaker + " says:";
    block.lines.push_back(std::move(line));
    engine::text::TextLayoutSettings settings;
    settings.justify = engine::text::Justify::Center;
    settings.linebreak = engine::text::LineBreak::WordBoundary;
    FloatingText floating{event.speaker, now, 0.0f, event.position, event.text_type};
    auto content = hud_text(speech_text(block), ui_assets.get(), color.value);
    // A bubble starts at offset 0 and is lifted later if needed, since its size is known only
    // after layout.
    spawn_floating(commands, event.position, kSpeechLift, std::move(content), settings,
                   engine::text::TextBounds{kSpeechWidth, std::nullopt}, std::move(floating), std::move(block));
}

void tick_hit_points(engine::Res<engine::Time> time,
                     engine::Query<engine::Mut<HitPointsText>, engine::Mut<engine::text::Text>, const engine::Parent&>
                         numbers,
                     engine::Commands commands) {
    numbers.for_each([&](engine::Mut<HitPointsText> number, engine::Mut<engine::text::Text> text,
                         const engine::Parent& root) {
        // The timer moves every frame, and going through the change-tracked access would flag the
        // component as changed each time.
        HitPointsText& n = number.bypass_change_detection();
        n.timer.tick(time->delta);
        if (n.timer.finished()) {
            // Despawning only the label would leave its root behind.
            commands.despawn(root.get());
            return;
        }
        const double p = progress(n.timer);
        // At p = 0.915 the alpha is 0.085 / 0.17 = 0.5.
        const float alpha = p < kFadeFrom ? 1.0f : static_cast<float>(std::clamp((1.0 - p) / (1.0 - kFadeFrom), 0.0, 1.0));
        Color c = n.color.value;
        c.a = alpha;
        // Written only on a difference, so a number that isn't fading yet causes no text change.
        if (!text->sections.empty() && !(text->sections[0].color == c)) text.edit().sections[0].color = c;
    });
}

void tick_speech_blocks(engine::Res<engine::Time> time,
                        engine::Query<engine::Mut<SpeechBlock>, engine::Mut<engine::text::Text>, const engine::Parent&>
                            blocks,
                        engine::Commands commands) {
    blocks.for_each([&](engine::Mut<SpeechBlock> block_mut, engine::Mut<engine::text::Text> text,
                        const engine::Parent& root) {
        SpeechBlock& block = block_mut.bypass_change_detection();
        for (SpeechLine& line : block.lines) line.timer.tick(time->delta);
        const auto before = block.lines.size();
        // Lines don't always end in order: a 3 s line added one second after an 8 s line finishes
        // first. Hence the whole deque is searched, not just its front.
        std::erase_if(block.lines, [](const SpeechLine& line) { return line.timer.finished(); });
        // The header alone doesn't keep a bubble alive.
        if (block.lines.empty()) {
            commands.despawn(root.get());
            return;
        }
        // Lines can only be removed in this function, so comparing the counts is enough to detect
        // a change.
        if (block.lines.size() != before) set_text(text, speech_text(block));
    });
}

std::vector<float> speech_lifts(const std::vector<SpeechBox>& boxes) {
    struct Rect {
        float left, right, bottom, top;
    };
    std::vector<Rect> placed;
    std::vector<float> lifts;
    placed.reserve(boxes.size());
    lifts.reserve(boxes.size());
    for (const SpeechBox& b : boxes) {
        float lift = 0.0f;
        // Captures `lift` by reference, so calling it again after a raise yields the moved
        // rectangle. With y growing downwards, top is the smaller number.
        auto rect = [&] { return Rect{b.x - b.width / 2, b.x + b.width / 2, b.y - lift, b.y - lift - b.height}; };
        Rect r = rect();
        for (std::size_t lifted = 0; lifted <= placed.size();) {
            // The comparisons are strict, so boxes that merely touch don't collide. Two boxes of
            // height 20 with the same anchor: the first spans -20 to 0, the second is lifted by 0
            // + 20 + 2 = 22 and spans -42 to -22.
            const auto hit = std::find_if(placed.begin(), placed.end(), [&](const Rect& p) {
                return p.right > r.left && r.right > p.left && p.bottom > r.top && r.bottom > p.top;
            });
            if (hit == placed.end()) break;
            lift += (r.bottom - hit->top) + 2.0f;
            r = rect();
            ++lifted;
        }
        // Stored at its raised place, so later boxes avoid where it ended up and not where it
        // began.
        placed.push_back(r);
        lifts.push_back(lift);
    }
    return lifts;
}

void resolve_speech_collisions(
    engine::Query<const engine::ui::ComputedNode&, engine::With<game_ui::game_overlay::GameViewport>> viewports,
    engine::Query<engine::Entity, engine::With<game_ui::game_overlay::GameViewport>,
                  engine::Changed<engine::ui::ComputedNode>>
        changed_viewports,
    engine::Query<const Position&, engine::With<player::components::Player>> players,
    engine::Query<engine::Mut<FloatingText>, const engine::text::TextLayoutInfo&, engine::With<SpeechBlock>> speech,
    engine::Query<engine::Entity, engine::With<SpeechBlock>, engine::Changed<engine::text::TextLayoutInfo>> relaid,
    engine::RemovedComponents<SpeechBlock> gone) {
    const engine::ui::ComputedNode* viewport = viewports.single();
    if (!viewport) return;
    if (gone.empty() && changed_viewports.is_empty() && relaid.is_empty()) return;
    const float w = viewport->size.x * viewport->inverse_scale_factor;
    // Rejects zero and NaN too, as w is the divisor of the scale below.
    if (!(w > 0)) return;
    const Position* player = players.single();
    if (!player) return;
    // World units per viewport pixel. If the viewport has twice as many pixels across as the view
    // has units, s is 0.5 and a 32-unit tile spans 64 pixels.
    const float s = camera::kViewWidth / w;

    struct Entry {
        engine::Seconds spawned_at;
        SpeechBox box;
        engine::Mut<FloatingText> text;
    };
    std::vector<Entry> entries;
    speech.for_each([&](engine::Mut<FloatingText> text, const engine::text::TextLayoutInfo& info) {
        const Position& p = text->position;
        const engine::Vec2 size = info.layout.size;
        // Bubbles on other floors are left out and keep their last offset, as do those with an
        // empty layout.
        if (p.z != player->z || !(size.x > 0) || !(size.y > 0)) return;
        const engine::Vec3 c = tile_centre(p, kSpeechLift);
        // Dividing by s turns the tile position into pixels, the unit of the text size, and the
        // minus flips y to grow downwards. The camera position isn't needed, because only
        // distances between boxes matter.
        entries.push_back({text->spawned_at, {c.x / s, -c.y / s, size.x, size.y}, text});
    });
    // speech_lifts favours boxes that come first, so this order is what lets older bubbles stay
    // put.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.spawned_at < b.spawned_at; });
    std::vector<SpeechBox> boxes;
    boxes.reserve(entries.size());
    for (const Entry& e : entries) boxes.push_back(e.box);
    // lifts[i] belongs to entries[i]. Lifts are computed afresh from 0, so a bubble sinks back
    // once the one under it is gone.
    const std::vector<float> lifts = speech_lifts(boxes);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].text->offset != lifts[i]) entries[i].text.edit().offset = lifts[i];
}

void position_floating_texts(
    engine::Query<const Position&, engine::With<player::components::Player>> players,
    engine::OptRes<game_ui::settings::Settings> settings,
    engine::Query<const FloatingText&, const HitPointsText*, engine::Mut<engine::Transform>, engine::Mut<engine::Visibility>>
        texts) {
    const Position* player = players.single();
    if (!player) return;
    // Stands in when the settings resource is absent.
    const game_ui::settings::Settings defaults;
    const game_ui::settings::Settings& shown_kinds = settings ? *settings : defaults;
    texts.for_each([&](const FloatingText& text, const HitPointsText* number, engine::Mut<engine::Transform> transform,
                       engine::Mut<engine::Visibility> visibility) {
        const bool setting = text.kind == FloatingTextType::HitPoints ? shown_kinds.show_damage_numbers
                                                                      : shown_kinds.show_speech;
        const bool shown = text.position.z == player->z && setting;
        // Hiding doesn't pause anything: the tick systems ignore visibility, so a hidden text
        // still expires on time.
        visibility.set_if_neq(shown ? engine::Visibility::Inherited : engine::Visibility::Hidden);
        const float y = text.offset + (number ? kHitPointsRise * static_cast<float>(progress(number->timer)) : 0.0f);
        if (transform->translation.y != y) transform.edit().translation.y = y;
    });
}

void cleanup_session(engine::Query<engine::Entity, engine::With<FloatingTextRoot>> roots, engine::Commands commands) {
    core::session::despawn_all(roots, commands);
}

void FloatingTextPlugin::build(engine::App& app) const {
    const auto in_game = [] { return engine::in_state(GameState::InGame); };
    // Both rewrite texts (of different entities); chained so their order
    // is fixed.
    app.add_systems(engine::Update,
                    engine::chain(engine::named<&tick_hit_points>(), engine::named<&tick_speech_blocks>()))
        .in_set(UpdateStep::World)
        .run_if(in_game());
    // Layout must come first because the collision step reads the laid-out sizes, and transform
    // propagation must come last so that the new y shows in the same frame. The chain lets a fresh
    // offset be applied at once.
    app.add_systems(engine::PostUpdate, engine::chain(engine::named<&resolve_speech_collisions>(),
                                                      engine::named<&position_floating_texts>()))
        .after<engine::WorldTextLayoutSet>()
        .before<engine::TransformPropagateSet>()
        .in_set(PlaceStep::FloatingTexts)
        .run_if(in_game());
    app.add_systems(engine::OnExit(GameState::InGame), engine::named<&cleanup_session>())
        .in_set<core::session::SessionCleanup>();
    // Runs when an event is triggered, not at a fixed step, and carries no in_game condition of
    // its own.
    app.add_observer(engine::named<&on_floating_text>());
}

}  // namespace core::floating_text
