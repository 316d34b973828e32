/*
 * Reads one sprite group from JSON and answers two questions about an animation: how many phases
 * it has and how it loops. parse_sprite_group reads the id first and hands it to its GroupReader,
 * so that later errors can name the group. It then fills the remaining fields in turn and throws
 * CatalogueError at the first bad one. An animation comes in two forms, a list of separate phases
 * or a count with one common duration.
 */
#include "src/shared/core/sprite_group.hpp"

#include "src/core/assets/catalogue_json.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace core::sprite {

using assets::as_unsigned;
using assets::CatalogueError;
using assets::field;
using nlohmann::json;

std::uint32_t phase_count(const std::optional<SpriteAnimation>& animation) {
    // A group without animation still has one phase to draw. For a phase list the count is its
    // length, so an empty list gives 0.
    if (!animation) return 1;
    if (auto* uniform = std::get_if<UniformAnimation>(&*animation)) return uniform->phase_count;
    return static_cast<std::uint32_t>(std::get<PhasesAnimation>(*animation).phases.size());
}

// The result refers into the animation, so it holds only while that object lives and keeps the
// same form. The lambda's explicit return type prevents a copy, which would leave the reference
// dangling.
const LoopType& loop_type(const SpriteAnimation& animation) {
    return std::visit([](const auto& a) -> const LoopType& { return a.loop_type; }, animation);
}

namespace {

// Names the group in messages once its id is known.
struct GroupReader {
    // Empty until the id has been read; a failure before that gives a message without a number.
    std::optional<std::uint16_t> id;

    [[noreturn]] void fail(std::string_view what) const {
        if (id) throw CatalogueError(fmt::format("sprite group {}: {}", *id, what));
        throw CatalogueError(fmt::format("sprite group: {}", what));
    }

    std::uint64_t required_unsigned(const json& value, std::string_view key) const {
        auto n = as_unsigned(field(value, key));
        if (!n) fail(fmt::format("\"{}\" is missing or not an unsigned integer", key));
        return *n;
    }

    // The first N elements of an array, each an unsigned integer; further
    // elements are ignored.
    template <std::size_t N>
    std::array<std::uint64_t, N> unsigned_elements(const json& array, std::string_view what) const {
        std::array<std::uint64_t, N> out{};
        // The size is tested before the loop because indexing a const JSON array past its end is
        // undefined.
        if (!array.is_array() || array.size() < N)
            fail(fmt::format("{} needs {} unsigned integers", what, N));
        for (std::size_t i = 0; i < N; ++i) {
            auto n = as_unsigned(array[i]);
            if (!n) fail(fmt::format("{} needs {} unsigned integers", what, N));
            out[i] = *n;
        }
        return out;
    }

    template <std::size_t N>
    std::array<float, N> unsigned_floats(const json& array, std::string_view what) const {
        auto n = unsigned_elements<N>(array, what);
        std::array<float, N> out{};
        for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<float>(n[i]);
        return out;
    }

    // Inside `animation` the keys must exist; a null there is a value like any other.
    const json& present(const json& animation, std::string_view key) const {
        auto it = animation.find(key);
        if (it == animation.end()) fail(fmt::format("animation lacks \"{}\"", key));
        return *it;
    }

    SpriteAnimation animation(const json& a) const {
        const json& loop = present(a, "loop_type");
        // Infinite is the fallback: a null, a value that is not a string or an unknown name leaves
        // it in place.
        LoopType loop_type = LoopType::infinite();
        if (loop.is_string()) {
            const auto& name = loop.get_ref<const std::string&>();
            if (name == "PINGPONG") {
                loop_type = LoopType::ping_pong();
            } else if (name == "COUNTED") {
                // The key must exist for COUNTED, but a value that is not an unsigned integer,
                // such as null, counts as 1 pass.
                auto passes = as_unsigned(present(a, "loop_count"));
                loop_type = LoopType::counted(passes ? static_cast<std::uint32_t>(*passes) : 1u);
            }
        }
        const json& phases = present(a, "phases");
        // A phases array decides the form: phase_count and phase_duration are then not read and
        // may be absent. With any other value, such as null, both are required.
        if (phases.is_array()) {
            PhasesAnimation out{{}, loop_type};
            out.phases.reserve(phases.size());
            for (const json& phase : phases) {
                auto range = unsigned_elements<2>(phase, "an animation phase");
                out.phases.push_back({static_cast<std::uint32_t>(range[0]), static_cast<std::uint32_t>(range[1])});
            }
            return out;
        }
        auto count = as_unsigned(present(a, "phase_count"));
        if (!count) fail("animation \"phase_count\" is not an unsigned integer");
        auto duration = as_unsigned(present(a, "phase_duration"));
        if (!duration) fail("animation \"phase_duration\" is not an unsigned integer");
        return UniformAnimation{static_cast<std::uint32_t>(*count), Milliseconds{*duration}, loop_type};
    }
};

}  // namespace

SpriteGroup parse_sprite_group(const json& value) {
    GroupReader r;
    SpriteGroup g;
    g.id = static_cast<std::uint16_t>(r.required_unsigned(value, "id"));
    r.id = g.id;
    const json& group = field(value, "group");
    if (!group.is_string()) r.fail("\"group\" is missing or not a string");
    g.group = group.get<std::string>();
    // A pattern count of 0 would leave a group without any frame and make the
    // pattern rules divide by zero; it counts as one variant.
    auto pattern_count = [&](std::string_view key) {
        // Only a value of 0 is raised to 1; a missing or non-integer count still fails.
        return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(r.required_unsigned(value, key)));
    };
    g.pattern_x = pattern_count("pattern_x");
    g.pattern_y = pattern_count("pattern_y");
    g.pattern_z = pattern_count("pattern_z");
    g.layers = static_cast<std::uint32_t>(r.required_unsigned(value, "layers"));

    const json& ids = field(value, "sprite_ids");
    if (!ids.is_array()) r.fail("\"sprite_ids\" is missing or not an array");
    // The list's length is not compared with the patterns. With pattern_x 2, the other patterns
    // and layers 1, and 3 phases, the frames use indices 0 to 5; if only 4 ids are given,
    // frame_sprite_id returns 0 for indices 4 and 5.
    g.sprite_ids.reserve(ids.size());
    for (const json& id : ids) {
        auto n = as_unsigned(id);
        if (!n) r.fail("\"sprite_ids\" holds a value that is not an unsigned integer");
        g.sprite_ids.push_back(static_cast<std::uint32_t>(*n));
    }

    const json& animation = field(value, "animation");
    // Anything but an object means no animation, and phase_count then answers 1.
    if (animation.is_object()) g.animation = r.animation(animation);

    const json& boxes = field(value, "boxes");
    // The array is required but may be empty.
    if (!boxes.is_array()) r.fail("\"boxes\" is missing or not an array");
    g.boxes.reserve(boxes.size());
    for (const json& box : boxes) g.boxes.push_back(r.unsigned_floats<4>(box, "a box"));

    const json& shift = field(value, "shift");
    // Anything but an array keeps the field's default, while an array with fewer than two unsigned
    // integers fails.
    if (shift.is_array()) g.shift = r.unsigned_floats<2>(shift, "\"shift\"");
    return g;
}

}  // namespace core::sprite
