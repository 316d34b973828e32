#pragma once
// Sprite groups: how the frames of one item, outfit stance, effect or missile
// are laid out in a sprite sheet, and how they animate. Groups are immutable
// once read and shared by reference between the catalogue, the animators and
// the instance builders, so spawning many sprites copies no frame data.
#include <nlohmann/json_fwd.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace core::sprite {

using Milliseconds = std::chrono::duration<std::uint64_t, std::milli>;

struct LoopType {
    enum class Kind : std::uint8_t { Infinite = 0, PingPong = 1, Counted = 2 };
    Kind kind = Kind::Infinite;
    // Passes of a Counted animation, at least 1; unused by the other kinds.
    std::uint32_t loop_count = 1;

    static LoopType infinite() { return {Kind::Infinite, 1}; }
    static LoopType ping_pong() { return {Kind::PingPong, 1}; }
    static LoopType counted(std::uint32_t passes) { return {Kind::Counted, passes == 0 ? 1u : passes}; }
    friend bool operator==(const LoopType&, const LoopType&) = default;
};

// Every phase lasts the same fixed time.
struct UniformAnimation {
    std::uint32_t phase_count = 0;
    Milliseconds phase_duration{0};
    LoopType loop_type;
    friend bool operator==(const UniformAnimation&, const UniformAnimation&) = default;
};

// One phase of a per-phase animation: its duration is drawn from
// [shortest, longest] milliseconds each time the phase is entered.
struct PhaseRange {
    std::uint32_t shortest = 0;
    std::uint32_t longest = 0;
    friend bool operator==(const PhaseRange&, const PhaseRange&) = default;
};

struct PhasesAnimation {
    std::vector<PhaseRange> phases;
    LoopType loop_type;
    friend bool operator==(const PhasesAnimation&, const PhasesAnimation&) = default;
};

using SpriteAnimation = std::variant<UniformAnimation, PhasesAnimation>;

// Number of phases of an animation (Uniform: its count; Phases: the list's
// length); an absent animation counts as one phase.
std::uint32_t phase_count(const std::optional<SpriteAnimation>& animation);
const LoopType& loop_type(const SpriteAnimation& animation);

using Box = std::array<float, 4>;

struct SpriteGroup {
    std::uint16_t id = 0;
    std::string group;  // the sheet group whose sheet holds the frames
    // Pattern variant counts, at least 1 (a 0 in the catalogue counts as 1).
    std::uint32_t pattern_x = 1;
    std::uint32_t pattern_y = 1;
    std::uint32_t pattern_z = 1;
    std::uint32_t layers = 0;
    std::vector<std::uint32_t> sprite_ids;  // cell indices into the sheet
    std::optional<SpriteAnimation> animation;
    std::vector<Box> boxes;
    std::array<float, 2> shift{0.0f, 0.0f};
};

using SharedSpriteGroup = std::shared_ptr<const SpriteGroup>;

// Reads one sprite group. Any value is accepted as input: a value that is not
// an object reads as an object without keys and so fails at `id`. Fails with
// core::assets::CatalogueError at the first missing or mistyped required key.
SpriteGroup parse_sprite_group(const nlohmann::json& value);

}  // namespace core::sprite
