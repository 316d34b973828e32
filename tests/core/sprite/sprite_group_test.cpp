// Strictness of the sprite-group reader: every required key, the tolerated
// forms of the optional ones, and the animation rules.
#include "src/core/assets/catalogue_json.hpp"
#include "src/shared/core/sprite_group.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace {

using core::assets::CatalogueError;
using core::sprite::LoopType;
using core::sprite::Milliseconds;
using core::sprite::parse_sprite_group;
using core::sprite::PhaseRange;
using core::sprite::PhasesAnimation;
using core::sprite::SpriteGroup;
using core::sprite::UniformAnimation;
using nlohmann::json;

// The base for the tests below. The bad cases change one key of it at a time, so a failure comes
// from that change and not from another gap. It has no animation, which ReadsEveryField relies on.
json valid_group() {
    return json::parse(R"({"id": 7, "group": "items", "pattern_x": 4, "pattern_y": 2, "pattern_z": 1,
                           "layers": 1, "sprite_ids": [10, 11, 12], "boxes": [[0, 0, 32, 32]],
                           "shift": [1, 2]})");
}

// Each call edits a new group, so no change reaches another case.
json with(std::function<void(json&)> change) {
    json g = valid_group();
    change(g);
    return g;
}

// Sets the whole animation value of a valid group. The text must be valid JSON, or the parse
// throws here before the reader under test sees it.
json animation(const char* text) {
    return with([&](json& g) { g["animation"] = json::parse(text); });
}

// The name becomes part of the test name, so it must be unique and made of letters, digits and
// underscores only.
struct BadGroup {
    std::string name;
    json value;
};

class BadSpriteGroup : public testing::TestWithParam<BadGroup> {};

TEST_P(BadSpriteGroup, FailsToLoad) {
    EXPECT_THROW(parse_sprite_group(GetParam().value), CatalogueError);
}

// Some cases mark limits that are easy to loosen by accident. The id 1.0 is refused although it is
// a whole number, because JSON holds it as floating point. A "shift" array must have at least two
// elements, both of them numbers. A null "phases" selects the uniform form, which then needs both
// phase_count and phase_duration. COUNTED needs the loop_count key to be there, even though a
// value of the wrong type is tolerated.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSpriteGroup,
    testing::Values(
        BadGroup{"not_an_object", json::parse("[1, 2]")},
        BadGroup{"number", json(5)},
        BadGroup{"id_missing", with([](json& g) { g.erase("id"); })},
        BadGroup{"id_negative", with([](json& g) { g["id"] = -1; })},
        BadGroup{"id_fraction", with([](json& g) { g["id"] = 1.0; })},
        BadGroup{"id_string", with([](json& g) { g["id"] = "1"; })},
        BadGroup{"group_missing", with([](json& g) { g.erase("group"); })},
        BadGroup{"group_number", with([](json& g) { g["group"] = 3u; })},
        BadGroup{"pattern_x_missing", with([](json& g) { g.erase("pattern_x"); })},
        BadGroup{"pattern_y_fraction", with([](json& g) { g["pattern_y"] = 1.5; })},
        BadGroup{"pattern_z_negative", with([](json& g) { g["pattern_z"] = -1; })},
        BadGroup{"layers_null", with([](json& g) { g["layers"] = nullptr; })},
        BadGroup{"sprite_ids_missing", with([](json& g) { g.erase("sprite_ids"); })},
        BadGroup{"sprite_id_negative", with([](json& g) { g["sprite_ids"] = json::parse("[1, -2]"); })},
        BadGroup{"boxes_missing", with([](json& g) { g.erase("boxes"); })},
        BadGroup{"box_three_numbers", with([](json& g) { g["boxes"] = json::parse("[[0, 0, 32]]"); })},
        BadGroup{"box_negative", with([](json& g) { g["boxes"] = json::parse("[[0, -1, 32, 32]]"); })},
        BadGroup{"box_not_array", with([](json& g) { g["boxes"] = json::parse("[7]"); })},
        BadGroup{"shift_one_element", with([](json& g) { g["shift"] = json::parse("[3]"); })},
        BadGroup{"shift_string_element", with([](json& g) { g["shift"] = json::parse(R"([3, "4"])"); })},
        BadGroup{"animation_without_loop_type", animation(R"({"phases": []})")},
        BadGroup{"animation_without_phases", animation(R"({"loop_type": "INFINITE"})")},
        BadGroup{"counted_without_loop_count", animation(R"({"loop_type": "COUNTED", "phases": []})")},
        BadGroup{"uniform_without_phase_count",
                 animation(R"({"loop_type": null, "phases": null, "phase_duration": 100})")},
        BadGroup{"uniform_null_duration",
                 animation(R"({"loop_type": null, "phases": null, "phase_count": 2, "phase_duration": null})")},
        BadGroup{"phase_with_one_number", animation(R"({"loop_type": null, "phases": [[100]]})")},
        BadGroup{"phase_negative", animation(R"({"loop_type": null, "phases": [[1, -1]]})")},
        BadGroup{"phase_not_array", animation(R"({"loop_type": null, "phases": [100]})")}),
    [](const auto& info) { return info.param.name; });

TEST(SpriteGroup, ReadsEveryField) {
    SpriteGroup g = parse_sprite_group(valid_group());
    EXPECT_EQ(g.id, 7);
    EXPECT_EQ(g.group, "items");
    EXPECT_EQ(g.pattern_x, 4u);
    EXPECT_EQ(g.pattern_y, 2u);
    EXPECT_EQ(g.pattern_z, 1u);
    EXPECT_EQ(g.layers, 1u);
    EXPECT_EQ(g.sprite_ids, (std::vector<std::uint32_t>{10, 11, 12}));
    // The ASSERT protects the index on the next line, which would be undefined on an empty list.
    ASSERT_EQ(g.boxes.size(), 1u);
    EXPECT_EQ(g.boxes[0], (core::sprite::Box{0, 0, 32, 32}));
    EXPECT_EQ(g.shift, (std::array<float, 2>{1, 2}));
    EXPECT_FALSE(g.animation);
}

TEST(SpriteGroup, IntegersAreTruncatedToTheirFieldWidth) {
    // The high bits are dropped without an error. The id keeps 16 bits, so 65536 becomes 0. The
    // others keep 32 bits: 4294967297 becomes 1 and 4294967296 + 5 becomes 5. The unsigned
    // suffixes make nlohmann::json store the same number type as it does when it parses a
    // non-negative integer, and the braces make an array of one element.
    SpriteGroup g = parse_sprite_group(with([](json& g) {
        g["id"] = 65536u;
        g["pattern_x"] = 4294967297ull;
        g["sprite_ids"] = {4294967296ull + 5};
    }));
    EXPECT_EQ(g.id, 0);
    EXPECT_EQ(g.pattern_x, 1u);
    EXPECT_EQ(g.sprite_ids, (std::vector<std::uint32_t>{5}));
}

TEST(SpriteGroup, PatternCountOfZeroCountsAsOne) {
    SpriteGroup g = parse_sprite_group(with([](json& g) {
        g["pattern_x"] = 0u;
        // Zero is replaced by one after the truncation and not before. A check on the full value
        // would let this one through as a count of 0.
        g["pattern_y"] = 4294967296ull;  // 0 once truncated
        g["pattern_z"] = 0u;
        g["layers"] = 0u;
    }));
    EXPECT_EQ(g.pattern_x, 1u);
    EXPECT_EQ(g.pattern_y, 1u);
    EXPECT_EQ(g.pattern_z, 1u);
    // A layer count of 0 is kept as it is. frame_index has a case of its own for it, where the
    // index is just the layer.
    EXPECT_EQ(g.layers, 0u) << "layers is not a pattern count";
}

// A null or a string as "animation" means no animation. A "shift" that is missing or not an array
// gives {0, 0}, and elements after the second are ignored. "boxes" and "sprite_ids" may be empty,
// but the bad cases above show that the keys themselves are required.
TEST(SpriteGroup, OptionalKeysTolerateOtherForms) {
    EXPECT_FALSE(parse_sprite_group(with([](json& g) { g["animation"] = nullptr; })).animation);
    EXPECT_FALSE(parse_sprite_group(with([](json& g) { g["animation"] = "fast"; })).animation);
    EXPECT_EQ(parse_sprite_group(with([](json& g) { g.erase("shift"); })).shift, (std::array<float, 2>{0, 0}));
    EXPECT_EQ(parse_sprite_group(with([](json& g) { g["shift"] = "x"; })).shift, (std::array<float, 2>{0, 0}));
    EXPECT_EQ(parse_sprite_group(with([](json& g) { g["shift"] = json::parse("[3, 4, 5]"); })).shift, (std::array<float, 2>{3, 4}));
    EXPECT_TRUE(parse_sprite_group(with([](json& g) { g["boxes"] = json::array(); })).boxes.empty());
    EXPECT_TRUE(parse_sprite_group(with([](json& g) { g["sprite_ids"] = json::array(); })).sprite_ids.empty());
}

struct AnimationCase {
    std::string name;
    const char* json;
    core::sprite::SpriteAnimation expected;
};

class SpriteAnimationForms : public testing::TestWithParam<AnimationCase> {};

TEST_P(SpriteAnimationForms, Parse) {
    SpriteGroup g = parse_sprite_group(animation(GetParam().json));
    // The animation is optional, so it is checked before it is dereferenced.
    ASSERT_TRUE(g.animation);
    EXPECT_EQ(*g.animation, GetParam().expected);
}

// An array under "phases" gives the phase form, even when it is empty. Null or a string gives the
// uniform form, and a duration of 0 is accepted. Each phase takes its first two numbers, so [100,
// 300, 7] is read as 100 to 300. PINGPONG is matched with its case, and an unknown loop type falls
// back to infinite. A loop_count of 0 or "2" counts as one pass, and those two cases spell out the
// stored value without going through counted().
INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteAnimationForms,
    testing::Values(
        AnimationCase{"uniform", R"({"loop_type": "INFINITE", "phases": null, "phase_count": 4, "phase_duration": 100})",
                      UniformAnimation{4, Milliseconds{100}, LoopType::infinite()}},
        AnimationCase{"phases_key_a_string", R"({"loop_type": 1, "phases": "x", "phase_count": 2, "phase_duration": 0})",
                      UniformAnimation{2, Milliseconds{0}, LoopType::infinite()}},
        AnimationCase{"empty_phases", R"({"loop_type": "PINGPONG", "phases": []})",
                      PhasesAnimation{{}, LoopType::ping_pong()}},
        AnimationCase{"phases_extra_elements_ignored", R"({"loop_type": null, "phases": [[100, 300, 7], [0, 0]]})",
                      PhasesAnimation{{PhaseRange{100, 300}, PhaseRange{0, 0}}, LoopType::infinite()}},
        AnimationCase{"pingpong_lower_case_is_infinite", R"({"loop_type": "pingpong", "phases": []})",
                      PhasesAnimation{{}, LoopType::infinite()}},
        AnimationCase{"loop_type_number_is_infinite", R"({"loop_type": 1, "phases": []})",
                      PhasesAnimation{{}, LoopType::infinite()}},
        AnimationCase{"counted", R"({"loop_type": "COUNTED", "loop_count": 3, "phases": []})",
                      PhasesAnimation{{}, LoopType::counted(3)}},
        AnimationCase{"counted_zero_is_one_pass", R"({"loop_type": "COUNTED", "loop_count": 0, "phases": []})",
                      PhasesAnimation{{}, LoopType{LoopType::Kind::Counted, 1}}},
        AnimationCase{"counted_string_is_one_pass", R"({"loop_type": "COUNTED", "loop_count": "2", "phases": []})",
                      PhasesAnimation{{}, LoopType{LoopType::Kind::Counted, 1}}},
        AnimationCase{"loop_count_ignored_unless_counted", R"({"loop_type": "PINGPONG", "loop_count": "x", "phases": []})",
                      PhasesAnimation{{}, LoopType::ping_pong()}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
