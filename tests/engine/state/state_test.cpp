/*
 * Runs small apps frame by frame and checks when state requests land, in which order exit and
 * enter systems run, and when their commands take effect. StateApp sets up a top-level Mode, a
 * MenuPage that exists only within Mode::Menu, and two states computed from them. A test writes a
 * PendingState, calls update(), then reads the State resources or the lines that systems left in
 * Trace. The first update enters Loading, so it comes before any move to another mode.
 */
#include "engine/app/app.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace engine;

namespace {

enum class Mode { Loading, Menu, Joining, Playing };
// Form stands first, which makes it the value of MenuPage{}; the tests expect a newly created page
// to be Form.
enum class MenuPage { Form, Busy, List, Entering };

// Has no data, so any two values are equal and only presence can change. Going from Menu to
// Joining yields an equal value and must not count as a transition; nullopt means that the state
// does not exist.
struct Backdrop {
    bool operator==(const Backdrop&) const = default;
    static std::optional<Backdrop> compute(std::optional<Mode> mode) {
        if (mode == Mode::Menu || mode == Mode::Joining) return Backdrop{};
        return std::nullopt;
    }
};
struct Spinner {
    bool operator==(const Spinner&) const = default;
    // Registration names only the type, so the sources are told by these parameters. `page` is
    // empty outside Mode::Menu, and comparing an empty optional with a value gives false, so no
    // separate check is needed.
    static std::optional<Spinner> compute(std::optional<Mode> mode, std::optional<MenuPage> page) {
        if (mode == Mode::Joining || page == MenuPage::Busy || page == MenuPage::Entering) return Spinner{};
        return std::nullopt;
    }
};

struct Trace {
    std::vector<std::string> lines;
};
struct Session {
    int id = 0;
};
struct OpenList {};

// The name is copied into the system, which outlives this call, and also names the system itself.
auto mark(std::string name) {
    return named([name](ResMut<Trace> t) { t.edit().lines.push_back(name); }, name);
}

struct StateApp : App {
    StateApp() {
        insert_resource(Trace{});
        insert_resource(TimeUpdateStrategy{Seconds{1.0 / 60.0}});
        init_state(Mode::Loading);
        add_sub_state<MenuPage>(Mode::Menu);
        add_computed_state<Backdrop>();
        add_computed_state<Spinner>();
    }
    // Leaves the trace empty, so each check covers just the frames since the one before.
    std::vector<std::string> take_trace() { return std::exchange(world().resource_mut<Trace>()->edit().lines, {}); }
    void request(Mode m) { world().resource_mut<PendingState<Mode>>()->edit().value = m; }
    // PendingState<MenuPage> exists only while the sub-state does, so call this only when the app
    // is already in Mode::Menu.
    void request(MenuPage p) { world().resource_mut<PendingState<MenuPage>>()->edit().value = p; }
    template <class S>
    std::optional<S> current() {
        // A missing State resource becomes nullopt, which lets tests tell "does not exist" from
        // any value of a sub-state or computed state.
        auto* s = world().resource<State<S>>();
        return s ? std::optional<S>(s->value) : std::nullopt;
    }
};

}  // namespace

TEST(States, RequestsApplyOncePerFrameAfterPreUpdateWithExitBeforeEnter) {
    StateApp app;
    app.add_systems(OnEnter(Mode::Loading), mark("enter loading"));
    app.add_systems(OnExit(Mode::Loading), mark("exit loading"));
    app.add_systems(OnEnter(Mode::Menu), mark("enter menu"));
    app.add_systems(PreUpdate, [](NextState<Mode> next, State<Mode> now, Local<int> frame) {
        // The counter starts at 0 and is raised before the test, so the request is made in the
        // second frame, once Loading has been entered and updated.
        if (++*frame == 2 && now == Mode::Loading) next.set(Mode::Menu);
    });
    app.add_systems(Update, [](State<Mode> s, ResMut<Trace> t) {
        t.edit().lines.push_back(s.value == Mode::Menu ? "update menu" : "update loading");
    });
    EXPECT_EQ(app.current<Mode>(), Mode::Loading);  // exists before the first frame
    app.update();
    EXPECT_EQ(app.take_trace(), (std::vector<std::string>{"enter loading", "update loading"}));
    app.update();  // requested in PreUpdate: applied in the same frame
    EXPECT_EQ(app.take_trace(), (std::vector<std::string>{"exit loading", "enter menu", "update menu"}));

    app.request(Mode::Menu);  // the current value: nothing happens
    app.update();
    EXPECT_EQ(app.take_trace(), std::vector<std::string>{"update menu"});
}

TEST(States, ScopedEntitiesGoAfterOnExitAndItsCommandsBeforeOnEnter) {
    StateApp app;
    app.update();
    Entity scoped = app.world().spawn(StateScoped<Mode>{Mode::Loading});
    // Scoped to a mode that is not current: such an entity must survive both the frames in Loading
    // and the change to Menu, since only leaving its own value removes it.
    Entity kept = app.world().spawn(StateScoped<Mode>{Mode::Menu});
    // Each flag starts at the wrong answer, so the test also fails if one of the two systems never
    // runs.
    bool seen_in_exit = false, seen_in_enter = true;
    app.add_systems(OnExit(Mode::Loading), [&, scoped](Commands c, Query<Entity, With<StateScoped<Mode>>> q) {
        seen_in_exit = q.contains(scoped);
        c.entity(scoped).insert(Session{1});  // applied before the despawn: no warning, no resurrection
    });
    app.add_systems(OnEnter(Mode::Menu), [&, scoped](Query<Entity> q) { seen_in_enter = q.contains(scoped); });
    app.request(Mode::Menu);
    app.update();
    EXPECT_TRUE(seen_in_exit);
    EXPECT_FALSE(seen_in_enter);
    EXPECT_FALSE(app.world().contains(scoped));
    EXPECT_TRUE(app.world().contains(kept));
}

TEST(States, OnExitSystemsAllSeeTheWorldAsTheStageFoundIt) {
    StateApp app;
    app.insert_resource(Session{42});
    std::vector<int> seen;
    // Two clean-ups with no order between them: neither sees the other's commands.
    auto cleanup = [&](OptRes<Session> s, Commands c) {
        // Records -1 if the resource is already gone, which is what the second clean-up would see
        // if the first one's command were applied between them.
        seen.push_back(s ? s->id : -1);
        c.remove_resource<Session>();
    };
    // The same lambda is added twice to get two separate systems with equal claims on the
    // resource.
    app.add_systems(OnExit(Mode::Loading), cleanup);
    app.add_systems(OnExit(Mode::Loading), cleanup);
    app.update();
    app.request(Mode::Menu);
    app.update();
    EXPECT_EQ(seen, (std::vector<int>{42, 42}));
    EXPECT_FALSE(app.world().has_resource<Session>());
}

TEST(States, ChainInsideATransitionStageStillSyncsBetweenMembers) {
    StateApp app;
    std::vector<int> seen;
    app.add_systems(OnEnter(Mode::Menu), chain([](Commands c) { c.insert_resource(Session{5}); },
                                               [&](OptRes<Session> s) { seen.push_back(s ? s->id : -1); }));
    app.add_systems(OnEnter(Mode::Menu), [&](OptRes<Session> s) { seen.push_back(s ? s->id : -1); });
    app.update();
    app.request(Mode::Menu);
    app.update();
    // The chain's second member sees the first one's commands; the unordered
    // system registered after it runs later and sees them too (applied at the sync).
    EXPECT_EQ(seen, (std::vector<int>{5, 5}));
}

// Steps of a transition that several plugins fill: a step configured
// after_applied another sees what the earlier step spawned; a step merely
// ordered after it still sees the world as the transition found it.
enum class EnterStep { Build, Fill, Late };

TEST(States, AStepAfterAppliedAnotherSeesItsCommandsInsideATransition) {
    StateApp app;
    std::vector<std::pair<std::string, int>> seen;
    auto look = [&](std::string who) {
        // `who` is captured by value because it ends with the call to look(), while `seen` belongs
        // to the test and is shared by both systems.
        return [&seen, who](OptRes<Session> s) { seen.emplace_back(who, s ? s->id : -1); };
    };
    app.configure_sets(OnEnter(Mode::Menu), set(EnterStep::Build),
                       set(EnterStep::Fill).after_applied(EnterStep::Build),
                       set(EnterStep::Late).after(set_key(EnterStep::Build)));
    // Registered first, so each runs as early as its order allows.
    app.add_systems(OnEnter(Mode::Menu), look("late")).in_set(EnterStep::Late);
    app.add_systems(OnEnter(Mode::Menu), look("fill")).in_set(EnterStep::Fill);
    // Registered last on purpose: only the set order can make it run ahead of the other two.
    app.add_systems(OnEnter(Mode::Menu), [](Commands c) { c.insert_resource(Session{5}); }).in_set(EnterStep::Build);
    app.update();
    app.request(Mode::Menu);
    app.update();
    // "late" comes first with -1: a plain `after` waits for Build to run but not for its commands.
    // "fill" has to wait for them and so finds 5.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"late", -1}, {"fill", 5}}));
    EXPECT_EQ(app.world().resource<Session>()->id, 5);
}

TEST(States, RequestMadeInOnEnterWaitsForTheNextFrame) {
    StateApp app;
    app.add_systems(OnEnter(Mode::Menu), [](Commands c, OptRes<OpenList> open) {
        // The page asked for here cannot replace the Form being created in this same transition;
        // the request stays pending until the next update.
        if (open) c.set_state(MenuPage::List);
    });
    // The form is built only when no other page is pending.
    app.add_systems(OnEnter(MenuPage::Form), mark("build form")).run_if(resource_absent<OpenList>());
    app.add_systems(OnExit(MenuPage::Form), mark("leave form"));
    app.add_systems(OnEnter(MenuPage::List), mark("show list"));
    // Inserted before Menu is requested, so that one resource both triggers the request for List
    // and keeps the form from being built.
    app.insert_resource(OpenList{});
    app.update();
    app.request(Mode::Menu);
    app.update();
    EXPECT_EQ(app.current<MenuPage>(), MenuPage::Form);  // created at its default
    // Form was entered, but the run condition held back its build system, so nothing was recorded.
    EXPECT_TRUE(app.take_trace().empty());
    app.update();
    EXPECT_EQ(app.current<MenuPage>(), MenuPage::List);
    // Leaving Form runs its exit systems even though the form was never built, so a clean-up there
    // must cope with finding nothing.
    EXPECT_EQ(app.take_trace(), (std::vector<std::string>{"leave form", "show list"}));
}

TEST(States, SubStateExistsOnlyWithItsSourceValue) {
    StateApp app;
    app.add_systems(OnExit(MenuPage::List), mark("exit list"));
    app.add_systems(OnExit(Mode::Menu), mark("exit menu"));
    // The condition must also be false when MenuPage does not exist: the frame that goes to
    // Joining records no "page update".
    app.add_systems(Update, mark("page update")).run_if(in_state(MenuPage::List));
    app.update();
    EXPECT_EQ(app.current<MenuPage>(), std::nullopt);
    app.request(Mode::Menu);
    app.update();
    app.request(MenuPage::List);
    app.update();
    EXPECT_EQ(app.take_trace(), std::vector<std::string>{"page update"});
    app.request(Mode::Joining);
    app.update();
    EXPECT_EQ(app.current<MenuPage>(), std::nullopt);
    // The pending request goes together with the sub-state, so none can linger and land on a later
    // visit to the menu.
    EXPECT_FALSE(app.world().has_resource<PendingState<MenuPage>>());
    // The sub-state leaves before its source.
    EXPECT_EQ(app.take_trace(), (std::vector<std::string>{"exit list", "exit menu"}));
    // Back again: it starts over at its default.
    app.request(Mode::Menu);
    app.update();
    // The page was List when the menu was left, and that is not remembered.
    EXPECT_EQ(app.current<MenuPage>(), MenuPage::Form);
}

TEST(States, ComputedStatesEnterAndExitOnlyWhenTheirValueChanges) {
    StateApp app;
    int backdrop_enters = 0, backdrop_exits = 0, spinner_enters = 0, spinner_exits = 0;
    app.add_systems(OnEnter(Backdrop{}), [&]() { ++backdrop_enters; });
    app.add_systems(OnExit(Backdrop{}), [&]() { ++backdrop_exits; });
    app.add_systems(OnEnter(Spinner{}), [&]() { ++spinner_enters; });
    app.add_systems(OnExit(Spinner{}), [&]() { ++spinner_exits; });
    // An empty mode or page means no request in that step; the two flags are what must exist after
    // its update. Steps build on each other, so the page requests rely on the earlier move to
    // Menu.
    struct Step {
        std::optional<Mode> mode;
        std::optional<MenuPage> page;
        bool backdrop, spinner;
    };
    std::vector<Step> steps = {
        {std::nullopt, std::nullopt, false, false},      // Loading
        {Mode::Menu, std::nullopt, true, false},         // Menu / Form
        {std::nullopt, MenuPage::Busy, true, true},
        {std::nullopt, MenuPage::List, true, false},
        {std::nullopt, MenuPage::Entering, true, true},
        {Mode::Joining, std::nullopt, true, true},       // spinner stays without a break
        {Mode::Playing, std::nullopt, false, false},
    };
    for (const auto& s : steps) {
        if (s.mode) app.request(*s.mode);
        if (s.page) app.request(*s.page);
        app.update();
        EXPECT_EQ(app.current<Backdrop>().has_value(), s.backdrop);
        EXPECT_EQ(app.current<Spinner>().has_value(), s.spinner);
    }
    EXPECT_EQ(backdrop_enters, 1);
    EXPECT_EQ(backdrop_exits, 1);
    // Spinner enters at Busy, leaves at List, enters again at Entering, holds through Joining and
    // leaves at Playing. Backdrop enters once at Menu and leaves once at Playing.
    EXPECT_EQ(spinner_enters, 2);
    EXPECT_EQ(spinner_exits, 2);
}

// Plugins may register states derived from a top-level state before the
// top-level state itself is added; they still follow it in the same frame,
// and a request for the sub-state made on entering its source value lands.
TEST(States, DerivedStatesRegisteredBeforeTheirTopLevelSourceFollowItInTheSameFrame) {
    // A bare App, since StateApp would already have registered Mode first.
    App app;
    app.insert_resource(TimeUpdateStrategy{Seconds{1.0 / 60.0}});
    app.add_sub_state<MenuPage>(Mode::Menu);
    app.add_computed_state<Spinner>();
    app.init_state(Mode::Loading);
    app.add_systems(OnEnter(Mode::Menu), [](Commands c) { c.set_state(MenuPage::List); });
    app.update();

    app.world().resource_mut<PendingState<Mode>>()->edit().value = Mode::Menu;
    app.update();
    ASSERT_TRUE(app.world().has_resource<State<MenuPage>>());
    // List was requested while Menu was being entered, but the page still shows its default for
    // this one frame.
    EXPECT_EQ(app.world().resource<State<MenuPage>>()->value, MenuPage::Form);
    app.update();
    EXPECT_EQ(app.world().resource<State<MenuPage>>()->value, MenuPage::List);

    app.world().resource_mut<PendingState<Mode>>()->edit().value = Mode::Joining;
    app.update();
    EXPECT_FALSE(app.world().has_resource<State<MenuPage>>());
    // Menu with List gives no spinner, so Spinner must be created in the very frame in which Mode
    // becomes Joining and MenuPage disappears.
    EXPECT_TRUE(app.world().has_resource<State<Spinner>>());
}
