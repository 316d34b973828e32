/*
 * Drives an App frame by frame and checks which systems run, in what order and under which
 * conditions. Tests register systems, call update() once per frame, and then compare either the
 * shared Trace resource, filled through mark(), or local variables that the systems capture by
 * reference. Ordering is built on the first update, so systems, sets and plugins are added before
 * it, and ordering mistakes surface there. Most timing is independent of the wall clock because
 * TestApp advances time by a fixed step. Deferred commands, failing systems, messages and the exit
 * status are covered in the same way.
 */
#include "engine/app/app.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;
using namespace std::chrono_literals;

namespace {
struct Trace {
    std::vector<std::string> lines;
};
// Empty types that only serve as names of system sets. The type name matters too: the test of
// unknown sets looks for "AnimationSet" in the error text.
struct AnimationSet {};
struct DrawSet {};
// Used as a resource, a component and a message, depending on the test.
struct Counter {
    int n = 0;
};
// Carries no data: its presence as a resource is what gets tested, and it is also triggered as an
// event.
struct Flag {};

// A system that appends `name` to the Trace resource.
auto mark(std::string name) {
    return named([name](ResMut<Trace> t) { t.edit().lines.push_back(name); }, name);
}

// An app with a trace and a steady 60 Hz clock.
struct TestApp : App {
    // Systems made by mark() ask for Trace, so it has to exist before the first frame. A test may
    // insert another time strategy to replace this step.
    TestApp() {
        insert_resource(Trace{});
        insert_resource(TimeUpdateStrategy{Seconds{1.0 / 60.0}});
    }
};
// The reference points into the app's own resource, so it must not outlive the app.
const std::vector<std::string>& trace(App& app) { return app.world().resource<Trace>()->lines; }
}  // namespace

TEST(App, StagesRunInFrameOrderAndStartupOnce) {
    TestApp app;
    // The stages are registered in exactly the reverse of their running order, so registration
    // order cannot produce the expected trace.
    for (auto [stage, name] : std::vector<std::pair<Stage, std::string>>{{Last, "last"},
                                                                          {PostUpdate, "post"},
                                                                          {Update, "update"},
                                                                          {StateTransition, "transition"},
                                                                          {PreUpdate, "pre"},
                                                                          {First, "first"},
                                                                          {PostStartup, "poststartup"},
                                                                          {Startup, "startup"},
                                                                          {PreStartup, "prestartup"}})
        app.add_systems(stage, mark(name));
    app.update();
    app.update();
    // Nine entries come from the first frame and six from the second, as the three startup stages
    // do not run again.
    EXPECT_EQ(trace(app), (std::vector<std::string>{"prestartup", "startup", "poststartup", "first", "pre", "transition",
                                                    "update", "post", "last", "first", "pre", "transition", "update",
                                                    "post", "last"}));
}

TEST(App, PluginsBuildImmediatelyInOrderAndMayNest) {
    std::vector<std::string> built;
    struct Inner {
        std::vector<std::string>* built;
        void build(App&) { built->push_back("inner"); }
    };
    // "outer-end" is written after "inner", which shows that add_plugin finishes the nested build
    // before it returns.
    struct Outer {
        std::vector<std::string>* built;
        void build(App& app) {
            built->push_back("outer");
            app.add_plugin(Inner{built});
            built->push_back("outer-end");
        }
    };
    App app;
    app.add_plugin(Outer{&built});
    app.add_plugin([&](App&) { built.push_back("lambda"); });
    EXPECT_EQ(built, (std::vector<std::string>{"outer", "inner", "outer-end", "lambda"}));

    // The app names them in the order their builds began, the nested one
    // right after the plugin that added it.
    const auto& names = app.plugin_names();
    ASSERT_EQ(names.size(), 3u);
    // Only the end of the name is compared, because the text before a local type's name varies
    // between compilers.
    EXPECT_TRUE(names[0].ends_with("::Outer")) << names[0];
    EXPECT_TRUE(names[1].ends_with("::Inner")) << names[1];
    EXPECT_NE(names[2].find("lambda"), std::string::npos) << names[2];
}

TEST(Schedule, SetsOrderSystemsAcrossPluginsRegardlessOfRegistration) {
    TestApp app;
    // "draw" is registered first but must wait for "anim", which comes last. Taking the earliest
    // registered system that is free to run gives the trace: "free" has no constraint, "anim" is
    // then the only one not waiting, and after it "draw" comes before "after-anim".
    app.add_systems(Update, mark("draw")).in_set<DrawSet>();
    app.add_systems(Update, mark("free"));
    app.add_systems(Update, mark("after-anim")).after<AnimationSet>();
    app.add_systems(Update, mark("anim")).in_set<AnimationSet>();
    app.configure_sets(Update, set<AnimationSet>().before<DrawSet>());
    app.update();
    EXPECT_EQ(trace(app), (std::vector<std::string>{"free", "anim", "draw", "after-anim"}));
}

TEST(Schedule, EnumValuesNameSetsToo) {
    enum class Step { Read, Apply };
    TestApp app;
    // "apply" is registered first, so only the constraint on "read" can put them in the expected
    // order.
    app.add_systems(Update, mark("apply")).in_set(Step::Apply);
    app.add_systems(Update, mark("read")).in_set(Step::Read).before(Step::Apply);
    app.update();
    EXPECT_EQ(trace(app), (std::vector<std::string>{"read", "apply"}));
}

TEST(Schedule, CyclesAndUnknownSetsAreErrorsAtBuild) {
    {
        TestApp app;
        // Each system is ordered before the set that holds the other one, so neither can go first.
        // Adding them succeeds, and the error comes from the first update.
        app.add_systems(Update, mark("a")).in_set<AnimationSet>().before<DrawSet>();
        app.add_systems(Update, mark("b")).in_set<DrawSet>().before<AnimationSet>();
        try {
            app.update();
            FAIL() << "no error";
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find("cycle"), std::string::npos) << e.what();
        }
    }
    {
        TestApp app;
        // No system belongs to AnimationSet in this app. The constraint must raise an error that
        // names the set, because ignoring it would hide a misspelled or missing one.
        app.add_systems(Update, mark("a")).after<AnimationSet>();
        try {
            app.update();
            FAIL() << "no error";
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find("AnimationSet"), std::string::npos) << e.what();
        }
    }
}

TEST(Schedule, ChainAppliesCommandsBetweenMembers) {
    TestApp app;
    std::vector<int> seen;
    // The second member counts the entity spawned by the first, and the fourth finds the resource
    // inserted by the third. If commands were held back until the end of the chain, both readings
    // would be 0.
    app.add_systems(Update, chain([](Commands c) { c.spawn(Counter{1}); },
                                  [&](Query<const Counter&> q) { seen.push_back(int(q.count())); },
                                  [](Commands c) { c.insert_resource(Flag{}); },
                                  [&](OptRes<Flag> f) { seen.push_back(f ? 1 : 0); }));
    app.update();
    EXPECT_EQ(seen, (std::vector<int>{1, 1}));
}

TEST(Schedule, CommandsApplyAfterEachSystemInFifoOrder) {
    TestApp app;
    // The second insert replaces the first, so 2 shows that commands apply in the order they were
    // queued. The reader has no explicit constraint and depends on being registered after the
    // writer.
    app.add_systems(Update, [](Commands c) {
        c.insert_resource(Counter{1});
        c.insert_resource(Counter{2});
    });
    int seen = 0;
    app.add_systems(Update, [&](Res<Counter> c) { seen = c->n; });
    app.update();
    EXPECT_EQ(seen, 2);
}

TEST(RunConditions, GroupConditionIsCheckedOnceAndConjunctionShortCircuits) {
    TestApp app;
    int evaluated_right = 0, group_checks = 0, runs = 0;
    Condition counting = [&]() {
        ++group_checks;
        return true;
    };
    // One condition guards three systems: a single check must let all three run. A check for each
    // system would count 3.
    app.add_systems(Update, group([&]() { ++runs; }, [&]() { ++runs; }, [&]() { ++runs; })).run_if(counting);
    Condition right = [&]() {
        ++evaluated_right;
        return true;
    };
    int guarded = 0;
    // While Flag is absent, the left side decides the result and the right side must not be
    // evaluated. Once the resource is inserted, the next frame evaluates it once and the system
    // runs.
    app.add_systems(Update, [&]() { ++guarded; }).run_if(resource_exists<Flag>() && right);
    app.update();
    EXPECT_EQ(group_checks, 1);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(evaluated_right, 0);
    EXPECT_EQ(guarded, 0);
    app.insert_resource(Flag{});
    app.update();
    EXPECT_EQ(evaluated_right, 1);
    EXPECT_EQ(guarded, 1);
}

TEST(RunConditions, ResourceAndComponentConditions) {
    struct Case {
        const char* name;
        Condition condition;
        std::vector<bool> expected;  // per frame: absent, inserted, unchanged, removed
    };
    std::vector<Case> cases = {
        {"exists", resource_exists<Counter>(), {false, true, true, false}},
        {"absent", resource_absent<Counter>(), {true, false, false, true}},
        {"changed", resource_changed<Counter>(), {false, true, false, false}},
        {"any_with", any_with_component<Counter>(), {false, true, true, false}},
    };
    // Each condition gets an app of its own, so change tracking and resources start afresh.
    for (auto& c : cases) {
        TestApp app;
        std::vector<bool> ran;
        bool this_frame = false;
        app.add_systems(Update, [&]() { this_frame = true; }).run_if(c.condition);
        Entity e;
        for (int frame = 0; frame < 4; ++frame) {
            // The world is edited before the update, so frame 1 already sees the insertion and
            // frame 3 the removal. Both a resource and an entity are added, because the last
            // condition looks for a component and the others for a resource.
            if (frame == 1) {
                app.insert_resource(Counter{});
                e = app.world().spawn(Counter{});
            }
            if (frame == 3) {
                app.world().remove_resource<Counter>();
                app.world().despawn(e);
            }
            // Cleared before each frame, or a run from the frame before would be counted again.
            this_frame = false;
            app.update();
            ran.push_back(this_frame);
        }
        EXPECT_EQ(ran, c.expected) << c.name;
    }
}

TEST(RunConditions, TimersOnGameAndRealTime) {
    TestApp app;
    app.insert_resource(TimeUpdateStrategy{Seconds{0.1}});
    int game = 0, real = 0;
    app.add_systems(Update, [&]() { ++game; }).run_if(on_timer(Seconds{0.25}));
    app.add_systems(Update, [&]() { ++real; }).run_if(on_real_timer(Seconds{0.5}));
    // The game timer fires at 0.3, 0.5, 0.8 and 1.0 s, four times, because the time left over is
    // carried into the next period. Starting from zero after each firing would give only 0.3, 0.6
    // and 0.9. The real-time timer also follows the fixed step and fires at 0.5 and 1.0 s.
    for (int i = 0; i < 10; ++i) app.update();  // 1.0 s
    EXPECT_EQ(game, 4);
    EXPECT_EQ(real, 2);
}

TEST(App, ExitEndsRunWithTheStatus) {
    TestApp app;
    app.add_systems(Update, [](Local<int> frames, MessageWriter<AppExit> exit) {
        // The Local keeps its value between frames and starts at 0, so the message goes out in the
        // third frame. run() has no other reason to return here.
        if (++*frames == 3) exit.write(AppExit{7});
    });
    EXPECT_EQ(app.run(), 7);
}

TEST(App, FailingSystemsAreReportedAndTheFrameGoesOn) {
    TestApp app;
    std::vector<std::string> reports;
    // The handler receives what kind of thing failed and its name. It covers returned errors as
    // well as thrown exceptions: the first system returns an Error, while the observer and the
    // command throw.
    app.world().set_error_handler(
        [&](const ErrorContext& c) { reports.push_back(std::string(c.kind) + " " + std::string(c.name)); });
    app.add_systems(Update, +[]() -> Result { return Error{"bad"}; }).named("net::poll_login");
    app.add_observer(named([](Trigger<Flag>) -> Result { throw std::runtime_error("x"); }, "ui::on_flag"));
    // The trigger is queued before "save_file", which fixes the order of their reports. The
    // observer's failure must not stop the command queued after it.
    app.add_systems(Update, [](Commands c) {
        c.trigger(Flag{});
        c.push("save_file", [](World&) { throw std::runtime_error("disk full"); });
    });
    app.add_systems(Update, mark("still-runs"));
    app.update();
    EXPECT_EQ(reports,
              (std::vector<std::string>{"system net::poll_login", "observer ui::on_flag", "command save_file"}));
    EXPECT_EQ(trace(app), std::vector<std::string>{"still-runs"});
}

TEST(Messages, AppSwapsBuffersSoNothingLeaksPastTwoFrames) {
    TestApp app;
    app.add_message<Counter>();
    std::vector<int> got;
    bool write = true;
    app.add_systems(PreUpdate, [&](MessageWriter<Counter> w) {
        if (write) w.write(Counter{1});
        write = false;
    });
    // A reader that only runs on the third frame sees nothing.
    app.add_systems(Update, [&](MessageReader<Counter> r, Local<int> frame) {
        // Before its third frame this reader runs but does not call read(), so it has consumed
        // nothing. The message from the first frame must be gone by then because of its age, not
        // because it was read.
        if (++*frame == 3)
            for (auto* m : r.read()) got.push_back(m->n);
    });
    std::vector<int> every;
    // Reads in every frame, the one of the write included. The message stays buffered beyond that
    // frame, so the single 1 expected below shows that a reader does not get the same message
    // twice.
    app.add_systems(Last, [&](MessageReader<Counter> r) {
        for (auto* m : r.read()) every.push_back(m->n);
    });
    for (int i = 0; i < 3; ++i) app.update();
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(every, std::vector<int>{1});
}
