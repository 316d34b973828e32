/*
 * Stores the layout tree, tracks which parts of it are out of date, and turns solved logical boxes
 * into rounded pixel results. Edits go through `invalidate`, which drops cached sizes up to the
 * root, or `request_pass`, which only raises marks. `compute_layout` returns early if the root is
 * unmarked and its inputs match the last run; otherwise it calls `solve_root` and then
 * `round_subtree`. The rounding pass relies on `needs_pass` being raised on all ancestors of a
 * changed node, since it skips unmarked subtrees. `record` queues changed results until
 * `take_changed` empties the list.
 */
#include "engine/ui/layout/layout_tree.hpp"

#include "engine/ui/layout/flex.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace engine::ui::layout {

using detail::F2;
using detail::NodeData;

namespace {

// Needs no lookup, so it can also name handles that `contains` rejects.
std::string describe(NodeId id) {
    return "layout node " + std::to_string(id.index) + "/" + std::to_string(id.generation);
}

bool clips(const Style& s, int ax) {
    return (ax == 0 ? s.overflow.x : s.overflow.y) != OverflowAxis::Visible;
}

// The applied scroll offset: only scrolling axes move, never before the
// start nor past the end of the content (NaN counts as the start).
float clamp_scroll(float requested, float content, float size) {
    // Content smaller than the box gives 0 instead of a negative limit. With content 150 and size
    // 100, a request of 80 is cut to 50.
    const float max = std::max(0.0f, content - size);
    if (!(requested > 0.0f)) return 0.0f;
    return std::min(requested, max);
}

}  // namespace

// A reused slot is reset to defaults except for its generation, which `remove_node` has already
// raised. If 3/0 was removed, the next node in that slot is 3/1, and the old handle no longer
// matches.
NodeId LayoutTree::create_node(const Style& style) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
        NodeData& n = nodes_[index];
        const std::uint32_t generation = n.generation;
        n = NodeData{};
        n.generation = generation;
    } else {
        index = static_cast<std::uint32_t>(nodes_.size());
        nodes_.emplace_back();
    }
    NodeData& n = nodes_[index];
    n.alive = true;
    n.style = style;
    return NodeId{index, n.generation};
}

bool LayoutTree::contains(NodeId id) const {
    return id.index < nodes_.size() && nodes_[id.index].alive && nodes_[id.index].generation == id.generation;
}

NodeData& LayoutTree::node(NodeId id) {
    if (!contains(id)) throw std::invalid_argument(describe(id) + " does not exist");
    return nodes_[id.index];
}

const NodeData& LayoutTree::node(NodeId id) const {
    if (!contains(id)) throw std::invalid_argument(describe(id) + " does not exist");
    return nodes_[id.index];
}

// Detaching comes first: it rejects a bad handle before anything changes and marks the former
// parent for a new layout. The children keep their own subtrees and cached sizes.
void LayoutTree::remove_node(NodeId id) {
    detach(id);
    NodeData& n = node(id);
    for (NodeId c : n.children) {
        NodeData& child = nodes_[c.index];
        child.parent.reset();
        child.needs_pass = true;
    }
    n.children.clear();
    n.measure = nullptr;
    n.alive = false;
    ++n.generation;
    free_.push_back(id.index);
    std::erase_if(roots_, [&](const RootInputs& r) { return r.root == id; });
}

const Style& LayoutTree::style(NodeId id) const { return node(id).style; }

void LayoutTree::set_style(NodeId id, const Style& style) {
    NodeData& n = node(id);
    if (n.style == style) return;
    n.style = style;
    invalidate(id);
}

// Invalidates on every call, because two std::function values cannot be compared to detect an
// unchanged callback.
void LayoutTree::set_measure(NodeId id, MeasureFunc measure) {
    node(id).measure = std::move(measure);
    invalidate(id);
}

void LayoutTree::mark_dirty(NodeId id) {
    // Called only for its exception on a bad handle; `invalidate` indexes the store without
    // checking.
    node(id);
    invalidate(id);
}

// Ancestors are included because their sizes may have been computed from this node. Descendants
// keep their caches.
void LayoutTree::invalidate(NodeId id) {
    for (std::optional<NodeId> at = id; at; at = nodes_[at->index].parent) {
        NodeData& n = nodes_[at->index];
        n.size_cache = {};
        if (n.measure_cache) *n.measure_cache = {};
        n.percent_outside = n.percent_inside = -1;
        n.item_box.reset();
        n.laid_out_with.reset();
        n.needs_pass = true;
    }
}

// Leaves cached sizes alone, unlike `invalidate`. The marks on ancestors stop `compute_layout`
// from returning early and lead the rounding pass down to the node.
void LayoutTree::request_pass(NodeId id) {
    for (std::optional<NodeId> at = id; at; at = nodes_[at->index].parent) nodes_[at->index].needs_pass = true;
}

void LayoutTree::detach(NodeId child) {
    NodeData& c = node(child);
    if (!c.parent) return;
    // Copied before the link is reset, as the old parent is still needed for the invalidation
    // below. The child itself is only marked, so its cached sizes survive a move.
    const NodeId p = *c.parent;
    std::erase(nodes_[p.index].children, child);
    c.parent.reset();
    c.needs_pass = true;
    invalidate(p);
}

// All checks run before the first change, so a throw leaves the tree untouched.
void LayoutTree::set_children(NodeId parent, std::span<const NodeId> children) {
    node(parent);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const NodeId c = children[i];
        check_can_adopt(parent, c);
        // Searches only the entries before i. For {a, b, a}, the search at i = 2 finds a at 0 and
        // throws; at i = 0 the range is empty and nothing matches.
        if (std::find(children.begin(), children.begin() + static_cast<std::ptrdiff_t>(i), c) !=
            children.begin() + static_cast<std::ptrdiff_t>(i)) {
            throw std::invalid_argument(describe(c) + " is listed twice as a child");
        }
    }
    // A copy, because `detach` erases from the parent's own list during the loop.
    const std::vector<NodeId> old = nodes_[parent.index].children;
    for (NodeId c : old) detach(c);
    for (NodeId c : children) append(parent, c);
    invalidate(parent);
}

void LayoutTree::add_child(NodeId parent, NodeId child) {
    check_can_adopt(parent, child);
    append(parent, child);
    invalidate(parent);
}

// The walk starts at `parent` itself, so adopting a node into itself is rejected along with longer
// cycles.
void LayoutTree::check_can_adopt(NodeId parent, NodeId child) const {
    node(parent);
    node(child);
    for (std::optional<NodeId> at = parent; at; at = nodes_[at->index].parent) {
        if (*at == child) throw std::invalid_argument(describe(child) + " cannot become a descendant of itself");
    }
}

void LayoutTree::append(NodeId parent, NodeId child) {
    detach(child);
    nodes_[child.index].parent = parent;
    nodes_[child.index].needs_pass = true;
    nodes_[parent.index].children.push_back(child);
    // A child is no longer a layout root. If it is detached later, its next layout finds no
    // earlier inputs and rounds the whole subtree.
    std::erase_if(roots_, [&](const RootInputs& r) { return r.root == child; });
}

void LayoutTree::remove_child(NodeId parent, NodeId child) {
    // A child without a parent holds an empty optional, which equals no id, so it is rejected too.
    if (node(child).parent != parent) {
        throw std::invalid_argument(describe(child) + " is not a child of " + describe(parent));
    }
    detach(child);
}

std::optional<NodeId> LayoutTree::parent(NodeId id) const { return node(id).parent; }

std::span<const NodeId> LayoutTree::children(NodeId id) const { return node(id).children; }

void LayoutTree::set_scroll_position(NodeId id, Point offset) {
    NodeData& n = node(id);
    if (n.requested_scroll == offset) return;
    n.requested_scroll = offset;
    request_pass(id);
}

bool LayoutTree::compute_layout(NodeId root, Size available, float scale_factor) {
    NodeData& r = node(root);
    if (r.parent) throw std::invalid_argument(describe(root) + " has a parent and is no layout root");
    // The negated comparison also catches NaN.
    if (!(scale_factor > 0.0f) || !std::isfinite(scale_factor)) {
        throw std::invalid_argument("layout scale factor must be positive and finite, got " +
                                    std::to_string(scale_factor));
    }
    auto previous = std::find_if(roots_.begin(), roots_.end(), [&](const RootInputs& i) { return i.root == root; });
    // Must be worked out before the stored scale is overwritten below. It is false on a root's
    // first layout as well, which forces a full rounding pass.
    const bool same_scale = previous != roots_.end() && previous->scale_factor == scale_factor;
    if (previous != roots_.end() && !r.needs_pass && same_scale && previous->available == available) {
        return false;
    }
    if (previous == roots_.end()) {
        roots_.push_back({root, available, scale_factor});
    } else {
        previous->available = available;
        previous->scale_factor = scale_factor;
    }
    ++stats_.roots_computed;
    detail::solve_root(nodes_, stats_, root, available);
    round_subtree(root, F2{}, Point{}, Point{}, scale_factor, !same_scale, false);
    return true;
}

// Rounds a node's edges from their exact window positions, so that touching
// neighbours keep touching, and records the node when its results changed.
// Subtrees whose layout and position did not change are skipped.
void LayoutTree::round_subtree(NodeId id, const F2& origin, const Point& parent_scroll, const Point& parent_rounded,
                               float scale, bool force, bool hidden_above) {
    NodeData& n = nodes_[id.index];
    // Built from the parent's exact position, not its rounded one, so rounding errors do not add
    // up with depth.
    const F2 absolute{origin[0] + n.location[0] - parent_scroll.x, origin[1] + n.location[1] - parent_scroll.y};
    const bool hidden = hidden_above || n.hidden;
    // A subtree moved under a hidden node (or out from under one) keeps its
    // own marks and positions, so its inherited visibility is checked too;
    // and the parent's edge can round to another pixel while this node's
    // exact position stays, which moves it relative to the parent. A subtree
    // last laid out in another tree may also carry another scale.
    const bool same_offset = hidden || (n.result.position.x == n.result.absolute_position.x - parent_rounded.x &&
                                        n.result.position.y == n.result.absolute_position.y - parent_rounded.y);
    if (!force && !n.needs_pass && absolute == n.absolute && n.reported && n.result.visible == !hidden &&
        same_offset && n.result.inverse_scale_factor == 1.0f / scale) {
        return;
    }
    n.absolute = absolute;
    n.needs_pass = false;

    NodeLayout r;
    r.inverse_scale_factor = 1.0f / scale;
    if (hidden) {
        r.visible = false;
    } else {
        const auto px = [scale](float logical) { return std::round(logical * scale); };
        const float left = px(absolute[0]);
        const float top = px(absolute[1]);
        // The size is the difference of two rounded edges. At scale 1, boxes spanning 0 to 33.4
        // and 33.4 to 66.8 get edges 0, 33 and 67, so their widths are 33 and 34 with no gap.
        const float right = px(absolute[0] + n.size[0]);
        const float bottom = px(absolute[1] + n.size[1]);
        r.absolute_position = {left, top};
        r.position = {left - parent_rounded.x, top - parent_rounded.y};
        r.size = {right - left, bottom - top};
        // Inner edges are rounded the same way, from their window positions.
        const float border_left = px(absolute[0] + n.border[0]);
        const float border_right = px(absolute[0] + n.size[0] - n.border[1]);
        const float border_top = px(absolute[1] + n.border[2]);
        const float border_bottom = px(absolute[1] + n.size[1] - n.border[3]);
        r.border = {border_left - left, right - border_right, border_top - top, bottom - border_bottom};
        // Padding is measured from the rounded border edges, so border, padding and the space
        // inside add up exactly to the rounded size.
        r.padding = {px(absolute[0] + n.border[0] + n.padding[0]) - border_left,
                     border_right - px(absolute[0] + n.size[0] - n.border[1] - n.padding[1]),
                     px(absolute[1] + n.border[2] + n.padding[2]) - border_top,
                     border_bottom - px(absolute[1] + n.size[1] - n.border[3] - n.padding[3])};
        r.content_size = {px(n.content[0]), px(n.content[1])};
        // Clamped in logical pixels on each pass, while the request is kept: a request cut to 50
        // can reach 80 once the content has grown enough.
        r.scroll_position = {
            clips(n.style, 0) ? clamp_scroll(n.requested_scroll.x, n.content[0], n.size[0]) : 0.0f,
            clips(n.style, 1) ? clamp_scroll(n.requested_scroll.y, n.content[1], n.size[1]) : 0.0f};
    }
    // Must come before the reads below, since children are placed against this node's new rounded
    // position and applied scroll.
    record(id, r);

    const Point rounded = nodes_[id.index].result.absolute_position;
    const Point scroll = nodes_[id.index].result.scroll_position;
    for (std::size_t i = 0; i < nodes_[id.index].children.size(); ++i) {
        round_subtree(nodes_[id.index].children[i], absolute, scroll, rounded, scale, force, hidden);
    }
}

void LayoutTree::record(NodeId id, const NodeLayout& result) {
    NodeData& n = nodes_[id.index];
    // The first result is listed even if it equals the default one, because `reported` is still
    // false.
    if (n.reported && n.result == result) return;
    n.reported = true;
    n.result = result;
    if (!n.listed_changed) {
        n.listed_changed = true;
        changed_.push_back(id);
    }
}

// Holds default values until a layout pass has reached the node.
const NodeLayout& LayoutTree::layout(NodeId id) const { return node(id).result; }

std::vector<NodeId> LayoutTree::take_changed() {
    std::vector<NodeId> out;
    out.reserve(changed_.size());
    for (NodeId id : changed_) {
        // A node removed after being listed is dropped here. A new node in its slot starts with a
        // cleared flag and gets its own entry.
        if (!contains(id)) continue;
        nodes_[id.index].listed_changed = false;
        out.push_back(id);
    }
    changed_.clear();
    return out;
}

}  // namespace engine::ui::layout
