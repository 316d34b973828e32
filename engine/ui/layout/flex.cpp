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
        o.min[ax] = std::max(resolve(min_of(s, ax), key.parent[ax]).value_or(0.0f), o.pb[ax]);
        o.max[ax] = resolve(max_of(s, ax), key.parent[ax]).value_or(inf);
        if (key.known[ax]) {
            o.size[ax] = key.known[ax];
            o.definite[ax] = key.definite[ax];
        } else if (ax == key.content_axis) {
            continue;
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

// Leading offset and spacing that distribute `free` space over `count`
// things; negative space falls back as CSS says (start or centre).
struct Distribution {
    float leading = 0.0f;
    float between = 0.0f;
};

enum class Spread : std::uint8_t { Start, End, Center, Between, Around, Evenly };

Distribution distribute(Spread spread, float free, std::size_t count) {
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
        return {free / 2.0f, 0.0f};
    case Spread::Evenly:
        if (free > 0.0f && count > 0) return {free / (n + 1.0f), free / (n + 1.0f)};
        return {free / 2.0f, 0.0f};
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
    F2 relative_offset{};

    // The automatic minimum is measured only when something depends on it:
    // until then this holds the query that measures it.
    std::optional<SizingKey> auto_min;
    bool base_from_content = false;

    float base = 0.0f;
    float hypothetical = 0.0f;
    float target = 0.0f;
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

// Item lists reused across containers (one per nesting depth) and across
// layouts, kept per thread: a warm frame's layout allocates none, and a
// measure callback that lays out another tree continues at a deeper level.
struct ItemPool {
    std::vector<std::vector<Item>> lists;
    std::size_t depth = 0;
};
ItemPool& item_pool() {
    thread_local ItemPool pool;
    return pool;
}

class Solver {
public:
    Solver(NodeStore& nodes, LayoutStats& stats) : nodes_(nodes), stats_(stats) {}

    F2 compute(NodeId id, const SizingKey& key, bool perform_layout);
    void place_root(NodeId root, Size available);

private:
    NodeData& at(NodeId id) { return nodes_[id.index]; }

    F2 compute_leaf(NodeId id, const SizingKey& key, bool perform_layout);
    Size measure(NodeId id, const MeasureInput& in);
    F2 compute_flex(NodeId id, const SizingKey& key, bool perform_layout);
    void resolve_flexible_lengths(std::span<Item> items, float inner_main, float gap, int main);
    void settle_min(Item& it, int main);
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
    ItemPool& pool_ = item_pool();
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
        // Ignoring a size the node does not set changes nothing.
        const auto axis = static_cast<std::size_t>(key.content_axis);
        if (key.known[axis] || (size_of(n.style, key.content_axis).is_auto() && !n.style.aspect_ratio)) {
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
        const Size m = measure(id, in);
        measured = F2{m.width + own.pb[0], m.height + own.pb[1]};
        for (int ax = 0; ax < 2; ++ax) {
            size[ax] = own.size[ax] ? *own.size[ax] : clamp_size((*measured)[ax], own.min[ax], own.max[ax]);
        }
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
    const Style& s = at(id).style;
    const OwnBox own = resolve_own(s, key);
    const int main = is_row(s.flex_direction) ? 0 : 1;
    const int cross = 1 - main;
    const bool wrap = s.flex_wrap != FlexWrap::NoWrap;
    if (!perform_layout && own.size[0] && own.size[1]) return {*own.size[0], *own.size[1]};

    Opt2 inner;
    Avail2 avail_inner;
    for (int ax = 0; ax < 2; ++ax) {
        if (own.size[ax]) {
            inner[ax] = std::max(0.0f, *own.size[ax] - own.pb[ax]);
            avail_inner[ax] = AvailableSpace::definite(*inner[ax]);
        } else {
            avail_inner[ax] = shrink_space(key.available[ax], own.pb[ax]);
            if (avail_inner[ax].is_definite() && own.max[ax] < inf) {
                avail_inner[ax].value = std::min(avail_inner[ax].value, std::max(0.0f, own.max[ax] - own.pb[ax]));
            }
        }
    }
    // What the children's percentages refer to: the content box where its
    // size is definite.
    Opt2 basis;
    for (int ax = 0; ax < 2; ++ax) {
        if (own.definite[ax]) basis[ax] = inner[ax];
    }
    F2 gap{};
    for (int ax = 0; ax < 2; ++ax) gap[ax] = resolve(gap_along(s, ax), basis[ax]).value_or(0.0f);

    // Items, with their margins, limits and flex base sizes.
    if (pool_.lists.size() <= pool_.depth) pool_.lists.resize(pool_.depth + 1);
    std::vector<Item> items = std::move(pool_.lists[pool_.depth]);
    items.clear();
    ++pool_.depth;
    struct Release {
        ItemPool& pool;
        std::vector<Item>& items;
        ~Release() {
            --pool.depth;
            pool.lists[pool.depth] = std::move(items);
        }
    } release{pool_, items};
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
        const SizingKey item_key{{}, basis, {}};
        NodeData& child = at(c);
        if (!child.item_box && !refers_to_parent(child)) child.item_box = resolve_own(cs, item_key);
        const OwnBox ib = child.item_box ? *child.item_box : resolve_own(cs, item_key);
        it.size = ib.size;
        it.min = ib.min;
        it.max = ib.max;
        it.pb = ib.pb;
        for (int ax = 0; ax < 2; ++ax) {
            // A reversed axis flows from its physical end, so its margins swap.
            const bool flipped = (ax == main && is_reversed(s.flex_direction)) ||
                                 (ax == cross && s.flex_wrap == FlexWrap::WrapReverse);
            Val ms = side_start(cs.margin, ax), me = side_end(cs.margin, ax);
            if (flipped) std::swap(ms, me);
            it.auto_start[ax] = ms.is_auto();
            it.auto_end[ax] = me.is_auto();
            it.margin_start[ax] = resolve(ms, basis[0]).value_or(0.0f);
            it.margin_end[ax] = resolve(me, basis[0]).value_or(0.0f);
            if (auto v = resolve(inset_start(cs, ax), basis[ax])) it.relative_offset[ax] = *v;
            else if (auto e = resolve(inset_end(cs, ax), basis[ax])) it.relative_offset[ax] = -*e;
        }
        items.push_back(it);
    }

    // A single line whose cross size is known stretches its items into it,
    // which lets their content (wrapped text) be measured at its final width.
    const auto stretched_cross = [&](const Item& it) -> std::optional<float> {
        if (it.size[cross]) return it.size[cross];
        if (!wrap && inner[cross] && it.align == AlignItems::Stretch && !it.auto_start[cross] &&
            !it.auto_end[cross]) {
            return clamp_size(*inner[cross] - it.margin_start[cross] - it.margin_end[cross], it.min[cross],
                              it.max[cross]);
        }
        return std::nullopt;
    };

    // Whether an item's final sizes count as definite for its children.
    const auto definite_main = [&](const Item& it) { return basis[main].has_value() || it.size[main].has_value(); };
    const auto is_stretched = [&](const Item& it) {
        return it.align == AlignItems::Stretch && !it.size[cross] && !it.auto_start[cross] && !it.auto_end[cross];
    };

    for (Item& it : items) {
        const Style& cs = at(it.id).style;
        const std::optional<float> known_cross = stretched_cross(it);
        Opt2 known;
        known[cross] = known_cross;
        Avail2 avail;
        // Content is measured at its widest, unless the container itself is
        // being measured at its narrowest.
        avail[main] = avail_inner[main].kind == AvailableSpace::Kind::MinContent ? AvailableSpace::min_content()
                                                                                  : AvailableSpace::max_content();
        avail[cross] = shrink_space(avail_inner[cross], it.margin_start[cross] + it.margin_end[cross]);
        std::array<bool, 2> definite{};
        definite[cross] = it.size[cross].has_value() || basis[cross].has_value();

        if (auto flex_basis = resolve(cs.flex_basis, basis[main])) {
            it.base = *flex_basis;
        } else if (it.size[main]) {
            it.base = *it.size[main];
        } else {
            it.base = compute(it.id, SizingKey{known, basis, avail, -1, definite}, false)[main];
            it.base_from_content = true;
        }
        // The automatic minimum: a flex item does not shrink below its
        // min-content size unless it clips (scrolls) along the main axis.
        // A base size taken from the item's size or content is never below
        // it, so it matters then only when the line shrinks.
        if (min_of(cs, main).is_auto() && !clips(cs, main)) {
            Avail2 min_avail = avail;
            min_avail[main] = AvailableSpace::min_content();
            it.auto_min = SizingKey{known, basis, min_avail, static_cast<std::int8_t>(main), definite};
            if (!it.base_from_content && !(it.size[main] && it.base == *it.size[main])) settle_min(it, main);
        }
        it.base = std::max(it.base, it.pb[main]);
        it.hypothetical = clamp_size(it.base, it.min[main], it.max[main]);
    }

    // The container's inner main size when its style leaves it open: the
    // items' natural sizes, fitted into the available space when known.
    float inner_main = 0.0f;
    if (inner[main]) {
        inner_main = *inner[main];
    } else {
        const AvailableSpace am = avail_inner[main];
        float line = 0.0f, widest = 0.0f;
        std::size_t in_line = 0;
        for (const Item& it : items) {
            const float outer = it.outer(main, it.hypothetical);
            const bool breaks = wrap && in_line > 0 &&
                                (am.kind == AvailableSpace::Kind::MinContent ||
                                 (am.is_definite() && line + gap[main] + outer > am.value));
            if (breaks) {
                widest = std::max(widest, line);
                line = 0.0f;
                in_line = 0;
            }
            line += (in_line > 0 ? gap[main] : 0.0f) + outer;
            ++in_line;
        }
        widest = std::max(widest, line);
        inner_main = widest;
        if (!wrap && am.is_definite() && widest > am.value) {
            // Too wide for the space: shrink into it, down to the items' minimums.
            float floor_sum = gap[main] * static_cast<float>(items.size() - 1);
            for (Item& it : items) {
                if (it.shrink > 0.0f) settle_min(it, main);
                floor_sum += it.outer(main, it.shrink > 0.0f ? it.min[main] : it.hypothetical);
            }
            inner_main = std::max(am.value, floor_sum);
        }
        inner_main = clamp_size(inner_main + own.pb[main], own.min[main], own.max[main]) - own.pb[main];
        inner_main = std::max(0.0f, inner_main);
    }

    // Lines.
    std::vector<Line> lines;
    {
        Line cur;
        float used = 0.0f;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const float outer = items[i].outer(main, items[i].hypothetical);
            if (wrap && i > cur.begin && used + gap[main] + outer > inner_main) {
                cur.end = i;
                lines.push_back(cur);
                cur = Line{i, i, 0.0f, 0.0f};
                used = 0.0f;
            }
            used += (i > cur.begin ? gap[main] : 0.0f) + outer;
        }
        cur.end = items.size();
        if (!items.empty()) lines.push_back(cur);
    }
    for (const Line& l : lines) {
        resolve_flexible_lengths(std::span(items).subspan(l.begin, l.end - l.begin), inner_main, gap[main], main);
    }

    // Cross sizes: hypothetical ones, then lines, then the container.
    for (Item& it : items) {
        if (auto known_cross = stretched_cross(it)) {
            it.cross = *known_cross;
            continue;
        }
        Opt2 known;
        known[main] = it.target;
        Avail2 avail;
        avail[main] = AvailableSpace::definite(it.target);
        avail[cross] = shrink_space(avail_inner[cross], it.margin_start[cross] + it.margin_end[cross]);
        std::array<bool, 2> definite{};
        definite[main] = definite_main(it);
        it.cross = compute(it.id, SizingKey{known, basis, avail, -1, definite}, false)[cross];
    }
    for (Line& l : lines) {
        if (!wrap && inner[cross]) {
            l.cross = *inner[cross];
            continue;
        }
        for (std::size_t i = l.begin; i < l.end; ++i) l.cross = std::max(l.cross, items[i].outer(cross, items[i].cross));
        if (!wrap) {
            l.cross = clamp_size(l.cross + own.pb[cross], own.min[cross], own.max[cross]) - own.pb[cross];
        }
    }
    float inner_cross = 0.0f;
    if (inner[cross]) {
        inner_cross = *inner[cross];
    } else {
        for (const Line& l : lines) inner_cross += l.cross;
        if (!lines.empty()) inner_cross += gap[cross] * static_cast<float>(lines.size() - 1);
        inner_cross = std::max(0.0f, clamp_size(inner_cross + own.pb[cross], own.min[cross], own.max[cross]) - own.pb[cross]);
    }

    F2 size{};
    size[main] = own.size[main] ? *own.size[main] : inner_main + own.pb[main];
    size[cross] = own.size[cross] ? *own.size[cross] : inner_cross + own.pb[cross];
    if (!perform_layout) return size;

    // Lines across the container.
    {
        float used = 0.0f;
        for (const Line& l : lines) used += l.cross;
        if (!lines.empty()) used += gap[cross] * static_cast<float>(lines.size() - 1);
        float free = inner_cross - used;
        if (wrap && s.align_content == AlignContent::Stretch && free > 0.0f) {
            for (Line& l : lines) l.cross += free / static_cast<float>(lines.size());
            free = 0.0f;
        }
        const Distribution d = distribute(spread_of(s.align_content), free, lines.size());
        float at_cross = d.leading;
        for (Line& l : lines) {
            l.offset = at_cross;
            at_cross += l.cross + gap[cross] + d.between;
        }
    }

    for (const Line& l : lines) {
        const std::span<Item> line_items = std::span(items).subspan(l.begin, l.end - l.begin);
        // Main axis: auto margins take free space first, then justify-content.
        float used = 0.0f;
        int auto_margins = 0;
        for (const Item& it : line_items) {
            used += it.outer(main, it.target);
            auto_margins += int(it.auto_start[main]) + int(it.auto_end[main]);
        }
        used += gap[main] * static_cast<float>(line_items.size() - 1);
        float free = inner_main - used;
        if (free > 0.0f && auto_margins > 0) {
            const float share = free / static_cast<float>(auto_margins);
            for (Item& it : line_items) {
                if (it.auto_start[main]) it.margin_start[main] += share;
                if (it.auto_end[main]) it.margin_end[main] += share;
            }
            free = 0.0f;
        }
        const Distribution d = distribute(spread_of(s.justify_content), free, line_items.size());
        float at_main = d.leading;
        for (Item& it : line_items) {
            it.pos[main] = at_main + it.margin_start[main];
            at_main += it.outer(main, it.target) + gap[main] + d.between;
        }

        // Cross axis: stretch, auto margins, align-self.
        for (Item& it : line_items) {
            if (is_stretched(it)) {
                it.cross = clamp_size(l.cross - it.margin_start[cross] - it.margin_end[cross], it.min[cross], it.max[cross]);
            }
            const float cfree = l.cross - it.outer(cross, it.cross);
            float offset = 0.0f;
            if (it.auto_start[cross] || it.auto_end[cross]) {
                if (it.auto_start[cross] && it.auto_end[cross]) offset = std::max(0.0f, cfree) / 2.0f;
                else if (it.auto_start[cross]) offset = std::max(0.0f, cfree);
            } else if (it.align == AlignItems::End) {
                offset = cfree;
            } else if (it.align == AlignItems::Center) {
                offset = cfree / 2.0f;
            }
            it.pos[cross] = l.offset + offset + it.margin_start[cross];
        }
    }

    F2 inner_final{};
    inner_final[main] = std::max(0.0f, size[main] - own.pb[main]);
    inner_final[cross] = std::max(0.0f, size[cross] - own.pb[cross]);
    for (Item& it : items) {
        F2 item_size{};
        item_size[main] = it.target;
        item_size[cross] = it.cross;
        F2 pos = it.pos;
        if (is_reversed(s.flex_direction)) pos[main] = inner_final[main] - pos[main] - it.target;
        if (s.flex_wrap == FlexWrap::WrapReverse) pos[cross] = inner_final[cross] - pos[cross] - it.cross;
        F2 location{};
        for (int ax = 0; ax < 2; ++ax) {
            location[ax] = own.border.start[ax] + own.padding.start[ax] + pos[ax] + it.relative_offset[ax];
        }
        std::array<bool, 2> definite{};
        definite[main] = definite_main(it);
        definite[cross] = it.size[cross].has_value() || is_stretched(it);
        const SizingKey final_key{{item_size[0], item_size[1]},
                                  basis,
                                  {AvailableSpace::definite(item_size[0]), AvailableSpace::definite(item_size[1])},
                                  -1,
                                  definite};
        compute(it.id, final_key, true);
        write(it.id, location, item_size);
    }
    finish(id, size, own, std::nullopt);
    return size;
}

void Solver::settle_min(Item& it, int main) {
    if (!it.auto_min) return;
    float content_min = compute(it.id, *it.auto_min, false)[main];
    it.auto_min.reset();
    if (it.size[main]) content_min = std::min(content_min, *it.size[main]);
    it.min[main] = std::max(std::min(content_min, it.max[main]), it.pb[main]);
}

void Solver::resolve_flexible_lengths(std::span<Item> items, float inner_main, float gap, int main) {
    float hypothetical_sum = gap * static_cast<float>(items.size() - 1);
    for (const Item& it : items) hypothetical_sum += it.outer(main, it.hypothetical);
    const bool growing = hypothetical_sum < inner_main;
    if (hypothetical_sum > inner_main) {
        for (Item& it : items) {
            if (it.shrink > 0.0f) settle_min(it, main);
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
        std::vector<float> clamped(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            Item& it = items[i];
            if (it.frozen) continue;
            clamped[i] = clamp_size(it.target, it.min[main], it.max[main]);
            violation += clamped[i] - it.target;
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            Item& it = items[i];
            if (it.frozen) continue;
            const float diff = clamped[i] - it.target;
            if (violation == 0.0f || (violation > 0.0f && diff > 0.0f) || (violation < 0.0f && diff < 0.0f)) {
                it.frozen = true;
            }
            it.target = clamped[i];
        }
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
    F2 size{};
    const std::array<bool, 2> definite{own.size[0].has_value(), own.size[1].has_value()};
    Avail2 avail;
    for (int ax = 0; ax < 2; ++ax) {
        avail[ax] = AvailableSpace::definite(
            std::max(0.0f, area[ax] - start[ax].value_or(0.0f) - end[ax].value_or(0.0f) - m_start[ax] - m_end[ax]));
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
        } else if (container) {
            // No inset on this axis: where the box would sit as the only item
            // of its parent's flow.
            const int main = is_row(container->flex_direction) ? 0 : 1;
            const float free = content_area[ax] - size[ax] - m_start[ax] - m_end[ax];
            float offset = 0.0f;
            if (ax == main) {
                const bool reversed = is_reversed(container->flex_direction);
                switch (container->justify_content) {
                case JustifyContent::End: offset = reversed ? 0.0f : free; break;
                case JustifyContent::Center:
                case JustifyContent::SpaceAround:
                case JustifyContent::SpaceEvenly: offset = free / 2.0f; break;
                default: offset = reversed ? free : 0.0f; break;
                }
            } else {
                const bool reversed = container->flex_wrap == FlexWrap::WrapReverse;
                switch (effective_align(*container, s)) {
                case AlignItems::End: offset = reversed ? 0.0f : free; break;
                case AlignItems::Center: offset = free / 2.0f; break;
                default: offset = reversed ? free : 0.0f; break;
                }
            }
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
