#pragma once
// The flexbox solver behind LayoutTree (internal).
#include "engine/ui/layout/layout_tree.hpp"

#include <vector>

namespace engine::ui::layout::detail {

// Sizes and lays out the tree under `root` placed in `available` (logical
// pixels, infinite for unbounded), writing each node's unrounded layout and
// raising `needs_pass` on every node whose layout changed and on its
// ancestors.
void solve_root(NodeStore& nodes, LayoutStats& stats, NodeId root, Size available);

}  // namespace engine::ui::layout::detail
