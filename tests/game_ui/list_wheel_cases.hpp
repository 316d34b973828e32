#pragma once
// The wheel over a scrolling list whose wheel moves one 36 px row a line and
// takes pixel amounts as they come, driven through the window layer: each
// case starts at the top, turns the wheel over the list frame by frame and
// looks where layout shows the list. The list must scroll by well over
// 100 px.
#include "tests/game_ui/toolkit_app.hpp"

#include "engine/platform/event.hpp"
#include "engine/ui/node.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace game_ui_test {

inline void check_list_wheel(UiDriver& t, Entity list) {
    using engine::platform::WheelUnit;
    const auto line = [](float n) { return engine::platform::MouseWheel{WheelUnit::Line, 0, n}; };
    const auto px = [](float n) { return engine::platform::MouseWheel{WheelUnit::Pixel, 0, n}; };
    struct Case {
        const char* what;
        std::vector<std::vector<engine::platform::MouseWheel>> frames;  // turns reported in each frame
        float want;
        bool from_end = false;  // `want` counts back from the end of the list
    };
    // Negative amounts turn towards the user: down the list.
    const Case cases[] = {
        {"a line moves a row", {{line(-1)}}, 36},
        {"a 36 px turn moves 36 px", {{px(-36)}}, 36},
        {"a few pixels stay between rows", {{px(-10)}}, 10},
        {"half a line of a smooth wheel", {{line(-0.5f)}}, 18},
        {"down in lines, back up in pixels", {{line(-2)}, {px(30)}}, 42},
        {"both units within one frame", {{line(-1), px(-5)}}, 41},
        {"never above the top, in pixels", {{px(-20)}, {px(50)}}, 0},
        {"never above the top, in lines", {{px(-20)}, {line(1)}}, 0},
        {"never below the end, in pixels", {{px(-10000)}}, 0, true},
        {"never below the end, in lines", {{line(-20)}}, 0, true},
        {"a line back from the end", {{line(-20)}, {line(1)}}, 36, true},
        {"to the end and a few pixels back within one frame", {{px(-10000), px(7)}}, 7, true},
    };

    const auto computed = [&] { return *t.world().get<engine::ui::ComputedNode>(list); };
    const auto shown = [&] { return computed().scroll_position.y; };
    t.move_to(t.center_of(list));
    const engine::ui::ComputedNode c = computed();
    const float end = std::max(0.0f, (c.content_size.y - c.size.y) * c.inverse_scale_factor);
    ASSERT_GT(end, 100) << "the list is too short to show the cases";
    for (const Case& k : cases) {
        t.world().insert(list, engine::ui::ScrollPosition{});
        t.frames(1);
        ASSERT_EQ(shown(), 0) << k.what;
        for (const auto& frame : k.frames) t.wheel_turns(frame);
        t.frames(1);
        EXPECT_NEAR(shown(), k.from_end ? end - k.want : k.want, 0.01f) << k.what;
    }
}

}  // namespace game_ui_test
