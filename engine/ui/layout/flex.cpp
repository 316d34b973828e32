// The flexbox algorithm: available space, flex base and hypothetical main
// sizes, line collection, flexible lengths resolved with freezing against
// min / max, cross sizes and stretching, main-axis alignment with auto
// margins, cross-axis alignment and align-content; absolutely positioned
// children are placed against the padding box.
//
// Axes are indices (0 = horizontal, 1 = vertical) so one code path serves rows
// and columns. Reversed directions are solved forwards and mirrored: the
// margins of reversed axes are swapped first, so the mirror image is exact.
#include "engine/ui/layout/flex.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::ui::layout::detail {
namespace {

constexpr float inf = std::numeric_limits<float>::infinity();

// A length in logical pixels, or none for automatic. A value that is not a
// number (a division by zero upstream) counts as automatic rather than
// spreading NaN through the whole tree.
std::optional<float> resolve(Val v, std::optional<float> basis) {
    if (!std::isfinite(v.value)) return std::nullopt;
    switch (v.kind) {
    case Val::Kind::Px:
        return v.value;
    case Val::Kind::Percent:
        if (basis) return *basis * v.value / 100.0f;
        return std::nullopt;
    case Val::Kind::Auto:
        break;
    }
    return std::nullopt;
}

// Min wins over max, as in CSS.
float clamp_size(float v, float lo, float hi) { return std::max(std::min(v, hi), lo); }

bool is_row(FlexDirection d) { return d == FlexDirection::Row || d == FlexDirection::RowReverse; }
bool is_reversed(FlexDirection d) {
    return d == FlexDirection::RowReverse || d == FlexDirection::ColumnReverse;
}

Val size_of(const Style& s, int ax) { return ax == 0 ? s.width : s.height; }
Val min_of(const Style& s, int ax) { return ax == 0 ? s.min_width : s.min_height; }
Val max_of(const Style& s, int ax) { return ax == 0 ? s.max_width : s.max_height; }
// The gap between neighbours laid out along axis `ax`.
Val gap_along(const Style& s, int ax) { return ax == 0 ? s.column_gap : s.row_gap; }
Val inset_start(const Style& s, int ax) { return ax == 0 ? s.left : s.top; }
Val inset_end(const Style& s, int ax) { return ax == 0 ? s.right : s.bottom; }
Val side_start(const Sides& s, int ax) { return ax == 0 ? s.left : s.top; }
Val side_end(const Sides& s, int ax) { return ax == 0 ? s.right : s.bottom; }
bool clips(const Style& s, int ax) {
    return (ax == 0 ? s.overflow.x : s.overflow.y) != OverflowAxis::Visible;
}

bool is_percent(Val v) { return v.kind == Val::Kind::Percent; }
bool any_percent(const Sides& s) {
    return is_percent(s.left) || is_percent(s.right) || is_percent(s.top) || is_percent(s.bottom);
}

// Whether a style refers to its containing block at all.
bool refers_to_parent(const Style& s) {
    return is_percent(s.flex_basis) || any_percent(s.padding) || any_percent(s.margin) || any_percent(s.border) ||
           is_percent(s.left) || is_percent(s.right) || is_percent(s.top) || is_percent(s.bottom) ||
           is_percent(s.width) || is_percent(s.height) || is_percent(s.min_width) || is_percent(s.min_height) ||
           is_percent(s.max_width) || is_percent(s.max_height);
}

// Padding, border and margin percentages all refer to the containing
// block's width, on every side.
BoxEdges resolve_edges(const Sides& sides, std::optional<float> width_basis) {
    BoxEdges e;
    for (int ax = 0; ax < 2; ++ax) {
        e.start[ax] = resolve(side_start(sides, ax), width_basis).value_or(0.0f);
        e.end[ax] = resolve(side_end(sides, ax), width_basis).value_or(0.0f);
    }
    return e;
}

OwnBox resolve_own(const Style& s, const SizingKey& key) {
    OwnBox o;
    o.padding = resolve_edges(s.padding, key.parent[0]);
    o.border = resolve_edges(s.border, key.parent[0]);
    for (int ax = 0; ax < 2; ++ax) {
        o.pb[ax] = o.padding.sum(ax) + o.border.sum(ax);
        if (ax == key.content_axis && !key.known[ax]) {
            o.min[ax] = o.pb[ax];
            o.max[ax] = inf;
            continue;
        }
        o.min[ax] = std::max(resolve(min_of(s, ax), key.parent[ax]).value_or(0.0f), o.pb[ax]);
        o.max[ax] = resolve(max_of(s, ax), key.parent[ax]).value_or(inf);
        if (key.known[ax]) {
            o.size[ax] = key.known[ax];
            o.definite[ax] = key.definite[ax];
        } else if (auto v = resolve(size_of(s, ax), key.parent[ax])) {
            o.size[ax] = clamp_size(*v, o.min[ax], o.max[ax]);
            o.definite[ax] = true;
        }
    }
    if (s.aspect_ratio && *s.aspect_ratio > 0.0f && key.content_axis < 0) {
        const float r = *s.aspect_ratio;
        if (o.size[0] && !o.size[1]) {
            o.size[1] = clamp_size(*o.size[0] / r, o.min[1], o.max[1]);
            o.definite[1] = o.definite[0];
        } else if (o.size[1] && !o.size[0]) {
            o.size[0] = clamp_size(*o.size[1] * r, o.min[0], o.max[0]);
            o.definite[0] = o.definite[1];
        }
    }
    return o;
}

AvailableSpace shrink_space(AvailableSpace a, float by) {
    if (!a.is_definite()) return a;
    return AvailableSpace::definite(std::max(0.0f, a.value - by));
}

// Leading offset and spacing, in flow order, that distribute `free` space
// over `count` things. Negative space falls back as CSS says: space-between
// to flex-start; space-around and space-evenly to a safe centre, so that
// what overflows spills past the end, never the start.
struct Distribution {
    float leading = 0.0f;
    float between = 0.0f;
};

enum class Spread : std::uint8_t { Start, End, Center, Between, Around, Evenly };

// Centred, unless that overflows the start edge: then at the physical start,
// which a reversed flow reaches at its end.
float safe_centre(float free, bool reversed) {
    if (free >= 0.0f) return free / 2.0f;
    return reversed ? free : 0.0f;
}

// `reversed`: the flow runs from the physical end of the axis.
Distribution distribute(Spread spread, float free, std::size_t count, bool reversed) {
    const float n = static_cast<float>(count);
    switch (spread) {
    case Spread::Start:
        return {};
    case Spread::End:
        return {free, 0.0f};
    case Spread::Center:
        return {free / 2.0f, 0.0f};
    case Spread::Between:
        if (free > 0.0f && count > 1) return {0.0f, free / (n - 1.0f)};
        return {};
    case Spread::Around:
        if (free > 0.0f && count > 0) return {free / n / 2.0f, free / n};
        return {safe_centre(free, reversed), 0.0f};
    case Spread::Evenly:
        if (free > 0.0f && count > 0) return {free / (n + 1.0f), free / (n + 1.0f)};
        return {safe_centre(free, reversed), 0.0f};
    }
    return {};
}

Spread spread_of(JustifyContent j) {
    switch (j) {
    case JustifyContent::Start: return Spread::Start;
    case JustifyContent::End: return Spread::End;
    case JustifyContent::Center: return Spread::Center;
    case JustifyContent::SpaceBetween: return Spread::Between;
    case JustifyContent::SpaceAround: return Spread::Around;
    case JustifyContent::SpaceEvenly: return Spread::Evenly;
    }
    return Spread::Start;
}

Spread spread_of(AlignContent a) {
    switch (a) {
    case AlignContent::Start:
    case AlignContent::Stretch: return Spread::Start;
    case AlignContent::End: return Spread::End;
    case AlignContent::Center: return Spread::Center;
    case AlignContent::SpaceBetween: return Spread::Between;
    case AlignContent::SpaceAround: return Spread::Around;
    case AlignContent::SpaceEvenly: return Spread::Evenly;
    }
    return Spread::Start;
}

AlignItems effective_align(const Style& container, const Style& item) {
    switch (item.align_self) {
    case AlignSelf::Auto: return container.align_items;
    case AlignSelf::Start: return AlignItems::Start;
    case AlignSelf::End: return AlignItems::End;
    case AlignSelf::Center: return AlignItems::Center;
    case AlignSelf::Stretch: return AlignItems::Stretch;
    case AlignSelf::Baseline: return AlignItems::Baseline;
    }
    return AlignItems::Start;
}

// Where a box with no inset on an axis is anchored: where it would sit as
// the only item of its parent's flow, by justify-content along the main
// axis and its own alignment across it.
enum class Anchor : std::uint8_t { Start, Center, End };

Anchor static_anchor(const Style& container, const Style& s, int ax) {
    const int main = is_row(container.flex_direction) ? 0 : 1;
    if (ax == main) {
        const bool reversed = is_reversed(container.flex_direction);
        switch (container.justify_content) {
        case JustifyContent::End: return reversed ? Anchor::Start : Anchor::End;
        case JustifyContent::Center:
        case JustifyContent::SpaceAround:
        case JustifyContent::SpaceEvenly: return Anchor::Center;
        default: return reversed ? Anchor::End : Anchor::Start;
        }
    }
    const bool reversed = container.flex_wrap == FlexWrap::WrapReverse;
    switch (effective_align(container, s)) {
    case AlignItems::End: return reversed ? Anchor::Start : Anchor::End;
    case AlignItems::Center: return Anchor::Center;
    default: return reversed ? Anchor::End : Anchor::Start;
    }
}

// One flex item while its container is being solved. Margins are in flow
// order: `margin_start[ax]` is on the side the flow starts from.
struct Item {
    NodeId id;
    float grow = 0.0f, shrink = 1.0f;
    Opt2 size;
    F2 min{}, max{}, pb{};
    F2 margin_start{}, margin_end{};
    std::array<bool, 2> auto_start{}, auto_end{};
    AlignItems align = AlignItems::Stretch;
    // Aligned to stretch, with an automatic cross size and no automatic
    // cross margin. A percentage cross size that cannot resolve behaves as
    // automatic for sizing but still keeps the item from stretching.
    bool stretches = false;
    // The cross size when the item's own or a stretched single line decides
    // it before the main sizes are known.
    std::optional<float> known_cross;
    F2 relative_offset{};

    // The automatic minimum is measured only when something depends on it:
    // until then this says that it is still to be measured.
    bool auto_min = false;
    // Where the flex base size came from: the flex basis, the item's width
    // or height (or its aspect ratio), or its content.
    enum class BaseFrom : std::uint8_t { Basis, Size, Content };
    BaseFrom base_from = BaseFrom::Content;

    float base = 0.0f;
    float hypothetical = 0.0f;
    float target = 0.0f;
    float clamped = 0.0f;  // the target within min / max, while flexing
    bool frozen = false;
    float cross = 0.0f;
    F2 pos{};  // in flow order, relative to the content box

    float outer(int ax, float inner) const { return inner + margin_start[ax] + margin_end[ax]; }
};

struct Line {
    std::size_t begin = 0, end = 0;
    float cross = 0.0f;
    float offset = 0.0f;
};

// A flex container while it is being solved: its own box, its axes and the
// room it has, then the inner sizes it settles on.
struct Flex {
    const Style* style = nullptr;
    OwnBox own;
    int main = 0, cross = 1;
    bool wrap = false;
    Opt2 inner;          // content-box sizes already decided
    Avail2 avail_inner;  // room for the content box
    Opt2 basis;          // what the items' percentages refer to
    F2 gap{};
    float inner_main = 0.0f;
    float inner_cross = 0.0f;
};

std::span<Item> items_of(std::vector<Item>& items, const Line& l) {
    return std::span(items).subspan(l.begin, l.end - l.begin);
}

// A single line whose cross size is known stretches its items into it,
// which lets their content (wrapped text) be measured at its final width.
std::optional<float> stretched_cross(const Flex& f, const Item& it) {
    const int cross = f.cross;
    if (it.size[cross]) return it.size[cross];
    if (!f.wrap && f.inner[cross] && it.stretches) {
        return clamp_size(*f.inner[cross] - it.margin_start[cross] - it.margin_end[cross], it.min[cross],
                          it.max[cross]);
    }
    return std::nullopt;
}

bool is_stretched(const Flex& f, const Item& it) { return it.stretches && !it.size[f.cross]; }

// Whether an item's flexed main size counts as definite for its children.
bool definite_main(const Flex& f, const Item& it) { return f.basis[f.main].has_value() || it.size[f.main].has_value(); }

// Item and line lists reused across containers (one pair per nesting depth)
// and across layouts, kept per thread: a warm frame's layout allocates none,
// and a measure callback that lays out another tree continues at a deeper
// level.
struct Scratch {
    std::vector<Item> items;
    std::vector<Line> lines;
};
struct ScratchPool {
    std::vector<Scratch> levels;
    std::size_t depth = 0;
};
ScratchPool& scratch_pool() {
    thread_local ScratchPool pool;
    return pool;
}

// The lists of one container, handed back to the pool when it is solved.
class ScratchLease {
public:
    explicit ScratchLease(ScratchPool& pool) : pool_(pool) {
        if (pool_.levels.size() <= pool_.depth) pool_.levels.resize(pool_.depth + 1);
        scratch_ = std::move(pool_.levels[pool_.depth++]);
        scratch_.items.clear();
        scratch_.lines.clear();
    }
    ~ScratchLease() { pool_.levels[--pool_.depth] = std::move(scratch_); }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;

    std::vector<Item>& items() { return scratch_.items; }
    std::vector<Line>& lines() { return scratch_.lines; }

private:
    ScratchPool& pool_;
    Scratch scratch_;
};

class Solver {
public:
    Solver(NodeStore& nodes, LayoutStats& stats) : nodes_(nodes), stats_(stats) {}

    F2 compute(NodeId id, const SizingKey& key, bool perform_layout);
    void place_root(NodeId root, Size available);

private:
    NodeData& at(NodeId id) { return nodes_[id.index]; }

    F2 compute_leaf(NodeId id, const SizingKey& key, bool perform_layout);
    Size measure(NodeId id, const MeasureInput& in);

    // A flex container, one function per step of the flex layout algorithm.
    F2 compute_flex(NodeId id, const SizingKey& key, bool perform_layout);
    F2 solve_flex(NodeId id, Flex& f, bool perform_layout);
    Flex available_space(const Style& s, const SizingKey& key) const;
    void collect_items(NodeId id, const Flex& f, std::vector<Item>& items);
    void determine_base_sizes(const Flex& f, std::span<Item> items);
    float contribution(const Flex& f, Item& it, AvailableSpace::Kind kind);
    float intrinsic_main_size(const Flex& f, std::span<Item> items, AvailableSpace::Kind kind);
    float container_main_size(const Flex& f, std::span<Item> items);
    void collect_lines(const Flex& f, std::span<const Item> items, std::vector<Line>& lines) const;
    void resolve_flexible_lengths(const Flex& f, std::span<Item> items);
    void settle_min(const Flex& f, Item& it);
    void hypothetical_cross_sizes(const Flex& f, std::span<Item> items);
    float cross_sizes(const Flex& f, std::span<const Item> items, std::span<Line> lines) const;
    void align_lines(const Flex& f, std::span<Line> lines) const;
    void align_main_axis(const Flex& f, std::span<Item> line) const;
    void align_cross_axis(const Flex& f, const Line& l, std::span<Item> line) const;
    void lay_out_items(const Flex& f, std::span<Item> items, const F2& size);

    void layout_absolute(NodeId id, const F2& size, const OwnBox& own, const F2& inner);
    // Sizes and lays out an absolutely placed box inside `area` (its
    // containing block) whose origin is at `origin`; returns its location.
    F2 place_absolute(NodeId id, const Style* container, const F2& area, const F2& origin,
                      const F2& content_origin, const F2& content_area);
    void write(NodeId id, const F2& location, const F2& size);
    void hide(NodeId id);
    void flag(NodeId id);
    void finish(NodeId id, const F2& size, const OwnBox& own, std::optional<F2> measured);

    NodeStore& nodes_;
    LayoutStats& stats_;
    ScratchPool& pool_ = scratch_pool();
};

void Solver::flag(NodeId id) {
    for (std::optional<NodeId> n = id; n; n = at(*n).parent) at(*n).needs_pass = true;
}

void Solver::write(NodeId id, const F2& location, const F2& size) {
    NodeData& n = at(id);
    if (n.location != location || n.size != size || n.hidden) {
        n.location = location;
        n.size = size;
        n.hidden = false;
        flag(id);
    }
}

void Solver::hide(NodeId id) {
    NodeData& n = at(id);
    if (n.hidden) return;
    n.hidden = true;
    n.location = n.size = n.content = F2{};
    n.border = n.padding = {};
    n.laid_out_with.reset();
    flag(id);
    for (NodeId c : n.children) hide(c);
}

// Drops from a query what cannot change the answer, so that equal answers
// share one cache entry: the parent's size when nothing refers to it, the
// definiteness of sizes nothing takes percentages of, and the available
// space once both sizes are known.
bool refers_to_parent(NodeData& n) {
    if (n.percent_outside < 0) n.percent_outside = refers_to_parent(n.style) ? 1 : 0;
    return n.percent_outside == 1;
}

// Whether the definiteness of the node's size can change any result below
// it: a child's percentages refer to it, and a child's own definiteness
// follows from it, so a percentage further down counts as well.
bool definiteness_matters(NodeStore& nodes, NodeData& n) {
    if (n.percent_inside < 0) {
        bool inside = is_percent(n.style.row_gap) || is_percent(n.style.column_gap);
        for (std::size_t i = 0; i < n.children.size() && !inside; ++i) {
            NodeData& child = nodes[n.children[i].index];
            inside = refers_to_parent(child) || definiteness_matters(nodes, child);
        }
        n.percent_inside = inside ? 1 : 0;
    }
    return n.percent_inside == 1;
}

SizingKey normalized(NodeStore& nodes, NodeData& n, SizingKey key) {
    if (!refers_to_parent(n)) key.parent = {};
    if (!definiteness_matters(nodes, n)) key.definite = {true, true};
    if (key.content_axis >= 0) {
        // Ignoring a size and limits the node does not set changes nothing.
        const int ax = key.content_axis;
        const auto limited = [&] {
            const Val lo = min_of(n.style, ax);
            return !(lo.is_auto() || (lo.kind == Val::Kind::Px && lo.value <= 0.0f)) || !max_of(n.style, ax).is_auto();
        };
        if (key.known[static_cast<std::size_t>(ax)] ||
            (size_of(n.style, ax).is_auto() && !n.style.aspect_ratio && !limited())) {
            key.content_axis = -1;
        }
    }
    if (key.known[0] && key.known[1]) key.available = {};
    // Heights have no narrowest form: content is as tall as its width makes it.
    if (key.available[1].kind == AvailableSpace::Kind::MinContent) key.available[1] = AvailableSpace::max_content();
    return key;
}

F2 Solver::compute(NodeId id, const SizingKey& raw_key, bool perform_layout) {
    NodeData& n = at(id);
    const SizingKey key = normalized(nodes_, n, raw_key);
    if (perform_layout) {
        if (n.laid_out_with == key && !n.hidden) return n.size;
    } else {
        for (const auto& slot : n.size_cache) {
            if (slot && slot->first == key) return slot->second;
        }
    }
    ++stats_.nodes_computed;

    F2 size{};
    if (n.style.display == Display::None) {
        if (perform_layout) hide(id);
    } else {
        bool has_flow_children = false;
        for (NodeId c : n.children) {
            const Style& cs = at(c).style;
            if (cs.display != Display::None && cs.position_type == PositionType::Relative) {
                has_flow_children = true;
                break;
            }
        }
        size = (n.measure && !has_flow_children) ? compute_leaf(id, key, perform_layout)
                                                  : compute_flex(id, key, perform_layout);
    }

    NodeData& after = at(id);
    after.size_cache[after.next_slot] = std::pair{key, size};
    after.next_slot = static_cast<std::uint8_t>((after.next_slot + 1) % NodeData::cache_slots);
    if (perform_layout && after.style.display != Display::None) after.laid_out_with = key;
    return size;
}

Size Solver::measure(NodeId id, const MeasureInput& in) {
    NodeData& n = at(id);
    if (!n.measure_cache) n.measure_cache = std::make_unique<NodeData::MeasureCache>();
    for (const auto& slot : *n.measure_cache) {
        if (slot && slot->first == in) return slot->second;
    }
    ++stats_.measure_calls;
    Size m = n.measure(in);
    // A measurer's negative or non-number answer would spread through every
    // sibling and ancestor: it counts as empty content instead.
    const auto sane = [](float v) { return std::isfinite(v) ? std::max(0.0f, v) : 0.0f; };
    m = {sane(m.width), sane(m.height)};
    NodeData::MeasureCache& cache = *n.measure_cache;
    cache[n.next_measure_slot] = std::pair{in, m};
    n.next_measure_slot = static_cast<std::uint8_t>((n.next_measure_slot + 1) % cache.size());
    return m;
}

F2 Solver::compute_leaf(NodeId id, const SizingKey& key, bool perform_layout) {
    const Style& s = at(id).style;
    const OwnBox own = resolve_own(s, key);
    F2 size{};
    std::optional<F2> measured;
    if (own.size[0] && own.size[1]) {
        size = {*own.size[0], *own.size[1]};
    } else {
        MeasureInput in;
        if (own.size[0]) in.known_width = std::max(0.0f, *own.size[0] - own.pb[0]);
        if (own.size[1]) in.known_height = std::max(0.0f, *own.size[1] - own.pb[1]);
        in.available_width = in.known_width ? AvailableSpace::definite(*in.known_width)
                                            : shrink_space(key.available[0], own.pb[0]);
        in.available_height = in.known_height ? AvailableSpace::definite(*in.known_height)
                                              : shrink_space(key.available[1], own.pb[1]);
        Size m = measure(id, in);
        size[0] = own.size[0] ? *own.size[0] : clamp_size(m.width + own.pb[0], own.min[0], own.max[0]);
        if (!own.size[0] && !own.size[1] && size[0] != m.width + own.pb[0]) {
            // Held to its min or max width, the content wraps to that width.
            in.known_width = std::max(0.0f, size[0] - own.pb[0]);
            in.available_width = AvailableSpace::definite(*in.known_width);
            m = measure(id, in);
        }
        measured = F2{m.width + own.pb[0], m.height + own.pb[1]};
        size[1] = own.size[1] ? *own.size[1] : clamp_size((*measured)[1], own.min[1], own.max[1]);
    }
    if (perform_layout) {
        finish(id, size, own, measured);
    }
    return size;
}

// Records a laid-out node's own boxes, places its absolute children and hides
// the ones not displayed, and works out its content size.
void Solver::finish(NodeId id, const F2& size, const OwnBox& own, std::optional<F2> measured) {
    {
        // Percentage edges follow the containing block, so they can change
        // while the box keeps its place and size: that is a change to report.
        NodeData& n = at(id);
        const std::array<float, 4> border{own.border.start[0], own.border.end[0], own.border.start[1], own.border.end[1]};
        const std::array<float, 4> padding{own.padding.start[0], own.padding.end[0], own.padding.start[1],
                                           own.padding.end[1]};
        if (n.border != border || n.padding != padding) {
            n.border = border;
            n.padding = padding;
            flag(id);
        }
    }
    F2 inner{};
    for (int ax = 0; ax < 2; ++ax) inner[ax] = std::max(0.0f, size[ax] - own.pb[ax]);
    layout_absolute(id, size, own, inner);

    F2 content = measured.value_or(F2{});
    const NodeData& n = at(id);
    for (NodeId c : n.children) {
        if (at(c).style.display == Display::None) hide(c);
        const NodeData& child = at(c);
        if (child.hidden) continue;
        const bool flow = child.style.position_type == PositionType::Relative;
        const BoxEdges margin = resolve_edges(child.style.margin, inner[0]);
        for (int ax = 0; ax < 2; ++ax) {
            float far = child.location[ax] + child.size[ax] + (flow ? margin.end[ax] : 0.0f);
            if (!clips(child.style, ax)) far = std::max(far, child.location[ax] + child.content[ax]);
            content[ax] = std::max(content[ax], far + (flow ? own.padding.end[ax] + own.border.end[ax] : 0.0f));
        }
    }
    if (at(id).content != content) {
        at(id).content = content;
        flag(id);
    }
}

F2 Solver::compute_flex(NodeId id, const SizingKey& key, bool perform_layout) {
    Flex f = available_space(at(id).style, key);
    if (!perform_layout && f.own.size[0] && f.own.size[1]) return {*f.own.size[0], *f.own.size[1]};
    if (!f.own.size[0] && key.available[0].is_definite() && definiteness_matters(nodes_, at(id))) {
        // A width fitted to the room offered is decided first, with the
        // content's percentages of it counting as automatic; the content is
        // then laid out in that width, where they refer to it. (Measured at
        // its narrowest or widest, the content's width is all that counts.)
        SizingKey with_width = key;
        with_width.known[0] = solve_flex(id, f, false)[0];
        with_width.available[0] = AvailableSpace::definite(*with_width.known[0]);
        with_width.definite[0] = true;
        return compute(id, with_width, perform_layout);
    }
    return solve_flex(id, f, perform_layout);
}

// The flex layout algorithm, one step after the other.
F2 Solver::solve_flex(NodeId id, Flex& f, bool perform_layout) {
    ScratchLease scratch(pool_);
    std::vector<Item>& items = scratch.items();
    std::vector<Line>& lines = scratch.lines();
    collect_items(id, f, items);
    determine_base_sizes(f, items);
    f.inner_main = container_main_size(f, items);
    collect_lines(f, items, lines);
    for (const Line& l : lines) resolve_flexible_lengths(f, items_of(items, l));
    hypothetical_cross_sizes(f, items);
    f.inner_cross = cross_sizes(f, items, lines);

    F2 size{};
    size[f.main] = f.own.size[f.main] ? *f.own.size[f.main] : f.inner_main + f.own.pb[f.main];
    size[f.cross] = f.own.size[f.cross] ? *f.own.size[f.cross] : f.inner_cross + f.own.pb[f.cross];
    if (!perform_layout) return size;

    align_lines(f, lines);
    for (const Line& l : lines) {
        align_main_axis(f, items_of(items, l));
        align_cross_axis(f, l, items_of(items, l));
    }
    lay_out_items(f, items, size);
    finish(id, size, f.own, std::nullopt);
    return size;
}

// The container's own box, and the room its content box has along each
// axis: its definite size, else the space offered minus padding and border
// (within its max size).
Flex Solver::available_space(const Style& s, const SizingKey& key) const {
    Flex f;
    f.style = &s;
    f.own = resolve_own(s, key);
    f.main = is_row(s.flex_direction) ? 0 : 1;
    f.cross = 1 - f.main;
    f.wrap = s.flex_wrap != FlexWrap::NoWrap;
    const OwnBox& own = f.own;
    for (int ax = 0; ax < 2; ++ax) {
        if (own.size[ax]) {
            f.inner[ax] = std::max(0.0f, *own.size[ax] - own.pb[ax]);
            f.avail_inner[ax] = AvailableSpace::definite(*f.inner[ax]);
        } else {
            f.avail_inner[ax] = shrink_space(key.available[ax], own.pb[ax]);
            if (f.avail_inner[ax].is_definite() && own.max[ax] < inf) {
                f.avail_inner[ax].value = std::min(f.avail_inner[ax].value, std::max(0.0f, own.max[ax] - own.pb[ax]));
            }
        }
        // Children's percentages refer to the content box: to its width
        // whenever that is known, as every width is by the time the content
        // is laid out in it; to its height only where that is definite.
        if (ax == 0 || own.definite[ax]) f.basis[ax] = f.inner[ax];
    }
    for (int ax = 0; ax < 2; ++ax) f.gap[ax] = resolve(gap_along(s, ax), f.basis[ax]).value_or(0.0f);
    return f;
}

// The displayed in-flow children, with their factors, margins and limits.
void Solver::collect_items(NodeId id, const Flex& f, std::vector<Item>& items) {
    const Style& s = *f.style;
    for (NodeId c : at(id).children) {
        const Style& cs = at(c).style;
        if (cs.display == Display::None || cs.position_type != PositionType::Relative) continue;
        Item it;
        it.id = c;
        // Factors stay finite (an infinite one counts as the largest), so
        // that shares of free space are numbers and the freezing loop ends.
        it.grow = std::min(std::max(0.0f, cs.flex_grow), std::numeric_limits<float>::max());
        it.shrink = std::min(std::max(0.0f, cs.flex_shrink), std::numeric_limits<float>::max());
        it.align = effective_align(s, cs);
        const SizingKey item_key{{}, f.basis, {}};
        NodeData& child = at(c);
        if (!child.item_box && !refers_to_parent(child)) child.item_box = resolve_own(cs, item_key);
        const OwnBox ib = child.item_box ? *child.item_box : resolve_own(cs, item_key);
        it.size = ib.size;
        it.min = ib.min;
        it.max = ib.max;
        it.pb = ib.pb;
        const Val cross_size = size_of(cs, f.cross);
        it.stretches = it.align == AlignItems::Stretch && (cross_size.is_auto() || !std::isfinite(cross_size.value)) &&
                       !side_start(cs.margin, f.cross).is_auto() && !side_end(cs.margin, f.cross).is_auto();
        for (int ax = 0; ax < 2; ++ax) {
            // A reversed axis flows from its physical end, so its margins swap.
            const bool flipped = (ax == f.main && is_reversed(s.flex_direction)) ||
                                 (ax == f.cross && s.flex_wrap == FlexWrap::WrapReverse);
            Val ms = side_start(cs.margin, ax), me = side_end(cs.margin, ax);
            if (flipped) std::swap(ms, me);
            it.auto_start[ax] = ms.is_auto();
            it.auto_end[ax] = me.is_auto();
            it.margin_start[ax] = resolve(ms, f.basis[0]).value_or(0.0f);
            it.margin_end[ax] = resolve(me, f.basis[0]).value_or(0.0f);
            if (auto v = resolve(inset_start(cs, ax), f.basis[ax])) it.relative_offset[ax] = *v;
            else if (auto e = resolve(inset_end(cs, ax), f.basis[ax])) it.relative_offset[ax] = -*e;
        }
        it.known_cross = stretched_cross(f, it);
        items.push_back(it);
    }
}

// The query that measures an item's content along the main axis, at its
// narrowest or widest, with its cross size when a stretched line decides it.
SizingKey content_query(const Flex& f, const Item& it, AvailableSpace::Kind kind) {
    const int main = f.main, cross = f.cross;
    SizingKey key;
    key.known[cross] = it.known_cross;
    key.parent = f.basis;
    key.available[main] = kind == AvailableSpace::Kind::MinContent ? AvailableSpace::min_content()
                                                                    : AvailableSpace::max_content();
    key.available[cross] = shrink_space(f.avail_inner[cross], it.margin_start[cross] + it.margin_end[cross]);
    key.content_axis = static_cast<std::int8_t>(main);
    key.definite[main] = false;
    key.definite[cross] = it.size[cross].has_value() || f.basis[cross].has_value();
    return key;
}

// The content of a container measured at its narrowest measures its items
// at their narrowest too; otherwise they are measured at their widest.
AvailableSpace::Kind content_kind(const Flex& f) {
    return f.avail_inner[f.main].kind == AvailableSpace::Kind::MinContent ? AvailableSpace::Kind::MinContent
                                                                           : AvailableSpace::Kind::MaxContent;
}

// The flex base size of each item and its hypothetical main size. The base
// size is the flex basis, else the item's own size, else its content's, and
// is not held to the item's min and max: those act on the hypothetical size
// and while flexing, so an item below its min still grows from its base.
void Solver::determine_base_sizes(const Flex& f, std::span<Item> items) {
    const int main = f.main;
    for (Item& it : items) {
        const Style& cs = at(it.id).style;
        const std::optional<float> flex_basis = resolve(cs.flex_basis, f.basis[main]);
        // A percentage basis that cannot resolve: of a width, only while the
        // content decides that width, and it counts as automatic then, like
        // other percentages of it; of an automatic height, it asks for the
        // content's height rather than the item's.
        const bool content_basis = !flex_basis && is_percent(cs.flex_basis) && main == 1;
        const std::optional<float> own_size = content_basis ? std::nullopt : resolve(size_of(cs, main), f.basis[main]);
        const bool from_ratio =
            !flex_basis && !own_size && !content_basis && cs.aspect_ratio && *cs.aspect_ratio > 0.0f && it.known_cross;
        if (flex_basis) {
            it.base = *flex_basis;
            it.base_from = Item::BaseFrom::Basis;
        } else if (own_size) {
            it.base = *own_size;
            it.base_from = Item::BaseFrom::Size;
        } else if (from_ratio) {
            it.base = main == 0 ? *it.known_cross * *cs.aspect_ratio : *it.known_cross / *cs.aspect_ratio;
            it.base_from = Item::BaseFrom::Size;
        } else {
            it.base_from = Item::BaseFrom::Content;
        }
        // The automatic minimum: a flex item does not shrink below its
        // min-content size unless it clips (scrolls) along the main axis.
        // A base size taken from the item's size or content is never below
        // it, so it matters then only when the line shrinks.
        if (it.base_from == Item::BaseFrom::Content) {
            it.base = compute(it.id, content_query(f, it, content_kind(f)), false)[main];
        }
        it.auto_min = min_of(cs, main).is_auto() && !clips(cs, main);
        if (it.base_from == Item::BaseFrom::Basis) settle_min(f, it);
        it.base = std::max(it.base, it.pb[main]);
        it.hypothetical = clamp_size(it.base, it.min[main], it.max[main]);
    }
}

// What an item adds to its row's narrowest or widest content width: its
// width, else its content's width at that extreme, held to its flex basis
// (if it sets one) where it may not grow (at most) or shrink (at least),
// then to its min and max. The basis itself does not size the row: a row of
// items sized by a basis is as wide as their content, and they flex from
// there.
float Solver::contribution(const Flex& f, Item& it, AvailableSpace::Kind kind) {
    const int main = f.main;
    const std::optional<float> own_size = resolve(size_of(at(it.id).style, main), f.basis[main]);
    if (it.base_from == Item::BaseFrom::Size ||
        (it.base_from == Item::BaseFrom::Content && !own_size && kind == content_kind(f))) {
        return it.hypothetical;
    }
    const float size = own_size ? *own_size : compute(it.id, content_query(f, it, kind), false)[main];
    float held = size;
    if (it.base_from == Item::BaseFrom::Basis) {
        if (it.grow == 0.0f) held = std::min(held, it.base);
        if (it.shrink == 0.0f) held = std::max(held, it.base);
    }
    settle_min(f, it);
    return clamp_size(std::max(held, it.pb[main]), it.min[main], it.max[main]);
}

// The row's content width at its narrowest or widest: its items' outer
// contributions side by side, or at its narrowest the widest of them when
// it may wrap each onto a line of its own.
float Solver::intrinsic_main_size(const Flex& f, std::span<Item> items, AvailableSpace::Kind kind) {
    float sum = f.gap[f.main] * static_cast<float>(items.size() - 1);
    float widest = 0.0f;
    for (Item& it : items) {
        const float outer = it.outer(f.main, contribution(f, it, kind));
        sum += outer;
        widest = std::max(widest, outer);
    }
    if (items.empty()) return 0.0f;
    return f.wrap && kind == AvailableSpace::Kind::MinContent ? widest : sum;
}

// The container's inner main size when its style leaves it open. An
// automatic width fits the room offered between the content's narrowest and
// widest widths, and may overflow the room but never its content's
// narrowest width. An automatic height is the content's height whatever
// room is offered: the items' hypothetical heights, lines of a wrapping
// column breaking only at the max height, the longest line deciding.
float Solver::container_main_size(const Flex& f, std::span<Item> items) {
    if (f.inner[f.main]) return *f.inner[f.main];
    const int main = f.main;
    const OwnBox& own = f.own;
    float inner_main = 0.0f;
    if (main == 1) {
        const float limit = own.max[main] < inf ? std::max(0.0f, own.max[main] - own.pb[main]) : inf;
        float line = 0.0f;
        std::size_t in_line = 0;
        for (const Item& it : items) {
            const float outer = it.outer(main, it.hypothetical);
            if (f.wrap && in_line > 0 && line + f.gap[main] + outer > limit) {
                inner_main = std::max(inner_main, line);
                line = 0.0f;
                in_line = 0;
            }
            line += (in_line > 0 ? f.gap[main] : 0.0f) + outer;
            ++in_line;
        }
        inner_main = std::max(inner_main, line);
    } else {
        using Kind = AvailableSpace::Kind;
        const AvailableSpace room = f.avail_inner[main];
        if (room.kind == Kind::MinContent) {
            inner_main = intrinsic_main_size(f, items, Kind::MinContent);
        } else {
            inner_main = intrinsic_main_size(f, items, Kind::MaxContent);
            if (room.is_definite() && inner_main > room.value) {
                inner_main = std::max(room.value, intrinsic_main_size(f, items, Kind::MinContent));
            }
        }
    }
    return std::max(0.0f, clamp_size(inner_main + own.pb[main], own.min[main], own.max[main]) - own.pb[main]);
}

// Items into lines: one line, or as many as wrapping at the inner main size
// makes.
void Solver::collect_lines(const Flex& f, std::span<const Item> items, std::vector<Line>& lines) const {
    const int main = f.main;
    Line cur;
    float used = 0.0f;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const float outer = items[i].outer(main, items[i].hypothetical);
        if (f.wrap && i > cur.begin && used + f.gap[main] + outer > f.inner_main) {
            cur.end = i;
            lines.push_back(cur);
            cur = Line{i, i, 0.0f, 0.0f};
            used = 0.0f;
        }
        used += (i > cur.begin ? f.gap[main] : 0.0f) + outer;
    }
    cur.end = items.size();
    if (!items.empty()) lines.push_back(cur);
}

void Solver::settle_min(const Flex& f, Item& it) {
    if (!it.auto_min) return;
    const int main = f.main;
    float content_min = compute(it.id, content_query(f, it, AvailableSpace::Kind::MinContent), false)[main];
    it.auto_min = false;
    if (it.size[main]) content_min = std::min(content_min, *it.size[main]);
    it.min[main] = std::max(std::min(content_min, it.max[main]), it.pb[main]);
}

// The items of one line share out its free space by their factors; an item
// whose share breaks its min or max is frozen there and the rest share again.
void Solver::resolve_flexible_lengths(const Flex& f, std::span<Item> items) {
    const int main = f.main;
    const float inner_main = f.inner_main, gap = f.gap[main];
    float hypothetical_sum = gap * static_cast<float>(items.size() - 1);
    for (const Item& it : items) hypothetical_sum += it.outer(main, it.hypothetical);
    const bool growing = hypothetical_sum < inner_main;
    if (hypothetical_sum > inner_main) {
        for (Item& it : items) {
            if (it.shrink > 0.0f) settle_min(f, it);
        }
    }

    for (Item& it : items) {
        it.target = it.hypothetical;
        const float factor = growing ? it.grow : it.shrink;
        it.frozen = factor == 0.0f || (growing && it.base > it.hypothetical) ||
                    (!growing && it.base < it.hypothetical);
    }
    const auto free_space = [&] {
        float used = gap * static_cast<float>(items.size() - 1);
        for (const Item& it : items) used += it.outer(main, it.frozen ? it.target : it.base);
        return inner_main - used;
    };
    const float initial_free = free_space();

    for (;;) {
        bool any_unfrozen = false;
        // Sums and shares in double: factors near the largest float add
        // up past it, and a share of infinity over infinity is no number.
        double factor_sum = 0.0;
        double scaled_sum = 0.0;
        const auto scaled_of = [&](const Item& it) {
            return static_cast<double>(it.shrink) * std::max(0.0f, it.base - it.pb[main]);
        };
        for (const Item& it : items) {
            if (it.frozen) continue;
            any_unfrozen = true;
            factor_sum += growing ? it.grow : it.shrink;
            scaled_sum += scaled_of(it);
        }
        if (!any_unfrozen) break;

        float free = free_space();
        if (factor_sum < 1.0 && std::abs(initial_free * factor_sum) < std::abs(free)) {
            free = static_cast<float>(initial_free * factor_sum);
        }
        for (Item& it : items) {
            if (it.frozen) continue;
            if (growing) {
                const double share = factor_sum > 0.0 ? static_cast<double>(free) * it.grow / factor_sum : 0.0;
                it.target = it.base + static_cast<float>(share);
            } else if (scaled_sum > 0.0) {
                // Shrinking is weighted by the content-box base size, so a box
                // made mostly of padding gives up little.
                it.target = it.base + static_cast<float>(static_cast<double>(free) * scaled_of(it) / scaled_sum);
            } else {
                it.target = it.base;
            }
        }

        float violation = 0.0f;
        for (Item& it : items) {
            if (it.frozen) continue;
            it.clamped = clamp_size(it.target, it.min[main], it.max[main]);
            violation += it.clamped - it.target;
        }
        for (Item& it : items) {
            if (it.frozen) continue;
            const float diff = it.clamped - it.target;
            if (violation == 0.0f || (violation > 0.0f && diff > 0.0f) || (violation < 0.0f && diff < 0.0f)) {
                it.frozen = true;
            }
            it.target = it.clamped;
        }
    }
}

// Each item's cross size as its flexed main size makes it, unless a
// stretched single line already decided it.
void Solver::hypothetical_cross_sizes(const Flex& f, std::span<Item> items) {
    const int main = f.main, cross = f.cross;
    for (Item& it : items) {
        if (it.known_cross) {
            it.cross = *it.known_cross;
            continue;
        }
        Opt2 known;
        known[main] = it.target;
        Avail2 avail;
        avail[main] = AvailableSpace::definite(it.target);
        avail[cross] = shrink_space(f.avail_inner[cross], it.margin_start[cross] + it.margin_end[cross]);
        std::array<bool, 2> definite{};
        definite[main] = definite_main(f, it);
        it.cross = compute(it.id, SizingKey{known, f.basis, avail, -1, definite}, false)[cross];
    }
}

// The cross size of each line (a single line fills a definite container),
// and from them the container's inner cross size.
float Solver::cross_sizes(const Flex& f, std::span<const Item> items, std::span<Line> lines) const {
    const int cross = f.cross;
    const OwnBox& own = f.own;
    for (Line& l : lines) {
        if (!f.wrap && f.inner[cross]) {
            l.cross = *f.inner[cross];
            continue;
        }
        for (std::size_t i = l.begin; i < l.end; ++i) l.cross = std::max(l.cross, items[i].outer(cross, items[i].cross));
        if (!f.wrap) {
            l.cross = clamp_size(l.cross + own.pb[cross], own.min[cross], own.max[cross]) - own.pb[cross];
        }
    }
    if (f.inner[cross]) return *f.inner[cross];
    float sum = 0.0f;
    for (const Line& l : lines) sum += l.cross;
    if (!lines.empty()) sum += f.gap[cross] * static_cast<float>(lines.size() - 1);
    return std::max(0.0f, clamp_size(sum + own.pb[cross], own.min[cross], own.max[cross]) - own.pb[cross]);
}

// align-content: lines across the container, stretched when it says so.
void Solver::align_lines(const Flex& f, std::span<Line> lines) const {
    const AlignContent align = f.style->align_content;
    float used = 0.0f;
    for (const Line& l : lines) used += l.cross;
    if (!lines.empty()) used += f.gap[f.cross] * static_cast<float>(lines.size() - 1);
    float free = f.inner_cross - used;
    if (f.wrap && align == AlignContent::Stretch && free > 0.0f) {
        for (Line& l : lines) l.cross += free / static_cast<float>(lines.size());
        free = 0.0f;
    }
    const Distribution d = distribute(spread_of(align), free, lines.size(),
                                      f.style->flex_wrap == FlexWrap::WrapReverse);
    float at_cross = d.leading;
    for (Line& l : lines) {
        l.offset = at_cross;
        at_cross += l.cross + f.gap[f.cross] + d.between;
    }
}

// Along the main axis: auto margins take the free space first, then
// justify-content spreads what is left.
void Solver::align_main_axis(const Flex& f, std::span<Item> line) const {
    const int main = f.main;
    float used = 0.0f;
    int auto_margins = 0;
    for (const Item& it : line) {
        used += it.outer(main, it.target);
        auto_margins += int(it.auto_start[main]) + int(it.auto_end[main]);
    }
    used += f.gap[main] * static_cast<float>(line.size() - 1);
    float free = f.inner_main - used;
    if (free > 0.0f && auto_margins > 0) {
        const float share = free / static_cast<float>(auto_margins);
        for (Item& it : line) {
            if (it.auto_start[main]) it.margin_start[main] += share;
            if (it.auto_end[main]) it.margin_end[main] += share;
        }
        free = 0.0f;
    }
    const Distribution d =
        distribute(spread_of(f.style->justify_content), free, line.size(), is_reversed(f.style->flex_direction));
    float at_main = d.leading;
    for (Item& it : line) {
        it.pos[main] = at_main + it.margin_start[main];
        at_main += it.outer(main, it.target) + f.gap[main] + d.between;
    }
}

// Across a line: stretched items fill it, then auto margins and align-self
// place each item.
void Solver::align_cross_axis(const Flex& f, const Line& l, std::span<Item> line) const {
    const int cross = f.cross;
    for (Item& it : line) {
        if (is_stretched(f, it)) {
            it.cross = clamp_size(l.cross - it.margin_start[cross] - it.margin_end[cross], it.min[cross], it.max[cross]);
        }
        const float free = l.cross - it.outer(cross, it.cross);
        float offset = 0.0f;
        if (it.auto_start[cross] || it.auto_end[cross]) {
            if (it.auto_start[cross] && it.auto_end[cross]) offset = std::max(0.0f, free) / 2.0f;
            else if (it.auto_start[cross]) offset = std::max(0.0f, free);
        } else if (it.align == AlignItems::End) {
            offset = free;
        } else if (it.align == AlignItems::Center) {
            offset = free / 2.0f;
        }
        it.pos[cross] = l.offset + offset + it.margin_start[cross];
    }
}

// Each item at its place (reversed axes mirrored), laid out at its size.
void Solver::lay_out_items(const Flex& f, std::span<Item> items, const F2& size) {
    const int main = f.main, cross = f.cross;
    const OwnBox& own = f.own;
    F2 inner{};
    for (int ax = 0; ax < 2; ++ax) inner[ax] = std::max(0.0f, size[ax] - own.pb[ax]);
    for (Item& it : items) {
        F2 item_size{};
        item_size[main] = it.target;
        item_size[cross] = it.cross;
        F2 pos = it.pos;
        if (is_reversed(f.style->flex_direction)) pos[main] = inner[main] - pos[main] - it.target;
        if (f.style->flex_wrap == FlexWrap::WrapReverse) pos[cross] = inner[cross] - pos[cross] - it.cross;
        F2 location{};
        for (int ax = 0; ax < 2; ++ax) {
            location[ax] = own.border.start[ax] + own.padding.start[ax] + pos[ax] + it.relative_offset[ax];
        }
        std::array<bool, 2> definite{};
        definite[main] = definite_main(f, it);
        definite[cross] = it.size[cross].has_value() || is_stretched(f, it);
        const SizingKey final_key{{item_size[0], item_size[1]},
                                  f.basis,
                                  {AvailableSpace::definite(item_size[0]), AvailableSpace::definite(item_size[1])},
                                  -1,
                                  definite};
        compute(it.id, final_key, true);
        write(it.id, location, item_size);
    }
}

void Solver::layout_absolute(NodeId id, const F2& size, const OwnBox& own, const F2& inner) {
    F2 area{}, origin{}, content_origin{};
    for (int ax = 0; ax < 2; ++ax) {
        area[ax] = std::max(0.0f, size[ax] - own.border.sum(ax));
        origin[ax] = own.border.start[ax];
        content_origin[ax] = own.border.start[ax] + own.padding.start[ax];
    }
    const Style* container = &at(id).style;
    const std::vector<NodeId> children = at(id).children;
    for (NodeId c : children) {
        const Style& cs = at(c).style;
        if (cs.position_type != PositionType::Absolute || cs.display == Display::None) continue;
        place_absolute(c, container, area, origin, content_origin, inner);
    }
}

F2 Solver::place_absolute(NodeId id, const Style* container, const F2& area, const F2& origin,
                          const F2& content_origin, const F2& content_area) {
    const Style& s = at(id).style;
    const Opt2 basis{area[0], area[1]};
    OwnBox own = resolve_own(s, SizingKey{{}, basis, {}});
    Opt2 start, end;
    F2 m_start{}, m_end{};
    std::array<bool, 2> auto_start{}, auto_end{};
    for (int ax = 0; ax < 2; ++ax) {
        start[ax] = resolve(inset_start(s, ax), area[ax]);
        end[ax] = resolve(inset_end(s, ax), area[ax]);
        auto_start[ax] = side_start(s.margin, ax).is_auto();
        auto_end[ax] = side_end(s.margin, ax).is_auto();
        m_start[ax] = resolve(side_start(s.margin, ax), area[0]).value_or(0.0f);
        m_end[ax] = resolve(side_end(s.margin, ax), area[0]).value_or(0.0f);
        if (!own.size[ax] && start[ax] && end[ax]) {
            own.size[ax] = clamp_size(area[ax] - *start[ax] - *end[ax] - m_start[ax] - m_end[ax], own.min[ax],
                                      own.max[ax]);
        }
    }
    // An axis with no inset places the box where it would sit as the only
    // item of its parent's flow, anchored to the content box's start, end or
    // centre. The room it has runs from there to the far edges of the
    // padding box (around a centre, as far as the nearer edge allows).
    std::array<std::optional<Anchor>, 2> anchor;
    F2 room{};
    for (int ax = 0; ax < 2; ++ax) {
        room[ax] = area[ax] - start[ax].value_or(0.0f) - end[ax].value_or(0.0f);
        if (start[ax] || end[ax] || !container) continue;
        anchor[ax] = static_anchor(*container, s, ax);
        const float before = content_origin[ax] - origin[ax];
        const float after = area[ax] - before - content_area[ax];
        switch (*anchor[ax]) {
        case Anchor::Start: room[ax] = area[ax] - before; break;
        case Anchor::End: room[ax] = area[ax] - after; break;
        case Anchor::Center: room[ax] = 2.0f * std::min(before, after) + content_area[ax]; break;
        }
    }
    F2 size{};
    const std::array<bool, 2> definite{own.size[0].has_value(), own.size[1].has_value()};
    Avail2 avail;
    for (int ax = 0; ax < 2; ++ax) {
        avail[ax] = AvailableSpace::definite(std::max(0.0f, room[ax] - m_start[ax] - m_end[ax]));
    }
    if (own.size[0] && own.size[1]) {
        size = {*own.size[0], *own.size[1]};
    } else {
        size = compute(id, SizingKey{own.size, basis, avail}, false);
    }
    compute(id,
            SizingKey{{size[0], size[1]},
                      basis,
                      {AvailableSpace::definite(size[0]), AvailableSpace::definite(size[1])},
                      -1,
                      definite},
            true);

    F2 location{};
    for (int ax = 0; ax < 2; ++ax) {
        if (start[ax] && end[ax]) {
            const float free = area[ax] - *start[ax] - *end[ax] - size[ax] - m_start[ax] - m_end[ax];
            if (auto_start[ax] && auto_end[ax]) m_start[ax] += free > 0.0f ? free / 2.0f : 0.0f;
            else if (auto_start[ax]) m_start[ax] += free;
        }
        if (start[ax]) {
            location[ax] = origin[ax] + *start[ax] + m_start[ax];
        } else if (end[ax]) {
            location[ax] = origin[ax] + area[ax] - *end[ax] - m_end[ax] - size[ax];
        } else if (anchor[ax]) {
            const float free = content_area[ax] - size[ax] - m_start[ax] - m_end[ax];
            const float offset = *anchor[ax] == Anchor::Start ? 0.0f : *anchor[ax] == Anchor::End ? free : free / 2.0f;
            location[ax] = content_origin[ax] + offset + m_start[ax];
        } else {
            location[ax] = origin[ax] + m_start[ax];
        }
    }
    write(id, location, size);
    return location;
}

void Solver::place_root(NodeId root, Size available) {
    const F2 area{available.width, available.height};
    Opt2 basis;
    for (int ax = 0; ax < 2; ++ax) {
        if (std::isfinite(area[ax])) basis[ax] = area[ax];
    }
    const Style& s = at(root).style;
    if (s.display == Display::None) {
        hide(root);
        return;
    }
    if (basis[0] && basis[1]) {
        place_absolute(root, nullptr, area, F2{}, F2{}, area);
        return;
    }
    // Unbounded space: the root takes its natural size at its insets.
    Avail2 avail;
    for (int ax = 0; ax < 2; ++ax) {
        avail[ax] = basis[ax] ? AvailableSpace::definite(*basis[ax]) : AvailableSpace::max_content();
    }
    const F2 size = compute(root, SizingKey{{}, basis, avail}, false);
    const OwnBox own = resolve_own(s, SizingKey{{}, basis, avail});
    compute(root,
            SizingKey{{size[0], size[1]},
                      basis,
                      {AvailableSpace::definite(size[0]), AvailableSpace::definite(size[1])},
                      -1,
                      {own.size[0].has_value(), own.size[1].has_value()}},
            true);
    F2 location{};
    for (int ax = 0; ax < 2; ++ax) {
        location[ax] = resolve(inset_start(s, ax), basis[ax]).value_or(0.0f) +
                       resolve(side_start(s.margin, ax), basis[0]).value_or(0.0f);
    }
    write(root, location, size);
}

}  // namespace

void solve_root(NodeStore& nodes, LayoutStats& stats, NodeId root, Size available) {
    Solver(nodes, stats).place_root(root, available);
}

}  // namespace engine::ui::layout::detail
