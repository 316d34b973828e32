#pragma once
// A tree of styled nodes and the flexbox layout computed over it.
//
// The tree is a plain value with no knowledge of entities: an adapter creates
// one node per interface entity, mirrors styles, children, scroll positions
// and measure callbacks into it, calls `compute_layout` for each root, and
// copies back the results of the nodes listed by `take_changed`.
//
// Layout runs in logical pixels. Results are physical pixels (logical times
// the scale factor) rounded by their edges: a node's left and right edges are
// each rounded from their exact window position, so neighbours that touch
// before rounding still touch after it, whatever the scale factor.
//
// Work is incremental. Every edit marks its node and the node's ancestors;
// `compute_layout` on a root with no marks and unchanged inputs does nothing,
// and a marked tree re-measures only the marked path, reusing the cached
// sizes of unchanged subtrees (measured leaves included).
//
// Misuse (a removed node's handle, a cycle, a child listed twice, layout of
// a node that has a parent, a scale factor that is not positive) throws
// std::invalid_argument and leaves the tree as it was.
#include "engine/ui/layout/style.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace engine::ui::layout {

struct Size {
    float width = 0.0f;
    float height = 0.0f;
    friend constexpr bool operator==(const Size&, const Size&) = default;
};

struct Point {
    float x = 0.0f;
    float y = 0.0f;
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

// Space offered to a box along one axis: a number of logical pixels, or a
// request for the box's narrowest (min-content) or widest (max-content) size.
struct AvailableSpace {
    enum class Kind : std::uint8_t { Definite, MinContent, MaxContent };
    Kind kind = Kind::MaxContent;
    float value = 0.0f;

    static constexpr AvailableSpace definite(float v) { return {Kind::Definite, v}; }
    static constexpr AvailableSpace min_content() { return {Kind::MinContent, 0.0f}; }
    static constexpr AvailableSpace max_content() { return {Kind::MaxContent, 0.0f}; }
    constexpr bool is_definite() const { return kind == Kind::Definite; }
    friend constexpr bool operator==(const AvailableSpace&, const AvailableSpace&) = default;
};

// Measurement of a leaf that sizes itself (text, images). All values are the
// content box in logical pixels: `known` holds the sizes already decided by
// the layout, `available` the room offered for the others. The callback must
// be pure for a given input: its results are cached until `mark_dirty`.
struct MeasureInput {
    std::optional<float> known_width, known_height;
    AvailableSpace available_width, available_height;
    friend bool operator==(const MeasureInput&, const MeasureInput&) = default;
};
using MeasureFunc = std::function<Size(const MeasureInput&)>;

// Per-side values of a result, physical pixels.
struct Edges {
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    friend constexpr bool operator==(const Edges&, const Edges&) = default;
};

// The result of layout for one node, physical pixels unless noted.
struct NodeLayout {
    // Top-left corner relative to the parent's border box as drawn, i.e.
    // after the parent's scroll position has moved its content.
    Point position;
    // Top-left corner relative to the origin of the space the root was laid
    // out in (the window), all ancestors' scroll positions applied.
    Point absolute_position;
    Size size;          // border box
    Size content_size;  // extent of the content, for scrolling
    Edges border;
    Edges padding;
    // The scroll position actually applied, logical pixels: the requested
    // one clamped to [0, content size − size] on scrolling axes, 0 elsewhere.
    Point scroll_position;
    float inverse_scale_factor = 1.0f;
    // False for nodes under `Display::None` (and the node itself): they take
    // no space and have zero results.
    bool visible = true;

    friend bool operator==(const NodeLayout&, const NodeLayout&) = default;
};

// A handle to a node. Handles of removed nodes are detected and rejected.
struct NodeId {
    std::uint32_t index = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t generation = 0;
    friend constexpr bool operator==(const NodeId&, const NodeId&) = default;
};

// Counters for tests and benchmarks: how much work layout actually did.
struct LayoutStats {
    std::uint64_t roots_computed = 0;  // compute_layout calls that ran
    std::uint64_t nodes_computed = 0;  // node sizings not served from cache
    std::uint64_t measure_calls = 0;   // MeasureFunc invocations
};

namespace detail {

using Opt2 = std::array<std::optional<float>, 2>;
using Avail2 = std::array<AvailableSpace, 2>;
using F2 = std::array<float, 2>;

// The inputs that decide a node's size: sizes imposed by the parent, the
// parent's size for percentages, and the space available.
struct SizingKey {
    Opt2 known;
    Opt2 parent;
    Avail2 available;
    // An axis whose style size, min and max are ignored, to measure the
    // content alone.
    std::int8_t content_axis = -1;
    // Whether each known size counts as definite for the percentages of the
    // node's children (an auto height stays indefinite once computed).
    std::array<bool, 2> definite{true, true};
    friend bool operator==(const SizingKey&, const SizingKey&) = default;
};

struct BoxEdges {
    F2 start{}, end{};
    float sum(int ax) const { return start[ax] + end[ax]; }
};

// A node's own box as far as its style and the parent's demands decide it.
struct OwnBox {
    Opt2 size;
    std::array<bool, 2> definite{};  // per axis: a size children may take percentages of
    F2 min{}, max{};
    BoxEdges padding, border;
    F2 pb{};  // padding + border per axis
};

struct NodeData {
    Style style;
    MeasureFunc measure;
    std::optional<NodeId> parent;
    std::vector<NodeId> children;
    std::uint32_t generation = 0;
    bool alive = false;

    // Cached sizings; cleared whenever the node or a descendant changes.
    static constexpr std::size_t cache_slots = 8;
    std::array<std::optional<std::pair<SizingKey, F2>>, cache_slots> size_cache;
    std::uint8_t next_slot = 0;
    std::optional<SizingKey> laid_out_with;  // the last full layout's inputs
    // Whether the node's own style (outside) or its gaps and descendants
    // (inside) use percentages; -1 until worked out after a change.
    std::int8_t percent_outside = -1;
    std::int8_t percent_inside = -1;
    // The node's box as a flex item, when no percentage makes it depend on
    // the container.
    std::optional<OwnBox> item_box;
    // Measurements of a measured leaf, by their input; made on its first
    // measurement, so plain boxes do not carry the room.
    using MeasureCache = std::array<std::optional<std::pair<MeasureInput, Size>>, 4>;
    std::unique_ptr<MeasureCache> measure_cache;
    std::uint8_t next_measure_slot = 0;

    // Unrounded layout in logical pixels, relative to the parent.
    F2 location{};
    F2 size{};
    F2 content{};
    std::array<float, 4> border{};   // left, right, top, bottom
    std::array<float, 4> padding{};  // left, right, top, bottom
    bool hidden = false;

    // Rounding pass state.
    Point requested_scroll;
    F2 absolute{};  // logical, scroll applied
    bool needs_pass = true;
    bool listed_changed = false;
    bool reported = false;  // results recorded at least once
    NodeLayout result;
};

// Node storage in fixed blocks: adding a node never moves the others, so a
// tree built from scratch writes each node once instead of copying the
// whole array at every doubling, and blocks come from the ordinary heap.
class NodeStore {
public:
    static constexpr std::size_t block_size = 64;

    NodeData& operator[](std::size_t i) { return blocks_[i / block_size][i % block_size]; }
    const NodeData& operator[](std::size_t i) const { return blocks_[i / block_size][i % block_size]; }
    std::size_t size() const { return size_; }
    // A default node at the end.
    NodeData& emplace_back() {
        if (size_ == blocks_.size() * block_size) blocks_.push_back(std::make_unique<NodeData[]>(block_size));
        return (*this)[size_++];
    }

private:
    std::vector<std::unique_ptr<NodeData[]>> blocks_;
    std::size_t size_ = 0;
};

}  // namespace detail

class LayoutTree {
public:
    NodeId create_node(const Style& style = {});
    // Detaches the node from its parent; its children become roots.
    void remove_node(NodeId id);
    bool contains(NodeId id) const;

    const Style& style(NodeId id) const;
    // Marks the node only when the style actually differs.
    void set_style(NodeId id, const Style& style);

    // Makes the node a measured leaf (or, with an empty function, a plain one).
    // The function sizes the node while it has no displayed in-flow
    // children; absolutely placed children are laid out over it as usual.
    void set_measure(NodeId id, MeasureFunc measure);
    // The measured content changed (new text, new image size): forget the
    // cached measurements of the node and recompute its root.
    void mark_dirty(NodeId id);

    // Children in order. A child that has another parent is moved; making a
    // node a descendant of itself is rejected.
    void set_children(NodeId parent, std::span<const NodeId> children);
    void add_child(NodeId parent, NodeId child);
    void remove_child(NodeId parent, NodeId child);
    std::optional<NodeId> parent(NodeId id) const;
    std::span<const NodeId> children(NodeId id) const;

    // Requested scroll offset of the node's content, logical pixels. It is
    // clamped by layout; see `NodeLayout::scroll_position`.
    void set_scroll_position(NodeId id, Point offset);

    // Lays out the tree under a parentless root inside `available` logical
    // pixels (the window) at the given scale factor. The root is placed like
    // an absolutely positioned box in that space: its insets, margins and
    // percentages refer to it; an infinite dimension lets the root take its
    // natural size. `scale_factor` is the window's scale factor times any
    // interface zoom. Returns false when nothing in the tree changed since
    // its last layout with the same inputs, in which case nothing ran.
    bool compute_layout(NodeId root, Size available, float scale_factor);

    const NodeLayout& layout(NodeId id) const;
    // Nodes whose results changed since the last call, each once.
    std::vector<NodeId> take_changed();

    const LayoutStats& stats() const { return stats_; }

private:
    struct RootInputs {
        NodeId root;
        Size available;
        float scale_factor;
    };

    detail::NodeData& node(NodeId id);
    const detail::NodeData& node(NodeId id) const;
    void detach(NodeId child);
    void check_can_adopt(NodeId parent, NodeId child) const;
    void append(NodeId parent, NodeId child);  // unchecked; the caller invalidates
    void invalidate(NodeId id);   // caches of the node and its ancestors
    void request_pass(NodeId id);  // positions only: node and ancestors
    void round_subtree(NodeId id, const detail::F2& parent_absolute, const Point& parent_scroll,
                       const Point& parent_rounded, float scale, bool force, bool hidden_above);
    void record(NodeId id, const NodeLayout& result);

    detail::NodeStore nodes_;
    std::vector<std::uint32_t> free_;
    std::vector<RootInputs> roots_;
    std::vector<NodeId> changed_;
    LayoutStats stats_;
};

}  // namespace engine::ui::layout
