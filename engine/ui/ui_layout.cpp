#include "engine/ui/ui_layout.hpp"

#include "engine/ecs/query.hpp"
#include "engine/hierarchy/components.hpp"
#include "engine/ui/node.hpp"

#include <algorithm>
#include <cmath>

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

// Children that are nodes, sorted for drawing: by ZIndex, keeping tree order
// among equals.
std::vector<Entity> stacked_children(World& world, Entity e) {
    std::vector<Entity> out;
    if (const Children* ch = world.get<Children>(e))
        for (Entity c : *ch)
            if (world.has<Node>(c)) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [&](Entity a, Entity b) {
        return value_or_zero<ZIndex>(world, a) < value_or_zero<ZIndex>(world, b);
    });
    return out;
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

    std::vector<Entity> all;
    for (auto [e, node] : Query<Entity, const Node&>(world, st.nodes_query, 0, world.change_tick())) {
        all.push_back(e);
        auto [it, fresh] = st.nodes.try_emplace(e);
        if (fresh) {
            it->second = tree.create_node(node);
            if (st.entity_of.size() <= it->second.index) st.entity_of.resize(it->second.index + 1);
            st.entity_of[it->second.index] = e;
        } else {
            tree.set_style(it->second, node);  // marks only a real difference
        }
        const layout::NodeId id = it->second;

        const ContentSize* content = world.get<ContentSize>(e);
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

        const ScrollPosition* scroll = world.get<ScrollPosition>(e);
        tree.set_scroll_position(id, scroll ? layout::Point{scroll->offset.x, scroll->offset.y} : layout::Point{});
    }

    std::vector<layout::NodeId> kids;
    for (Entity e : all) {
        kids.clear();
        if (const Children* ch = world.get<Children>(e))
            for (Entity c : *ch)
                if (auto it = st.nodes.find(c); it != st.nodes.end()) kids.push_back(it->second);
        const layout::NodeId id = st.nodes.at(e);
        auto current = tree.children(id);
        if (!std::equal(current.begin(), current.end(), kids.begin(), kids.end())) tree.set_children(id, kids);
    }
    // A node whose parent stopped being a node keeps its old tree parent
    // until detached here.
    for (Entity e : all) {
        const layout::NodeId id = st.nodes.at(e);
        if (node_parent(world, e).is_null())
            if (auto p = tree.parent(id)) tree.remove_child(*p, id);
    }
}

// Writes ComputedNode and UiGlobalTransform of `e` and its subtree in
// drawing order, `next` counting the stacking positions. Subtrees lifted
// by a GlobalZIndex are left to their own layer.
void place(World& world, UiLayoutState& st, Entity e, const Placement& parent, std::uint32_t& next,
           bool layer_root) {
    if (!layer_root && world.has<GlobalZIndex>(e)) return;  // placed with its own layer
    const layout::NodeLayout& l = st.tree.layout(st.nodes.at(e));
    const float scale_factor = l.inverse_scale_factor > 0 ? 1.0f / l.inverse_scale_factor : 1.0f;

    ComputedNode computed;
    computed.size = {l.size.width, l.size.height};
    computed.content_size = {l.content_size.width, l.content_size.height};
    computed.border = {l.border.left, l.border.right, l.border.top, l.border.bottom};
    computed.padding = {l.padding.left, l.padding.right, l.padding.top, l.padding.bottom};
    computed.scroll_position = {l.scroll_position.x, l.scroll_position.y};
    computed.inverse_scale_factor = l.inverse_scale_factor;
    computed.visible = l.visible;
    computed.stack_index = next++;
    if (ComputedNode* c = world.get<ComputedNode>(e); c && !(*c == computed)) {
        *c = computed;
        world.mark_changed<ComputedNode>(e);
    }

    // p -> parent(c + t + s (p - c)), with c the node's centre as laid out.
    const Vec2 c{l.absolute_position.x + l.size.width / 2, l.absolute_position.y + l.size.height / 2};
    UiTransform local;
    if (const UiTransform* t = world.get<UiTransform>(e)) local = *t;
    const Vec2 t{local.translation.x * scale_factor, local.translation.y * scale_factor};
    Placement mine;
    mine.scale = {parent.scale.x * local.scale.x, parent.scale.y * local.scale.y};
    mine.offset = {parent.scale.x * (c.x + t.x - local.scale.x * c.x) + parent.offset.x,
                   parent.scale.y * (c.y + t.y - local.scale.y * c.y) + parent.offset.y};
    const UiGlobalTransform global{{parent.scale.x * (c.x + t.x) + parent.offset.x,
                                    parent.scale.y * (c.y + t.y) + parent.offset.y},
                                   mine.scale};
    if (UiGlobalTransform* g = world.get<UiGlobalTransform>(e); g && !(*g == global)) {
        *g = global;
        world.mark_changed<UiGlobalTransform>(e);
    }

    for (Entity child : stacked_children(world, e)) place(world, st, child, mine, next, false);
}

// The placement a lifted subtree inherits from its ancestors' UiTransforms.
Placement inherited_placement(World& world, UiLayoutState& st, Entity e) {
    std::vector<Entity> chain;
    for (Entity p = node_parent(world, e); !p.is_null(); p = node_parent(world, p)) chain.push_back(p);
    Placement acc;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const layout::NodeLayout& l = st.tree.layout(st.nodes.at(*it));
        const float sf = l.inverse_scale_factor > 0 ? 1.0f / l.inverse_scale_factor : 1.0f;
        UiTransform local;
        if (const UiTransform* t = world.get<UiTransform>(*it)) local = *t;
        const Vec2 c{l.absolute_position.x + l.size.width / 2, l.absolute_position.y + l.size.height / 2};
        acc = {{acc.scale.x * local.scale.x, acc.scale.y * local.scale.y},
               {acc.scale.x * (c.x + local.translation.x * sf - local.scale.x * c.x) + acc.offset.x,
                acc.scale.y * (c.y + local.translation.y * sf - local.scale.y * c.y) + acc.offset.y}};
    }
    return acc;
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
    if (!(scale > 0) || !std::isfinite(scale)) return;  // a minimised or not yet described window

    sync_tree(world, st);

    std::vector<Entity> roots = node_roots(world, st);
    const layout::Size space{viewport.size.x * viewport.scale_factor / scale,
                             viewport.size.y * viewport.scale_factor / scale};
    for (Entity r : roots) st.tree.compute_layout(st.nodes.at(r), space, scale);
    st.tree.take_changed();  // results are compared node by node below

    // Roots are siblings of one another for drawing order. Each root and
    // each subtree lifted by a GlobalZIndex is drawn whole, in the order of
    // their global z (roots first among equals).
    std::stable_sort(roots.begin(), roots.end(), [&](Entity a, Entity b) {
        return value_or_zero<ZIndex>(world, a) < value_or_zero<ZIndex>(world, b);
    });
    std::vector<std::pair<int, Entity>> layers;
    for (Entity r : roots) layers.emplace_back(value_or_zero<GlobalZIndex>(world, r), r);
    for (auto [e, z] : Query<Entity, const GlobalZIndex&, With<Node>>(world, st.lifted_query, 0, world.change_tick()))
        if (!node_parent(world, e).is_null()) layers.emplace_back(z.value, e);
    std::stable_sort(layers.begin(), layers.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    std::uint32_t next = 0;
    for (const auto& [z, e] : layers) {
        const bool is_root = node_parent(world, e).is_null();
        place(world, st, e, is_root ? Placement{} : inherited_placement(world, st, e), next, true);
    }
    st.roots = std::move(roots);
}

void UiLayoutPlugin::build(App& app) const {
    app.register_required<Node, ComputedNode>();
    app.register_required<Node, UiGlobalTransform>();
    app.register_required<Node, UiTransform>();
    app.register_required<Node, Pickable>();
    app.init_resource<UiViewport>();
    app.init_resource<UiScale>();
    app.init_resource<UiLayoutState>();
    app.configure_sets(PostUpdate, set<UiContentSet>().before<UiLayoutSet>());
    app.add_systems(PostUpdate, ui_layout_system).in_set<UiLayoutSet>();
}

}  // namespace engine::ui
