#pragma once
// The style record of one interface node: everything the flexbox layout reads.
//
// Sizes are logical pixels. Boxes are border-box sized: `width` and `height`
// (and their min / max) include padding and border, which is what interface
// code means when it says "a 36 × 36 slot with a 1 px border".
//
// Layout follows the CSS flexible box algorithm. An automatic width fits the
// room offered between the content's narrowest and widest widths (never
// below the narrowest, so it may overflow the room); an automatic height is
// the content's height, whatever room is offered. A row's content width adds
// up each item's width, or what its content asks for, held to the item's
// flex basis only where the item may not grow or shrink past it.
//
// One departure is deliberate: a column sized by its content takes the width
// its items have at their flexed heights, where CSS measures their widths
// before flexing. The two differ only for a width that follows from a
// height (an aspect ratio, a wrapping column inside): an image flexed to a
// column's height then keeps its ratio and is drawn, instead of making the
// column, and itself, zero wide. The width is also measured with the height
// known, as laying the item out needs anyway, so it costs no further pass.
#include <cstdint>
#include <optional>

namespace engine::ui::layout {

// A length: automatic, logical pixels, or a percentage of the containing
// block (the parent's content box; the padding box for absolute nodes; the
// window for a root). Padding, margin and border percentages refer to its
// width on every side. A percentage of the width resolves once the width is
// known, as it always is by the time the content is laid out in it; while
// the content's own sizes decide that width (a parent sized by its content),
// it counts as automatic. A percentage of a height that is not definite
// behaves as automatic: a parent's automatic height stays indefinite even
// once computed, while heights set in pixels, stretched across a line, or
// flexed in a container of definite height are definite.
struct Val {
    enum class Kind : std::uint8_t { Auto, Px, Percent };
    Kind kind = Kind::Auto;
    float value = 0.0f;

    static constexpr Val automatic() { return {}; }
    static constexpr Val px(float v) { return {Kind::Px, v}; }
    static constexpr Val percent(float v) { return {Kind::Percent, v}; }

    constexpr bool is_auto() const { return kind == Kind::Auto; }
    friend constexpr bool operator==(const Val&, const Val&) = default;
};

// One length per side (padding, margin, border widths).
struct Sides {
    Val left = Val::px(0.0f);
    Val right = Val::px(0.0f);
    Val top = Val::px(0.0f);
    Val bottom = Val::px(0.0f);

    static constexpr Sides all(Val v) { return {v, v, v, v}; }
    static constexpr Sides axes(Val horizontal, Val vertical) {
        return {horizontal, horizontal, vertical, vertical};
    }
    friend constexpr bool operator==(const Sides&, const Sides&) = default;
};

enum class Display : std::uint8_t { Flex, None };

// Relative nodes take part in the flex flow (their insets only shift them
// afterwards); absolute nodes are placed against the parent's padding box.
// Between two insets an automatic size fills the room; on an axis with no
// inset the node sits where it would as the parent's only item, which is
// the one place its alignment (align-self) applies.
enum class PositionType : std::uint8_t { Relative, Absolute };

enum class FlexDirection : std::uint8_t { Row, Column, RowReverse, ColumnReverse };
enum class FlexWrap : std::uint8_t { NoWrap, Wrap, WrapReverse };

// Start and End are the flex-start and flex-end of the direction: in a
// reversed direction, Start packs items towards the right (or bottom).
enum class JustifyContent : std::uint8_t { Start, End, Center, SpaceBetween, SpaceAround, SpaceEvenly };

// Baseline is accepted and placed like Start: nodes carry no baselines.
enum class AlignItems : std::uint8_t { Start, End, Center, Stretch, Baseline };
enum class AlignSelf : std::uint8_t { Auto, Start, End, Center, Stretch, Baseline };
enum class AlignContent : std::uint8_t { Start, End, Center, Stretch, SpaceBetween, SpaceAround, SpaceEvenly };

// What happens to content that does not fit, per axis. Layout treats Clip,
// Hidden and Scroll alike: such an axis makes the node a scroll container,
// whose automatic minimum size is zero (it may shrink below its content) and
// whose content stops counting towards the ancestors' content size. Only
// these axes honour a scroll position; a visible axis always scrolls by 0.
enum class OverflowAxis : std::uint8_t { Visible, Clip, Hidden, Scroll };

struct Overflow {
    OverflowAxis x = OverflowAxis::Visible;
    OverflowAxis y = OverflowAxis::Visible;

    static constexpr Overflow both(OverflowAxis a) { return {a, a}; }
    friend constexpr bool operator==(const Overflow&, const Overflow&) = default;
};

struct Style {
    Display display = Display::Flex;
    PositionType position_type = PositionType::Relative;
    FlexDirection flex_direction = FlexDirection::Row;
    FlexWrap flex_wrap = FlexWrap::NoWrap;
    float flex_grow = 0.0f;
    float flex_shrink = 1.0f;
    Val flex_basis;
    JustifyContent justify_content = JustifyContent::Start;
    AlignItems align_items = AlignItems::Stretch;
    AlignSelf align_self = AlignSelf::Auto;
    AlignContent align_content = AlignContent::Stretch;
    Val row_gap;     // between lines of a row, or items of a column
    Val column_gap;  // between items of a row, or lines of a column
    Sides padding;
    Sides margin;  // auto margins absorb free space; negative values pull
    Sides border;  // widths only; colours belong to the looks
    Val left, right, top, bottom;
    Val width, height;
    Val min_width, min_height;  // auto: the flex automatic minimum
    Val max_width, max_height;  // auto: no maximum
    std::optional<float> aspect_ratio;  // width / height
    Overflow overflow;

    friend bool operator==(const Style&, const Style&) = default;
};

}  // namespace engine::ui::layout
