#include "engine/ui/ui_layout.hpp"

#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/hierarchy/components.hpp"
#include "engine/transform/visibility.hpp"
#include "engine/ui/node.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>

namespace engine::ui {
namespace {

// Nodes whose parent is not a node are roots.
Entity node_parent(World& world, Entity e) {
    const Parent* p = world.get<Parent>(e);
    return p && world.has<Node>(p->entity) ? p->entity : Entity::null();
}

template <class T>
int value_or_zero(World& world, Entity e) {
    const T* v = world.get<T>(e);
    return v ? v->value : 0;
}

// A node's children sorted for drawing: by ZIndex, keeping tree order among
// equals. The layout tree holds exactly the children that are nodes, in
// order. Each child's z is looked up once, and children that all share one
// (the usual case) need no sorting.
void stacked_children(World& world, const UiLayoutState& st, layout::NodeId id,
                      std::vector<std::pair<int, layout::NodeId>>& out) {
    out.clear();
    bool mixed = false;
    for (layout::NodeId k : st.tree.children(id)) {
        out.emplace_back(value_or_zero<ZIndex>(world, st.entity_of[k.index]), k);
        mixed = mixed || out.back().first != out.front().first;
    }
    if (mixed) std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::vector<Entity> node_roots(World& world, UiLayoutState& st) {
    std::vector<Entity> roots;
    for (Entity e : Query<Entity, With<Node>>(world, st.roots_query, 0, world.change_tick()))
        if (node_parent(world, e).is_null()) roots.push_back(e);
    return roots;
}

// Affine map of the form p -> scale * p + offset, physical pixels.
struct Placement {
    Vec2 scale{1, 1};
    Vec2 offset;
};

// A node's own part of its placement, physical pixels: its centre as laid
// out and its UiTransform's translation and scale.
struct LocalPlacement {
    Vec2 centre, translation, scale{1, 1};
};
LocalPlacement local_placement(World& world, Entity e, const layout::NodeLayout& l) {
    const float scale_factor = l.inverse_scale_factor > 0 ? 1.0f / l.inverse_scale_factor : 1.0f;
    UiTransform local;
    if (const UiTransform* t = world.get<UiTransform>(e)) local = *t;
    return {{l.absolute_position.x + l.size.width / 2, l.absolute_position.y + l.size.height / 2},
            {local.translation.x * scale_factor, local.translation.y * scale_factor},
            local.scale};
}

// p -> parent(c + t + s (p - c)), with c the node's centre as laid out.
Placement compose(const Placement& parent, const LocalPlacement& m) {
    return {{parent.scale.x * m.scale.x, parent.scale.y * m.scale.y},
            {parent.scale.x * (m.centre.x + m.translation.x - m.scale.x * m.centre.x) + parent.offset.x,
             parent.scale.y * (m.centre.y + m.translation.y - m.scale.y * m.centre.y) + parent.offset.y}};
}

// Mirrors what one node entity says about its own box: style, measured
// content (re-measured only on a new revision) and scroll position.
void sync_node(UiLayoutState& st, Entity e, layout::NodeId id, bool fresh, const ContentSize* content,
               const ScrollPosition* scroll) {
    auto& tree = st.tree;
    auto rev = st.content_revision.find(e);
    if (content) {
        if (fresh || rev == st.content_revision.end() || rev->second != content->revision) {
            tree.set_measure(id, content->measure);
            st.content_revision[e] = content->revision;
        }
    } else if (rev != st.content_revision.end()) {
        tree.set_measure(id, {});
        st.content_revision.erase(rev);
    }
    tree.set_scroll_position(id, scroll ? layout::Point{scroll->offset.x, scroll->offset.y} : layout::Point{});
}

// The nodes' own boxes only, for when the node set and the hierarchy are
// as the tree has them. False, with nothing done, if one of them is not a
// node the tree knows after all.
bool sync_restyled(World& world, UiLayoutState& st, const std::vector<Entity>& restyled) {
    for (Entity e : restyled)
        if (!st.nodes.contains(e) || !world.has<Node>(e)) return false;
    for (Entity e : restyled) {
        const layout::NodeId id = st.nodes.at(e);
        st.tree.set_style(id, *world.get<Node>(e));  // marks only a real difference
        sync_node(st, e, id, false, world.get<ContentSize>(e), world.get<ScrollPosition>(e));
    }
    return true;
}

void sync_tree(World& world, UiLayoutState& st) {
    auto& tree = st.tree;
    // Forget nodes whose entity died or stopped being a node.
    for (auto it = st.nodes.begin(); it != st.nodes.end();) {
        if (world.has<Node>(it->first)) {
            ++it;
            continue;
        }
        tree.remove_node(it->second);
        st.content_revision.erase(it->first);
        it = st.nodes.erase(it);
    }

    // One pass over the node entities with everything sync reads, so no
    // entity is looked up again below.
    struct Found {
        Entity e;
        const Node* node;
        const ContentSize* content;
        const ScrollPosition* scroll;
        const Children* children;
        const Parent* parent;
    };
    std::vector<Found> found;
    for (auto [e, node, content, scroll, children, parent] :
         Query<Entity, const Node&, const ContentSize*, const ScrollPosition*, const Children*, const Parent*>(
             world, st.nodes_query, 0, world.change_tick()))
        found.push_back({e, &node, content, scroll, children, parent});
    // A tree built from scratch gets its map at once, not by rehashing.
    if (found.size() > st.nodes.size()) st.nodes.reserve(found.size());
    std::vector<layout::NodeId> ids;
    ids.reserve(found.size());
    for (const Found& f : found) {
        auto [it, fresh] = st.nodes.try_emplace(f.e);
        if (fresh) {
            it->second = tree.create_node(*f.node);
            if (st.entity_of.size() <= it->second.index) st.entity_of.resize(it->second.index + 1);
            st.entity_of[it->second.index] = f.e;
        } else {
            tree.set_style(it->second, *f.node);  // marks only a real difference
        }
        const layout::NodeId id = it->second;
        ids.push_back(id);
        sync_node(st, f.e, id, fresh, f.content, f.scroll);
    }

    // Links the hierarchy no longer has go first, among them a node's link
    // to a parent that stopped being a node: the tree then holds only links
    // the hierarchy has, and adopting below cannot meet a stale one (a child
    // that became its old parent's parent would look like a cycle). Every
    // node entity is in `st.nodes` by now.
    for (std::size_t i = 0; i < found.size(); ++i) {
        const auto p = tree.parent(ids[i]);
        if (!p) continue;
        const auto want = found[i].parent ? st.nodes.find(found[i].parent->entity) : st.nodes.end();
        if (want == st.nodes.end() || want->second != *p) tree.remove_child(*p, ids[i]);
    }
    std::vector<layout::NodeId> kids;
    for (std::size_t i = 0; i < found.size(); ++i) {
        kids.clear();
        if (found[i].children)
            for (Entity c : *found[i].children)
                if (auto it = st.nodes.find(c); it != st.nodes.end()) kids.push_back(it->second);
        auto current = tree.children(ids[i]);
        if (!std::equal(current.begin(), current.end(), kids.begin(), kids.end())) tree.set_children(ids[i], kids);
    }
}

// Whether a node shows, given whether its parent node does: `Visibility`
// hides a node and what it holds while keeping its place in the layout;
// `Visible` shows it under a hidden parent; a node without one follows its
// parent.
bool shown(World& world, Entity e, bool parent_shown) {
    const Visibility* v = world.get<Visibility>(e);
    if (!v || *v == Visibility::Inherited) return parent_shown;
    return *v == Visibility::Visible;
}

// Whether the ancestors of `e` let it show.
bool shown_by_ancestors(World& world, Entity e) {
    std::vector<Entity> chain;
    for (Entity p = node_parent(world, e); !p.is_null(); p = node_parent(world, p)) chain.push_back(p);
    bool on = true;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) on = shown(world, *it, on);
    return on;
}

struct PlaceState {
    World& world;
    UiLayoutState& st;       // `st.lifted` marks the nodes with a GlobalZIndex
    std::uint32_t next = 0;  // the next stacking position
};

// Writes ComputedNode and UiGlobalTransform of node `id` and its subtree in
// drawing order, `ps.next` counting the stacking positions. Subtrees lifted
// by a GlobalZIndex are left to their own layer.
void place(PlaceState& ps, layout::NodeId id, const Placement& parent, bool layer_root, bool parent_shown,
           std::size_t depth) {
    if (!layer_root && ps.st.lifted[id.index]) return;  // placed with its own layer
    World& world = ps.world;
    UiLayoutState& st = ps.st;
    const Entity e = st.entity_of[id.index];
    const layout::NodeLayout& l = st.tree.layout(id);
    const bool on = shown(world, e, parent_shown);

    ComputedNode computed;
    computed.size = {l.size.width, l.size.height};
    computed.content_size = {l.content_size.width, l.content_size.height};
    computed.border = {l.border.left, l.border.right, l.border.top, l.border.bottom};
    computed.padding = {l.padding.left, l.padding.right, l.padding.top, l.padding.bottom};
    computed.scroll_position = {l.scroll_position.x, l.scroll_position.y};
    computed.inverse_scale_factor = l.inverse_scale_factor;
    computed.visible = l.visible && on;
    computed.stack_index = ps.next++;
    if (auto c = world.get_mut<ComputedNode>(e)) c->set_if_neq(computed);

    const LocalPlacement local = local_placement(world, e, l);
    const Placement mine = compose(parent, local);
    const Vec2 c = local.centre, t = local.translation;
    const UiGlobalTransform global{{parent.scale.x * (c.x + t.x) + parent.offset.x,
                                    parent.scale.y * (c.y + t.y) + parent.offset.y},
                                   mine.scale};
    if (auto g = world.get_mut<UiGlobalTransform>(e)) g->set_if_neq(global);

    // One list per depth, kept across frames. Deeper calls may grow the
    // outer vector, so the list is indexed afresh for each child.
    if (st.stacked.size() <= depth) st.stacked.resize(depth + 1);
    stacked_children(world, st, id, st.stacked[depth]);
    for (std::size_t i = 0; i < st.stacked[depth].size(); ++i)
        place(ps, st.stacked[depth][i].second, mine, false, on, depth + 1);
}

// The placement a lifted subtree inherits from its ancestors' UiTransforms.
Placement inherited_placement(World& world, UiLayoutState& st, Entity e) {
    std::vector<Entity> chain;
    for (Entity p = node_parent(world, e); !p.is_null(); p = node_parent(world, p)) chain.push_back(p);
    Placement acc;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        acc = compose(acc, local_placement(world, *it, st.tree.layout(st.nodes.at(*it))));
    return acc;
}

// A subtree drawn whole in the stack order: a root, or a node a GlobalZIndex
// lifts. `order` ranks the layers of one global z, roots before lifted ones:
// among roots their ZIndex and NodeSerial, among lifted ones the tree's order.
struct Layer {
    int global_z = 0;
    bool root = true;
    int z = 0;
    std::uint64_t order = 0;
    Entity e;
    bool operator<(const Layer& o) const {
        if (global_z != o.global_z) return global_z < o.global_z;
        if (root != o.root) return root;
        if (z != o.z) return z < o.z;
        return order < o.order;
    }
};

// Numbers the nodes of `id`'s subtree (by NodeId::index) in the tree's
// order, as `place` visits them when nothing is lifted.
void number_in_tree_order(World& world, UiLayoutState& st, layout::NodeId id, std::size_t depth, std::uint64_t& next,
                          std::vector<std::uint64_t>& out) {
    out[id.index] = next++;
    if (st.stacked.size() <= depth) st.stacked.resize(depth + 1);
    stacked_children(world, st, id, st.stacked[depth]);
    for (std::size_t i = 0; i < st.stacked[depth].size(); ++i)
        number_in_tree_order(world, st, st.stacked[depth][i].second, depth + 1, next, out);
}

// The layers in stack order (see `ui_stack_order`), marking the lifted nodes
// in `st.lifted`. Nothing here depends on the order in which queries meet
// the entities, which follows their component sets and table rows.
std::vector<Layer> stacked_layers(World& world, UiLayoutState& st, const std::vector<Entity>& roots) {
    std::vector<Layer> layers;
    layers.reserve(roots.size());
    for (Entity r : roots) {
        const NodeSerial* serial = world.get<NodeSerial>(r);
        layers.push_back({value_or_zero<GlobalZIndex>(world, r), true, value_or_zero<ZIndex>(world, r),
                          serial ? serial->value : 0, r});
    }
    std::stable_sort(layers.begin(), layers.end());
    const std::size_t root_count = layers.size();

    st.lifted.assign(st.entity_of.size(), 0);
    for (auto [e, z] : Query<Entity, const GlobalZIndex&, With<Node>>(world, st.lifted_query, 0, world.change_tick())) {
        st.lifted[st.nodes.at(e).index] = 1;
        if (!node_parent(world, e).is_null()) layers.push_back({z.value, false, 0, 0, e});
    }
    // Lifted nodes sharing a global z need the tree's order; numbering the
    // whole tree is left for when they do.
    std::vector<int> lifted_z;
    for (std::size_t i = root_count; i < layers.size(); ++i) lifted_z.push_back(layers[i].global_z);
    std::sort(lifted_z.begin(), lifted_z.end());
    if (std::adjacent_find(lifted_z.begin(), lifted_z.end()) != lifted_z.end()) {
        std::vector<std::uint64_t> number(st.entity_of.size(), 0);
        std::uint64_t next = 0;
        for (std::size_t i = 0; i < root_count; ++i)
            number_in_tree_order(world, st, st.nodes.at(layers[i].e), 0, next, number);
        for (std::size_t i = root_count; i < layers.size(); ++i)
            layers[i].order = number[st.nodes.at(layers[i].e).index];
    }
    std::stable_sort(layers.begin(), layers.end());
    return layers;
}

// What changed since the last complete run, as far as layout can tell.
struct Pending {
    bool any = false;    // something layout or placement reads
    bool whole = false;  // the node set or the hierarchy: mirror every node
    std::vector<Entity> restyled;  // otherwise these nodes' own boxes
};

// Everything layout and placement read of a node entity. A change to any of
// them on a node, or its removal from one, calls for a new run. `own`: part
// of the node's own box; `tree`: the node set and the hierarchy.
enum class Input { own, tree, placement };
template <class F>
void for_each_input(F&& f) {
    f.template operator()<Node>(Input::tree);  // its change ticks are looked at apart
    f.template operator()<ContentSize>(Input::own);
    f.template operator()<ScrollPosition>(Input::own);
    f.template operator()<Children>(Input::tree);
    f.template operator()<Parent>(Input::tree);
    f.template operator()<ZIndex>(Input::placement);
    f.template operator()<GlobalZIndex>(Input::placement);
    f.template operator()<UiTransform>(Input::placement);
    f.template operator()<Visibility>(Input::placement);
}

// What may differ from what the run that began at `st.synced` saw: change
// ticks newer than that, and removals from the log, which holds a frame's
// removals until the next frame ends. Node entities that appeared show as
// added `Node`s; ones that went also show as a count that differs from the
// tree's, should their removals have left the log.
Pending pending_changes(World& world, UiLayoutState& st, const UiViewport& viewport, float zoom) {
    Pending p;
    if (!st.synced_once) {
        p.any = p.whole = true;
        return p;
    }
    p.any = !(viewport == st.viewport) || !(zoom == st.zoom);
    const Tick since = st.synced;
    Query<Entity, With<Node>>::refresh(world, st.roots_query);
    std::size_t count = 0;
    for (std::uint32_t index : st.roots_query.tables) {
        Table& t = world.table(index);
        count += t.size();
        const std::vector<Entity>& rows = t.entities();
        for_each_input([&]<class T>(Input kind) {
            const Column* c = t.column(detail::type_seq<T>());
            if (!c || p.whole) return;
            if constexpr (std::is_same_v<T, Node>) {
                for (std::size_t r = 0; r < rows.size(); ++r) {
                    if (c->added[r] > since) p.whole = true;
                    else if (c->changed[r] > since) p.restyled.push_back(rows[r]);
                }
            } else if (kind == Input::own) {
                for (std::size_t r = 0; r < rows.size(); ++r)
                    if (c->changed[r] > since) p.restyled.push_back(rows[r]);
            } else if (std::any_of(c->changed.begin(), c->changed.end(), [&](Tick k) { return k > since; })) {
                p.any = true;
                p.whole = p.whole || kind == Input::tree;
            }
        });
    }
    if (count != st.nodes.size()) p.whole = true;
    for_each_input([&]<class T>(Input kind) {
        for (const auto& [e, tick] : world.removed_log(detail::type_seq<T>()))
            if (tick > since && st.nodes.contains(e)) {
                p.any = true;
                if (kind == Input::tree) p.whole = true;
                else if (kind == Input::own) p.restyled.push_back(e);
            }
    });
    p.any = p.any || p.whole || !p.restyled.empty();
    return p;
}

}  // namespace

std::vector<Entity> ui_stack_order(World& world) {
    struct Item {
        std::uint32_t index;
        Entity e;
    };
    std::vector<Item> items;
    QueryState qs;
    for (auto [e, c] : Query<Entity, const ComputedNode&, With<Node>>(world, qs, 0, world.change_tick()))
        items.push_back({c.stack_index, e});
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.index < b.index; });
    std::vector<Entity> out;
    out.reserve(items.size());
    for (const Item& i : items) out.push_back(i.e);
    return out;
}

void ui_layout_system(World& world) {
    UiLayoutState& st = world.init_resource<UiLayoutState>();
    const UiViewport viewport = world.init_resource<UiViewport>();
    const float zoom = world.init_resource<UiScale>().value;
    const float scale = viewport.scale_factor * (zoom > 0 && std::isfinite(zoom) ? zoom : 1.0f);
    if (!(scale > 0) || !std::isfinite(scale)) {  // a minimised or not yet described window
        st.synced_once = false;  // the removal log may not reach back to the last run by the next one
        return;
    }

    // Taken before reading anything: whatever is written from here on,
    // by this run's readers or later, carries a newer tick.
    const Tick now = world.increment_change_tick();
    const Pending pending = pending_changes(world, st, viewport, zoom);
    st.synced = now;
    if (!pending.any) return;
    // Counted as synced only once the run is through: a run cut short by an
    // error must not let the next frames skip as if it had finished.
    st.synced_once = false;
    st.viewport = viewport;
    st.zoom = zoom;

    if (pending.whole || !sync_restyled(world, st, pending.restyled)) sync_tree(world, st);

    std::vector<Entity> roots = node_roots(world, st);
    const layout::Size space{viewport.size.x * viewport.scale_factor / scale,
                             viewport.size.y * viewport.scale_factor / scale};
    for (Entity r : roots) st.tree.compute_layout(st.nodes.at(r), space, scale);
    st.tree.take_changed();  // results are compared node by node below

    const std::vector<Layer> layers = stacked_layers(world, st, roots);
    PlaceState ps{world, st};
    for (const Layer& layer : layers) {
        const Entity e = layer.e;
        place(ps, st.nodes.at(e), layer.root ? Placement{} : inherited_placement(world, st, e), true,
              layer.root || shown_by_ancestors(world, e), 0);
    }
    st.roots = std::move(roots);
    st.synced_once = true;
}

void UiLayoutPlugin::build(App& app) const {
    app.register_required<Node, ComputedNode>();
    app.register_required<Node, UiGlobalTransform>();
    app.register_required<Node, UiTransform>();
    app.register_required<Node, Pickable>();
    app.register_required<Node, NodeSerial>(
        [last = std::make_shared<std::uint64_t>(0)] { return NodeSerial{++*last}; });
    app.init_resource<UiViewport>();
    app.init_resource<UiScale>();
    app.init_resource<UiLayoutState>();
    // A ContentSize put in place of another is new content whatever revision
    // it carries: the next run measures it afresh.
    app.add_observer([](Trigger<OnInsert<ContentSize>> t, World& world) {
        if (auto st = world.resource_mut<UiLayoutState>()) st->bypass_change_detection().content_revision.erase(t.target());
    });
    app.configure_sets(PostUpdate, set<UiContentSet>().before<UiLayoutSet>());
    app.add_systems(PostUpdate, ui_layout_system).in_set<UiLayoutSet>();
}

}  // namespace engine::ui
