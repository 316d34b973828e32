// The order of windows in their docks: `Index` after each drop outcome, the
// dock highlight, the preview while the pointer leaves and re-enters the
// start dock, and the order log.
#include "src/game_ui/window/order.hpp"
#include "tests/game_ui/window/window_app.hpp"
#include "tests/support/log_capture.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace window_test {
namespace {

// `right` windows of 72 px in the right dock, then `left` windows of 112 px,
// which find no room there and open in the left dock.
struct Docked {
    Docked(int right, int left) {
        app.build();
        for (int i = 0; i < right; ++i) rights.push_back(app.open("R" + std::to_string(i), 60));
        for (int i = 0; i < left; ++i) lefts.push_back(app.open("L" + std::to_string(i), 100));
    }
    WindowId id(Entity window) { return app.world().get<UIWindow>(window)->id; }
    WindowApp app;
    std::vector<Entity> rights, lefts;
};

TEST(Order, CommitTakesThePreviewAndRollbackKeepsTheIndex) {
    struct Case {
        bool commit;
        std::vector<std::size_t> index;
        std::vector<std::size_t> shown;  // positions in `rights`, top first
    };
    for (const Case c : {Case{true, {1, 2, 0}, {2, 0, 1}}, Case{false, {0, 1, 2}, {0, 1, 2}}}) {
        SCOPED_TRACE(c.commit ? "commit" : "rollback");
        Docked d(3, 0);
        WindowApp& fresh = d.app;
        const std::vector<Entity>& w = d.rights;
        // The preview of the third window dragged to the top.
        for (std::size_t i = 0; i < 3; ++i) fresh.world().insert(w[i], PreviewIndex{(i + 1) % 3});
        const DockId dock = fresh.dock_id(fresh.right_dock);
        if (c.commit)
            fresh.world().trigger(CommitOrder{dock});
        else
            fresh.world().trigger(RollbackOrder{dock});
        fresh.frames(2);
        EXPECT_EQ(fresh.indices(w), c.index);
        EXPECT_EQ(fresh.windows_in(fresh.right_dock), (std::vector<Entity>{w[c.shown[0]], w[c.shown[1]], w[c.shown[2]]}));
        EXPECT_EQ(fresh.count<PreviewIndex>(), 0u);
        // Each window was recorded where it stood, to glide from there.
        EXPECT_EQ(fresh.count<PreviousPosition>(), 3u);
    }
}

TEST(Order, TransferAppendsAfterTheHighestIndexAndLeavesTheOldDockAlone) {
    struct Case {
        int left_windows;
        std::size_t moved;  // of the three right windows
        std::size_t new_index;
        std::vector<std::size_t> left_behind;
    };
    const Case cases[] = {
        {2, 1, 2, {0, 2}},  // into a dock of 0 and 1
        {0, 0, 1, {1, 2}},  // into an empty dock: 1, not 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left_windows);
        Docked d(3, c.left_windows);
        WindowApp& app = d.app;
        const Entity moved = d.rights[c.moved];
        app.world().trigger(TransferWindow{d.id(moved), app.dock_id(app.left_dock)});
        app.frames(2);
        EXPECT_EQ(app.index_of(moved), c.new_index);
        EXPECT_EQ(app.world().get<UIWindow>(moved)->dock_id, app.dock_id(app.left_dock));
        std::vector<Entity> expected_left = d.lefts;
        expected_left.push_back(moved);
        EXPECT_EQ(app.windows_in(app.left_dock), expected_left);
        std::vector<Entity> rest;
        for (Entity r : d.rights)
            if (r != moved) rest.push_back(r);
        EXPECT_EQ(app.indices(rest), c.left_behind);
        EXPECT_EQ(app.windows_in(app.right_dock), rest);
    }
}

TEST(Order, OnlyAForeignDockIsHighlightedAndOnlyWhileAWindowIsDragged) {
    Docked d(2, 1);
    WindowApp& app = d.app;
    const std::vector<Entity>& rights = d.rights;
    const DockId left = app.dock_id(app.left_dock), right = app.dock_id(app.right_dock);
    auto highlighted = [&](Entity dock) { return app.world().get<ui::Outline>(dock) != nullptr; };

    // Nothing dragged: entering does nothing, leaving only removes a highlight.
    app.world().trigger(OverDock{left});
    EXPECT_FALSE(highlighted(app.left_dock));
    app.world().insert(app.left_dock, dock_highlight());
    app.world().trigger(LeftDock{left});
    EXPECT_FALSE(highlighted(app.left_dock));

    app.world().insert(rights[0], DraggingIntent{d.id(rights[0]), {}, {}, right, right, 0, 0});
    auto current = [&] { return app.world().get<DraggingIntent>(rights[0])->current_dock; };
    struct Step {
        bool over;
        DockId dock;
        bool left_lit, right_lit;
        std::optional<DockId> current;
    };
    const Step steps[] = {
        {false, right, false, false, std::nullopt},
        {true, right, false, false, right},  // the start dock: no highlight
        {true, left, true, false, left},
        {false, left, false, false, std::nullopt},
    };
    for (const Step& s : steps) {
        if (s.over)
            app.world().trigger(OverDock{s.dock});
        else
            app.world().trigger(LeftDock{s.dock});
        EXPECT_EQ(highlighted(app.left_dock), s.left_lit);
        EXPECT_EQ(highlighted(app.right_dock), s.right_lit);
        EXPECT_EQ(current(), s.current);
    }
}

// Away from its start dock the dragged window's gap closes and the start
// dock is not rebuilt; back over it, the gap opens where the pointer is.
TEST(Order, PreviewGapClosesAwayFromTheStartDockAndReopensOnReturn) {
    Docked d(3, 1);
    WindowApp& app = d.app;
    const Entity a = d.rights[0], b = d.rights[1], c = d.rights[2];
    auto slot = [&] { return *app.world().query<Entity, engine::With<UIWindowPreview>>().single(); };
    const Vec2 grip = app.grip(a);
    app.grab_and_move(grip, {grip.x, 200}, 4);  // over c: a would land last
    EXPECT_EQ(app.world().get<ui::Node>(slot())->position_type, ui::PositionType::Relative);
    EXPECT_EQ(app.children(app.right_dock), (std::vector<Entity>{b, c, a, slot()}));

    app.move({100, 150});  // over the left dock
    app.frames(2);
    EXPECT_EQ(app.world().get<ui::Node>(slot())->position_type, ui::PositionType::Absolute);
    EXPECT_EQ(app.children(app.right_dock), (std::vector<Entity>{b, c, a, slot()}));
    EXPECT_EQ(app.children(app.left_dock), d.lefts);  // never touched
    EXPECT_EQ(app.rect(c).top, 92);                 // the gap is gone
    app.move({100, 40});
    app.frames(2);
    EXPECT_EQ(app.children(app.right_dock), (std::vector<Entity>{b, c, a, slot()}));

    app.move({grip.x, 40});  // back over the start dock, near its top
    app.frames(2);
    EXPECT_EQ(app.world().get<ui::Node>(slot())->position_type, ui::PositionType::Relative);
    EXPECT_EQ(app.children(app.right_dock), (std::vector<Entity>{a, slot(), b, c}));
    EXPECT_EQ(app.rect(b).top, 92);
    app.drop();
    EXPECT_EQ(app.windows_in(app.right_dock), (std::vector<Entity>{a, b, c}));
    EXPECT_EQ(app.indices({a, b, c}), (std::vector<std::size_t>{0, 1, 2}));
}

// Each change of the drag's place logs the intent, the windows of the dock
// and the rebuilt order.
TEST(Order, EachRebuildIsLogged) {
    Docked d(3, 0);
    WindowApp& app = d.app;
    const std::vector<Entity>& rights = d.rights;
    auto id = [&](Entity w) { return d.id(w); };
    const Vec2 grip = app.grip(rights[0]);
    app.grab_and_move(grip, {grip.x, grip.y + 3}, 1);
    test_support::LogCapture log;
    app.move({grip.x, grip.y + 80});  // one place down
    app.frames();
    std::vector<std::string> lines;
    for (const std::string& l : log.lines())
        if (l.rfind("info velmoran_client::game_ui::window: ", 0) == 0) lines.push_back(l.substr(39));
    const std::string ids[] = {std::to_string(id(rights[0]).value), std::to_string(id(rights[1]).value),
                               std::to_string(id(rights[2]).value)};
    ASSERT_EQ(lines.size(), 13u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0].rfind("DraggingIntent { window: WindowId(" + ids[0] + ")", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("current_index: 1, prev_index: 0 }"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "Relative");
    std::vector<std::string> per_window(lines.begin() + 2, lines.begin() + 5);  // in query order
    std::sort(per_window.begin(), per_window.end());
    std::vector<std::string> want;
    for (const std::string& i : ids) want.push_back("WindowId(" + i + ") ZIndex(11)");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(per_window, want);
    EXPECT_EQ(lines[5], "-------------");
    EXPECT_NE(lines[6].find("UIWindow { id: WindowId(" + ids[1] + ")"), std::string::npos) << lines[6];
    EXPECT_NE(lines[6].find("PreviewIndex(0)"), std::string::npos) << lines[6];
    EXPECT_NE(lines[7].find("WindowId(" + ids[0] + ")"), std::string::npos) << lines[7];
    EXPECT_EQ(lines[9].rfind("Added ", 0), 0u);
    EXPECT_EQ(lines[11], "1, UIWindowPreview(1)");  // the gap after the dragged window
    app.drop();
}

}  // namespace
}  // namespace window_test
