// Random trees laid out by a browser: data/browser_trees.txt holds each
// tree's CSS and the box the browser gave every node (written by
// tools/browser_flex_boxes.mjs, which describes the format). The solver must
// give the same boxes, but for the few trees listed below with the reason
// they differ.
#include "tests/engine/ui/layout/tree_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine::ui::layout::test {
namespace {

// The browser places boxes in 1/64 px units; at this scale factor one
// physical pixel is one such unit, so the solver's rounding is as fine.
constexpr float units_per_px = 64.0f;
// Both sides round every step to their units; two units of drift over a
// few nesting levels are rounding, more is a different layout.
constexpr float tolerance = 2.0f / units_per_px;

// Trees the solver lays out differently, and why.
constexpr const char* flexed_height =
    "a percentage height inside an item flexed in a column of automatic height: the browser resolves it "
    "against the flexed height, the solver counts that height as indefinite";
// The keys are the numbers that follow "tree " in the data file. The test looks up only the key,
// so a listed tree may differ in any box without failing, while a listed tree that agrees fails
// until its entry is removed. The reasons are there for the reader and are not printed.
const std::map<int, const char*> known_differences = {
    {146, "an absolute box whose insets leave less than no room (left 95 and right 98 in a parent 0 wide) is "
          "7 px wide in the browser, 0 in the solver"},
    {167, flexed_height},
    {258, "a column sized by its content measures a wrapping column inside it at its flexed height (one "
          "line), the browser before flexing (two lines): the one departure style.hpp keeps"},
    {374, flexed_height},
};

// Strips spaces only, not tabs. The result is a view into the caller's text, so it must not
// outlive it; a string of nothing but spaces comes back empty.
std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The whole string has to be one number: from_chars skips no leading space and stops at the first
// character it can't use, so "12px", " 12" and an empty string all throw instead of giving a
// partial value.
float number(std::string_view s) {
    float v = 0.0f;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size()) throw std::runtime_error("not a number: " + std::string(s));
    return v;
}

// The unit is cut off before the rest is parsed: "50%" becomes pct(50) and "12.5px" becomes
// px(12.5). An unknown unit stays on the number and throws there.
Val length(std::string_view s) {
    if (s == "auto") return Val::automatic();
    if (s.ends_with("px")) return px(number(s.substr(0, s.size() - 2)));
    if (s.ends_with("%")) return pct(number(s.substr(0, s.size() - 1)));
    return px(number(s));  // a bare 0
}

// CSS shorthand order: top, right, bottom, left.
Sides four_sides(std::string_view s) {
    std::istringstream in{std::string(s)};
    // All four values must be written out. A shorter shorthand leaves the later strings empty, and
    // length throws on an empty string.
    std::string t, r, b, l;
    in >> t >> r >> b >> l;
    // Sides takes left, right, top, bottom, so "1px 2px 3px 4px" is passed on as 4, 2, 1, 3.
    return {length(l), length(r), length(t), length(b)};
}

// E has to be named at the call, since it can't be deduced from a nested braced list. A value
// missing from the table throws, so new data can't be laid out silently with a default in its
// place.
template <typename E>
E keyword(std::string_view value, std::initializer_list<std::pair<std::string_view, E>> table) {
    for (const auto& [name, e] : table) {
        if (name == value) return e;
    }
    throw std::runtime_error("unknown keyword: " + std::string(value));
}

// Sets one property and leaves the rest of the style alone, so a property the CSS doesn't mention
// keeps Style's default and a repeated one takes its last value. The keyword tables hold only the
// accepted values: "flex-wrap: nowrap", for example, throws.
void apply(Style& s, std::string_view prop, std::string_view v) {
    using FD = FlexDirection;
    using AI = AlignItems;
    using AC = AlignContent;
    if (prop == "display") s.display = keyword<Display>(v, {{"flex", Display::Flex}, {"none", Display::None}});
    else if (prop == "position") s.position_type = keyword<PositionType>(v, {{"absolute", PositionType::Absolute}});
    else if (prop == "flex-direction")
        s.flex_direction = keyword<FD>(v, {{"row", FD::Row},
                                           {"column", FD::Column},
                                           {"row-reverse", FD::RowReverse},
                                           {"column-reverse", FD::ColumnReverse}});
    else if (prop == "flex-wrap")
        s.flex_wrap = keyword<FlexWrap>(v, {{"wrap", FlexWrap::Wrap}, {"wrap-reverse", FlexWrap::WrapReverse}});
    else if (prop == "flex-grow") s.flex_grow = number(v);
    else if (prop == "flex-shrink") s.flex_shrink = number(v);
    else if (prop == "flex-basis") s.flex_basis = length(v);
    else if (prop == "justify-content")
        s.justify_content = keyword<JustifyContent>(
            v, {{"flex-end", JustifyContent::End}, {"center", JustifyContent::Center},
                {"space-between", JustifyContent::SpaceBetween}, {"space-around", JustifyContent::SpaceAround},
                {"space-evenly", JustifyContent::SpaceEvenly}});
    else if (prop == "align-items")
        s.align_items = keyword<AI>(v, {{"flex-start", AI::Start}, {"flex-end", AI::End}, {"center", AI::Center}});
    else if (prop == "align-self")
        s.align_self = keyword<AlignSelf>(v, {{"flex-start", AlignSelf::Start}, {"flex-end", AlignSelf::End},
                                              {"center", AlignSelf::Center}, {"stretch", AlignSelf::Stretch}});
    else if (prop == "align-content")
        s.align_content = keyword<AC>(v, {{"flex-start", AC::Start}, {"flex-end", AC::End}, {"center", AC::Center},
                                          {"space-between", AC::SpaceBetween}, {"space-around", AC::SpaceAround},
                                          {"space-evenly", AC::SpaceEvenly}});
    else if (prop == "row-gap") s.row_gap = length(v);
    else if (prop == "column-gap") s.column_gap = length(v);
    else if (prop == "width") s.width = length(v);
    else if (prop == "height") s.height = length(v);
    else if (prop == "min-width") s.min_width = length(v);
    else if (prop == "min-height") s.min_height = length(v);
    else if (prop == "max-width") s.max_width = length(v);
    else if (prop == "max-height") s.max_height = length(v);
    else if (prop == "padding") s.padding = four_sides(v);
    else if (prop == "margin") s.margin = four_sides(v);
    else if (prop == "border-width") s.border = four_sides(v);
    else if (prop == "overflow")
        s.overflow = Overflow::both(keyword<OverflowAxis>(v, {{"hidden", OverflowAxis::Hidden}}));
    else if (prop == "left") s.left = length(v);
    else if (prop == "right") s.right = length(v);
    else if (prop == "top") s.top = length(v);
    else if (prop == "bottom") s.bottom = length(v);
    else throw std::runtime_error("unknown property: " + std::string(prop));
}

Style parse_style(std::string_view css) {
    Style s;
    while (!css.empty()) {
        // Without a further semicolon find gives npos, and the minimum turns that into the end of
        // the text, so the last declaration needs no semicolon.
        const std::size_t semi = std::min(css.find(';'), css.size());
        const std::string_view decl = css.substr(0, semi);
        // Steps over the semicolon too, but never past the end, which remove_prefix does not
        // allow.
        css.remove_prefix(std::min(semi + 1, css.size()));
        const std::size_t colon = decl.find(':');
        // This passes over the blank piece left by a trailing "; ".
        if (colon == std::string_view::npos) continue;
        apply(s, trim(decl.substr(0, colon)), trim(decl.substr(colon + 1)));
    }
    return s;
}

// `count` words 30 px wide in 16 px lines, wrapped to the width given. Like
// the browser's block holding them, the leaf fits the room offered between
// its longest word and its whole line.
MeasureFunc words(int count) {
    // The count is captured by value because the function is called after words has returned. It
    // must be at least 1, or the clamps below would have a lower bound above their upper one.
    return [count](const MeasureInput& in) {
        const float widest = 30.0f * static_cast<float>(count);
        float width = widest;
        // A width already settled by the layout wins over the room offered. When no branch
        // applies, the leaf keeps its whole line's width.
        if (in.known_width) width = *in.known_width;
        else if (in.available_width.kind == AvailableSpace::Kind::MinContent) width = 30.0f;
        else if (in.available_width.is_definite()) width = std::clamp(in.available_width.value, 30.0f, widest);
        // At least one word goes on a line even when the width is under 30. Five words offered 100
        // px: width 100, 3 words per line, (5 + 2) / 3 = 2 lines, height 32.
        const int per_line = std::clamp(static_cast<int>(width / 30.0f), 1, count);
        const int lines = (count + per_line - 1) / per_line;
        return Size{width, 16.0f * static_cast<float>(lines)};
    };
}

struct BrowserTree {
    int index = 0;
    Size window;
    Tree tree;
    // Entry i here, entry i of lines and the i-th node of the tree in pre-order are the same node;
    // hidden nodes take an entry as well to keep the three in step.
    std::vector<std::optional<Box>> boxes;  // pre-order; none when hidden
    std::vector<std::string> lines;          // the node lines, for messages
};

std::vector<BrowserTree> load(const std::string& path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::vector<BrowserTree> trees;
    // These point into the last tree and its children vectors, so an entry must be dropped before
    // the vector holding its node can grow.
    std::vector<Tree*> open;  // the path from the root to the last node
    std::string line;
    while (std::getline(file, line)) {
        if (line.starts_with("tree ")) {
            BrowserTree t;
            std::istringstream in(line.substr(5));
            std::string word;
            in >> t.index >> word >> t.window.width >> t.window.height;
            trees.push_back(std::move(t));
            // Adding a tree may have moved the earlier ones, and the next node is a root anyway.
            open.clear();
            continue;
        }
        if (trees.empty() || line.empty()) continue;
        BrowserTree& t = trees.back();
        const std::size_t indent = line.find_first_not_of(' ');
        // Two spaces of indent make one level.
        const std::size_t depth = indent / 2;
        const std::size_t bar = line.find(" | ");
        if (bar == std::string::npos) throw std::runtime_error("no style in: " + line);
        std::istringstream head(line.substr(indent, bar - indent));
        std::string first;
        head >> first;
        if (first == "hidden") {
            t.boxes.emplace_back();
        } else {
            Box b;
            b.x = number(first);
            head >> b.y >> b.w >> b.h;
            t.boxes.push_back(b);
        }
        Tree node{parse_style(std::string_view(line).substr(bar + 3)), {}, {}};
        std::string kind;
        // The kind is optional: a node without one gets no measure function.
        if (head >> kind) {
            if (kind == "content") {
                float w = 0, h = 0;
                head >> w >> h;
                node.measure = content(w, h);
            } else if (kind == "words") {
                int n = 0;
                head >> n;
                node.measure = words(n);
            }
        }
        t.lines.push_back(line);
        // Cuts the path back to the new node's parent. After a node at depth 2 the path has three
        // entries; a node at depth 1 leaves only the root. It also drops pointers to earlier
        // siblings, which the push_back below may move. A node may be at most one level deeper
        // than the one before it.
        open.resize(depth);
        Tree* placed = nullptr;
        if (depth == 0) {
            t.tree = std::move(node);
            placed = &t.tree;
        } else {
            open[depth - 1]->children.push_back(std::move(node));
            placed = &open[depth - 1]->children.back();
        }
        open.push_back(placed);
    }
    return trees;
}

// The tree with the browser's and the solver's box for each node, marking
// the nodes that differ; empty when the whole tree agrees.
std::string differences(const BrowserTree& t) {
    LayoutTree tree;
    // The comparison below pairs ids[i] with boxes[i], so the ids have to come in the file's
    // pre-order, root first.
    const std::vector<NodeId> ids = build(tree, t.tree);
    tree.compute_layout(ids.front(), t.window, units_per_px);
    std::ostringstream os;
    bool differs = false;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const NodeLayout& l = tree.layout(ids[i]);
        // The solver's boxes are in physical pixels, 64 to a CSS pixel: a position of 640 is
        // compared as 10.
        const Box got{l.position.x / units_per_px, l.position.y / units_per_px, l.size.width / units_per_px,
                      l.size.height / units_per_px};
        const std::optional<Box>& want = t.boxes[i];
        const auto near = [](float a, float b) { return std::abs(a - b) <= tolerance; };
        // A node the browser hid matches only if the solver hides it too; its box is then not
        // compared.
        const bool same = want ? l.visible && near(got.x, want->x) && near(got.y, want->y) && near(got.w, want->w) &&
                                     near(got.h, want->h)
                               : !l.visible;
        differs = differs || !same;
        os << (same ? "   " : "<> ") << t.lines[i] << "\n      solver ";
        if (l.visible) os << got;
        else os << "hidden";
        os << "\n";
    }
    // The text doubles as the verdict: the caller takes an empty string to mean agreement.
    return differs ? "tree " + std::to_string(t.index) + " window " + std::to_string(int(t.window.width)) + " x " +
                         std::to_string(int(t.window.height)) + "\n" + os.str()
                   : std::string();
}

TEST(BrowserTrees, SolverGivesTheBrowsersBoxes) {
    const std::vector<BrowserTree> trees = load(VELMORAN_TEST_DATA_DIR "/browser_trees.txt");
    // With no trees the loop would check nothing and the test would pass.
    ASSERT_FALSE(trees.empty());
    std::size_t agreeing = 0;
    for (const BrowserTree& t : trees) {
        const std::string difference = differences(t);
        const auto known = known_differences.find(t.index);
        if (difference.empty()) {
            ++agreeing;
            if (known != known_differences.end()) {
                ADD_FAILURE() << "tree " << t.index << " now agrees: drop it from the known differences";
            }
        } else if (known == known_differences.end()) {
            // A non-fatal failure, so one run reports every tree that differs unexpectedly.
            ADD_FAILURE() << difference;
        }
    }
    std::cout << agreeing << " of " << trees.size() << " trees agree with the browser\n";
}

}  // namespace
}  // namespace engine::ui::layout::test
