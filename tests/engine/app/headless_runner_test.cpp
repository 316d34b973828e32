// The frame loop used where no window can be opened.
#include "engine/app/headless_runner.hpp"

#include <gtest/gtest.h>

#include <csignal>

namespace {

struct Frames {
    int count = 0;
};

TEST(HeadlessRunner, EndsWithZeroWhenItsTimeIsUp) {
    engine::App app;
    app.insert_resource(Frames{});
    app.add_systems(engine::Update, [](engine::ResMut<Frames> f) { ++f.edit().count; });
    // The limit is wall-clock time, and reaching it counts as a normal end with status 0.
    app.set_runner(engine::headless_runner(engine::Seconds{0.1}));
    EXPECT_EQ(app.run(), 0);
    // Paced at about 60 frames per second, not spinning.
    EXPECT_GE(app.world().resource<Frames>()->count, 2);
    // 0.1 s at 60 frames per second gives about 6 frames; 2 and 20 leave room for a slow machine,
    // while an unpaced loop would pass 20.
    EXPECT_LE(app.world().resource<Frames>()->count, 20);
}

TEST(HeadlessRunner, ExitRequestEndsItWithItsStatus) {
    engine::App app;
    app.add_systems(engine::Update, [](engine::MessageWriter<engine::AppExit> exit, engine::Local<int> frames) {
        // Local keeps its count between runs, so the request is written in the second frame, long
        // before the 30 s limit.
        if (++*frames == 2) exit.write(engine::AppExit{4});
    });
    app.set_runner(engine::headless_runner(engine::Seconds{30.0}));
    EXPECT_EQ(app.run(), 4);
}

volatile std::sig_atomic_t g_previous_handler_calls = 0;
extern "C" void previous_handler(int) { ++g_previous_handler_calls; }

TEST(HeadlessRunner, StopSignalEndsItCleanlyAndRestoresTheHandler) {
    for (int signal : {SIGINT, SIGTERM}) {
        // Installed before the runner starts, so there is a known handler for it to put back.
        std::signal(signal, previous_handler);
        engine::App app;
        app.add_systems(engine::Update, [signal](engine::Local<int> frames) {
            if (++*frames == 3) std::raise(signal);
        });
        app.set_runner(engine::headless_runner(engine::Seconds{30.0}));
        EXPECT_EQ(app.run(), 0) << signal;
        // Still 0, so the raised signal went to the runner's handler, not this one.
        EXPECT_EQ(g_previous_handler_calls, 0) << signal;
        std::raise(signal);  // the test's own handler is back in place
        EXPECT_EQ(g_previous_handler_calls, 1) << signal;
        // The expected 0 and 1 are absolute counts, so the SIGTERM pass must start from zero
        // again.
        g_previous_handler_calls = 0;
        std::signal(signal, SIG_DFL);
    }
}

}  // namespace
