// Layout of an interface the size of the game's: side panels with docked
// windows holding grids of item slots, a viewport frame, and a chat panel
// with a long scrolled list of wrapped message lines (about 2,000 nodes).
#include "engine/ui/layout/layout_tree.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace engine::ui::layout;

// Passed unchanged to each compute_layout call below except in the resize benchmark, which
// alternates the width. Repeating exactly these values is what makes a second pass over an
// untouched tree a pass with no new input.
constexpr Size window{1280.0f, 800.0f};
constexpr float scale = 1.25f;

// Text of `chars` 7 px glyphs in 14 px lines, wrapped to the width offered.
MeasureFunc text(int chars) {
    // The count is captured by value, so the function stays valid after text() returns. With 20
    // glyphs the natural width is 140 px; offered a definite 100 px, it reports 100 by 28, because
    // 1.4 lines round up to 2.
    return [chars](const MeasureInput& in) {
        const float natural = 7.0f * static_cast<float>(chars);
        float width = natural;
        // A known width wins even when it exceeds the natural width. Min-content means 8 glyphs,
        // 56 px, so 20 glyphs take 3 lines there. If none of the three branches applies, the text
        // keeps its natural width on one line.
        if (in.known_width) width = *in.known_width;
        else if (in.available_width.kind == AvailableSpace::Kind::MinContent) width = 7.0f * 8.0f;
        else if (in.available_width.is_definite()) width = std::min(natural, in.available_width.value);
        // The floor of one glyph keeps a zero or negative width from dividing badly: 20 glyphs in
        // no space become 20 lines.
        const float lines = std::ceil(natural / std::max(width, 7.0f));
        // The min matters for short text under min-content: 5 glyphs are 35 px wide, not the 56 px
        // assumed above. A known width is returned untouched.
        return Size{in.known_width ? *in.known_width : std::min(width, natural), 14.0f * lines};
    };
}

struct Ui {
    LayoutTree tree;
    NodeId root;
    std::vector<NodeId> messages;  // text leaves of the chat lines
    // Kept by hand: build() sets it to 1 for the root and add() counts each node after that.
    std::size_t nodes = 0;
};

// Creates a node as the last child of the parent, so the order of calls is the order of siblings.
// The root has no parent and does not go through here.
NodeId add(Ui& ui, NodeId parent, const Style& style) {
    const NodeId id = ui.tree.create_node(style);
    ui.tree.add_child(parent, id);
    ++ui.nodes;
    return id;
}

// Adds 8 fixed nodes plus 2 for each slot, so a window with 60 slots contributes 128 nodes.
void add_window(Ui& ui, NodeId dock, int slots) {
    Style w;
    w.flex_direction = FlexDirection::Column;
    w.width = Val::px(180);
    w.height = Val::px(160);
    w.min_height = Val::px(32);
    w.border = Sides::all(Val::px(2));
    const NodeId window_root = add(ui, dock, w);

    Style bar;
    // Equal minimum and maximum pin the bar at 12 px, whatever flexing the column does.
    bar.min_height = bar.max_height = Val::px(12);
    bar.padding = Sides::axes(Val::px(2), Val::px(0));
    bar.column_gap = Val::px(2);
    bar.align_items = AlignItems::Center;
    bar.justify_content = JustifyContent::SpaceBetween;
    const NodeId title_bar = add(ui, window_root, bar);
    Style title;
    // The title takes the width the two buttons leave over.
    title.flex_grow = 1;
    const NodeId title_text = add(ui, title_bar, title);
    ui.tree.set_measure(title_text, text(9));
    Style button;
    button.width = button.height = Val::px(10);
    button.border = Sides::all(Val::px(1));
    add(ui, title_bar, button);
    add(ui, title_bar, button);

    Style body;
    body.flex_grow = 1;
    body.padding = Sides::all(Val::px(1));
    body.overflow = Overflow::both(OverflowAxis::Hidden);
    const NodeId body_node = add(ui, window_root, body);
    Style area;
    area.flex_direction = FlexDirection::Column;
    area.width = Val::percent(100);
    area.overflow = {OverflowAxis::Visible, OverflowAxis::Scroll};
    const NodeId scroll_area = add(ui, body_node, area);
    Style grid;
    // A row fits at most four slots: four with their gaps need 156 px, five need 196 px, more than
    // the 180 px window. Sixty slots therefore take at least 15 rows, 596 px, well past the 160 px
    // window, which gives the scroll area real overflow.
    grid.flex_wrap = FlexWrap::Wrap;
    grid.column_gap = grid.row_gap = Val::px(4);
    grid.padding = Sides::all(Val::px(5));
    const NodeId grid_node = add(ui, scroll_area, grid);
    for (int i = 0; i < slots; ++i) {
        Style slot;
        slot.width = slot.height = Val::px(36);
        slot.border = Sides::all(Val::px(1));
        slot.justify_content = JustifyContent::Center;
        slot.align_items = AlignItems::Center;
        const NodeId slot_node = add(ui, grid_node, slot);
        Style icon;
        icon.width = icon.height = Val::px(32);
        add(ui, slot_node, icon);
    }
}

NodeId add_panel(Ui& ui, int windows, int slots) {
    Style panel;
    panel.height = Val::percent(100);
    // Pinning the width from both sides keeps the panel at 180 px while the centre column grows
    // beside it.
    panel.min_width = panel.max_width = Val::px(180);
    panel.flex_direction = FlexDirection::Column;
    panel.border = {Val::px(2), Val::px(2), Val::px(0), Val::px(2)};
    const NodeId p = add(ui, ui.root, panel);
    Style dock;
    dock.width = dock.height = Val::percent(100);
    dock.flex_direction = FlexDirection::Column;
    const NodeId d = add(ui, p, dock);
    for (int i = 0; i < windows; ++i) add_window(ui, d, slots);
    return p;
}

// Builds the left panel, the centre column and the right panel in that order, since siblings are
// placed in the order they are added. With 450 chat lines the tree has 1,936 nodes: 514 in each
// side panel, 900 for the messages and 8 others.
void build(Ui& ui, int chat_lines) {
    Style root;
    root.position_type = PositionType::Absolute;
    root.width = root.height = Val::percent(100);
    // The root must exist before anything else, because add_panel() attaches to ui.root.
    ui.root = ui.tree.create_node(root);
    ui.nodes = 1;
    add_panel(ui, 4, 60);

    Style centre;
    centre.flex_direction = FlexDirection::Column;
    centre.flex_grow = 1;
    const NodeId c = add(ui, ui.root, centre);
    Style top;
    top.width = Val::percent(100);
    top.min_height = top.max_height = Val::px(50);
    add(ui, c, top);
    Style viewport;
    viewport.flex_grow = 1;
    viewport.min_width = Val::px(308);
    viewport.min_height = Val::px(228);
    viewport.overflow = Overflow::both(OverflowAxis::Clip);
    viewport.justify_content = JustifyContent::Center;
    viewport.align_items = AlignItems::Center;
    const NodeId v = add(ui, c, viewport);
    Style frame;
    frame.width = Val::px(670);
    frame.height = Val::px(492);
    frame.margin = Sides::all(Val::px(2));
    add(ui, v, frame);

    Style chat;
    chat.width = Val::percent(100);
    chat.height = Val::px(170);
    chat.min_height = Val::px(80);
    chat.flex_direction = FlexDirection::Column;
    const NodeId chat_root = add(ui, c, chat);
    Style panel;
    panel.width = Val::percent(100);
    // Growing from a zero basis with no minimum makes the panel's height come from the space in
    // the chat box. With a content basis, the long message list would set the height instead.
    panel.flex_grow = 1;
    panel.flex_basis = Val::px(0);
    panel.min_height = Val::px(0);
    panel.flex_direction = FlexDirection::Column;
    panel.padding = Sides::all(Val::px(2));
    panel.overflow = {OverflowAxis::Visible, OverflowAxis::Scroll};
    const NodeId message_panel = add(ui, chat_root, panel);
    // An offset close to the largest float, far beyond the list's height. It needs no knowledge of
    // that height, as the messages are not added yet.
    ui.tree.set_scroll_position(message_panel, {0.0f, 3.0e38f});
    Style scroller;
    scroller.width = Val::percent(100);
    scroller.flex_direction = FlexDirection::Column;
    const NodeId s = add(ui, message_panel, scroller);
    for (int i = 0; i < chat_lines; ++i) {
        Style line;
        // Lines must not shrink, or the column would squeeze hundreds of them into the panel's
        // height. The text inside may shrink, so that it narrows to the line and wraps.
        line.flex_shrink = 0;
        const NodeId l = add(ui, s, line);
        Style words;
        words.flex_shrink = 1;
        const NodeId t = add(ui, l, words);
        // Lengths run from 20 to 159 glyphs and repeat after 140 lines, as 37 and 140 share no
        // factor: 20, 57, 94, 131, 28 and so on. Neighbouring lines thus differ in length.
        ui.tree.set_measure(t, text(20 + (i * 37) % 140));
        ui.messages.push_back(t);
    }
    add_panel(ui, 4, 60);
}

// The counter of computed nodes accumulates over the tree's life, so the value from before the
// loop is subtracted; kAvgIterations then divides by the number of passes.
void report(benchmark::State& state, const Ui& ui, std::uint64_t computed_before) {
    state.counters["nodes"] = static_cast<double>(ui.nodes);
    state.counters["sized_per_pass"] = benchmark::Counter(
        static_cast<double>(ui.tree.stats().nodes_computed - computed_before), benchmark::Counter::kAvgIterations);
}

void BM_LayoutCold(benchmark::State& state) {
    std::uint64_t computed = 0;
    std::size_t nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Ui ui;
        build(ui, 450);
        state.ResumeTiming();
        ui.tree.compute_layout(ui.root, window, scale);
        benchmark::DoNotOptimize(ui.tree.layout(ui.root));
        // Each iteration has a new tree whose count starts afresh, so the counts are summed here
        // and there is no earlier value to subtract, unlike in report().
        computed += ui.tree.stats().nodes_computed;
        nodes = ui.nodes;
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["sized_per_pass"] =
        benchmark::Counter(static_cast<double>(computed), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LayoutCold)->Unit(benchmark::kMicrosecond);

// The whole cold path: every node created, styled and attached, then laid
// out once.
void BM_BuildAndLayoutFromScratch(benchmark::State& state) {
    for (auto _ : state) {
        Ui ui;
        build(ui, 450);
        ui.tree.compute_layout(ui.root, window, scale);
        benchmark::DoNotOptimize(ui.tree.layout(ui.root));
        state.PauseTiming();
        // Replacing the tree while the clock is stopped keeps the release of its nodes out of the
        // result; only an empty Ui is left to destroy.
        ui = Ui{};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildAndLayoutFromScratch)->Unit(benchmark::kMicrosecond);

// The interface after its first layout.
struct LaidOut : Ui {
    LaidOut() {
        build(*this, 450);
        tree.compute_layout(root, window, scale);
    }
};

void BM_LayoutUnchanged(benchmark::State& state) {
    LaidOut ui;
    // Read after the constructor's first layout, so that full pass does not count towards the
    // average.
    const std::uint64_t before = ui.tree.stats().nodes_computed;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ui.tree.compute_layout(ui.root, window, scale));
    }
    report(state, ui, before);
}
BENCHMARK(BM_LayoutUnchanged)->Unit(benchmark::kMicrosecond);

// Every size depends on the window: a resize lays everything out again,
// with all caches useless but the tree's memory warm.
void BM_LayoutWindowResized(benchmark::State& state) {
    LaidOut ui;
    const std::uint64_t before = ui.tree.stats().nodes_computed;
    float width = window.width;
    for (auto _ : state) {
        // Alternates between 1280 and 1279 px, so each pass sees a width different from the one
        // before, including the first.
        width = width == window.width ? window.width - 1.0f : window.width;
        ui.tree.compute_layout(ui.root, {width, window.height}, scale);
        benchmark::DoNotOptimize(ui.tree.take_changed());
    }
    report(state, ui, before);
}
BENCHMARK(BM_LayoutWindowResized)->Unit(benchmark::kMicrosecond);

// The middle message starts with 85 glyphs, so the first switch to 130 is already a change. After
// that its natural width alternates between 910 and 210 px, and a new measure function is set
// before each layout.
void BM_LayoutOneLeafChanged(benchmark::State& state) {
    LaidOut ui;
    const std::uint64_t before = ui.tree.stats().nodes_computed;
    // One chat line gets new text each frame (its measurement changes).
    const NodeId leaf = ui.messages[ui.messages.size() / 2];
    int chars = 30;
    for (auto _ : state) {
        chars = chars == 30 ? 130 : 30;
        ui.tree.set_measure(leaf, text(chars));
        ui.tree.compute_layout(ui.root, window, scale);
        benchmark::DoNotOptimize(ui.tree.take_changed());
    }
    report(state, ui, before);
}
BENCHMARK(BM_LayoutOneLeafChanged)->Unit(benchmark::kMicrosecond);

}  // namespace
