// The schedule's two checks on how systems were registered: required
// parameters that are missing when a system runs, and pairs of systems in
// one stage that write the same data with no order between them.
#include "engine/app/app.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace engine {
namespace {

struct Pos {
    int x = 0;
};
struct Score {
    int value = 0;
};
struct Absent {};
struct Between {};
struct Tag {};
struct Other {};
struct Ping {};

// Restores the process-wide policy the test harness set.
struct PolicyScope {
    // The member initialiser reads the old policy before the body sets the new one; swapping the
    // two steps would save the new value and restore nothing.
    explicit PolicyScope(MissingParam p) : saved(missing_param_policy()) { set_missing_param_policy(p); }
    ~PolicyScope() { set_missing_param_policy(saved); }
    MissingParam saved;
};

// The system's body is empty: what fails is obtaining its parameter, which happens when update()
// reaches the system, not when it is added.
void run_without_the_resource() {
    App app;
    app.add_systems(Update, named([](Res<Absent>) {}, "needs_absent"));
    app.update();
}
void read_an_unregistered_message() {
    App app;
    app.add_systems(Update, named([](MessageReader<Ping>) {}, "reads_ping"));
    app.update();
}

TEST(MissingParams, FailTheTestWhenRequired) {
    // The macro passes if exactly one non-fatal failure is raised and its text contains this part,
    // so the system's name and the kind of the missing data are both checked.
    EXPECT_NONFATAL_FAILURE(run_without_the_resource(), "system needs_absent cannot run: resource");
    EXPECT_NONFATAL_FAILURE(read_an_unregistered_message(), "system reads_ping cannot run: message");
}

TEST(MissingParams, SaidToBeOptionalTheyDoNotFail) {
    App app;
    int ran = 0;
    // The condition has to be tested before the parameter is fetched; otherwise the first update
    // would already report the missing resource.
    app.add_systems(Update, [&](Res<Absent>) { ++ran; }).run_if(resource_exists<Absent>());
    // An optional parameter does not hold the system back. It tests false while the resource is
    // absent, so this system runs in both updates and adds 100, then 10.
    app.add_systems(Update, [&](OptRes<Absent> a) { ran += a ? 10 : 100; });
    app.update();
    EXPECT_EQ(ran, 100);
    app.insert_resource(Absent{});
    app.update();
    // The second update adds 1 from the guarded system and 10 from the optional one: 100 + 1 + 10
    // = 111.
    EXPECT_EQ(ran, 100 + 1 + 10);
}

TEST(MissingParams, ReleasePolicySkipsTheRun) {
    // Declared before anything runs and undone by its destructor, so the following tests get the
    // harness's policy back even if this one ends early.
    PolicyScope warn(MissingParam::Warn);
    App app;
    int ran = 0;
    app.add_systems(Update, [&](ResMut<Absent>) { ++ran; });
    app.update();
    app.update();
    EXPECT_EQ(ran, 0);
    // Two skipped runs have not disabled the system: the parameter is looked up again in each
    // update, so it runs once the resource exists.
    app.insert_resource(Absent{});
    app.update();
    EXPECT_EQ(ran, 1);
}

// These systems are registered but never run. The conflict check works from their parameter types,
// so the signatures are the test data and the bodies stay empty.
void writes_pos_a(Query<Mut<Pos>>) {}
// Matches every entity, with or without Pos, and still counts as a writer of Pos where it is
// present.
void writes_pos_b(Query<Entity, Opt<Mut<Pos>>>) {}
void reads_pos(Query<const Pos&>) {}
void writes_score(ResMut<Score>) {}
void maybe_writes_score(OptResMut<Score>) {}
void exclusive(World&) {}
// The same component through queries that do or do not exclude each other.
void writes_tagged(Query<Mut<Pos>, With<Tag>>) {}
void writes_untagged(Query<Mut<Pos>, Without<Tag>>) {}
void writes_other_untagged(Query<Mut<Pos>, Without<Other>>) {}
// Fetching Tag as a plain item requires the entity to have it, which rules out the same entities
// as With<Tag> does.
void writes_pos_of_tag_holders(Query<Mut<Pos>, const Tag&>) {}
void writes_pos_of_changed_tags(Query<Mut<Pos>, Changed<Tag>>) {}
void writes_untagged_single(Single<Mut<Pos>, Without<Tag>>) {}
// An entity holding Other but no Tag matches here and also matches Without<Tag>, so the two
// queries can meet on it.
void writes_pos_either_way(Query<Mut<Pos>, Or<With<Tag>, With<Other>>>) {}
// The first query requires Tag and the second forbids it. Both facts must stay with their own
// query: merged for the whole system they would contradict each other and hide the write to Pos.
void writes_tag_and_untagged_pos(Query<Mut<Tag>>, Query<Mut<Pos>, Without<Tag>>) {}
void writes_score_and_untagged_pos(ResMut<Score>, Query<Mut<Pos>, Without<Tag>>) {}

TEST(ScheduleConflicts, ReportUnorderedWritersOfTheSameData) {
    // The add function registers the systems of one case. The report lists the exact lines
    // expected, in the form "stage: first / second: data" with the systems in registration order;
    // an empty list means no conflict.
    struct Case {
        const char* name;
        std::function<void(App&)> add;
        std::vector<std::string> report;
    };
    const Case cases[] = {
        {"two unordered component writers",
         [](App& a) {
             a.add_systems(Update, named<&writes_pos_a>());
             a.add_systems(Update, named<&writes_pos_b>());
         },
         {"Update: engine::writes_pos_a / engine::writes_pos_b: engine::(anonymous namespace)::Pos"}},
        {"two unordered resource writers",
         [](App& a) { a.add_systems(Update, group(named<&writes_score>(), named<&maybe_writes_score>())); },
         {"Update: engine::writes_score / engine::maybe_writes_score: resource engine::(anonymous namespace)::Score"}},
        {"chained", [](App& a) { a.add_systems(Update, chain(named<&writes_pos_a>(), named<&writes_pos_b>())); }, {}},
        {"ordered through a set, transitively",
         [](App& a) {
             // Registered in the reverse of the order they run in, so the order can come only from
             // the set: writes_pos_a, then reads_pos in Between, then writes_pos_b. The two
             // writers are never related directly.
             a.add_systems(Update, named<&writes_pos_b>()).after<Between>();
             a.add_systems(Update, named<&reads_pos>()).in_set<Between>();
             a.add_systems(Update, named<&writes_pos_a>()).before<Between>();
         },
         {}},
        {"a reader and a writer", [](App& a) { a.add_systems(Update, group(named<&writes_pos_a>(), named<&reads_pos>())); },
         {}},
        {"different stages",
         [](App& a) {
             a.add_systems(Update, named<&writes_pos_a>());
             a.add_systems(PostUpdate, named<&writes_pos_b>());
         },
         {}},
        {"exclusive systems are left out",
         [](App& a) { a.add_systems(Update, group(named<&exclusive>(), named<&writes_pos_a>())); }, {}},
        {"With<A> and Without<A> cannot meet",
         [](App& a) { a.add_systems(Update, group(named<&writes_tagged>(), named<&writes_untagged>())); }, {}},
        {"an item of A and Without<A> cannot meet",
         [](App& a) { a.add_systems(Update, group(named<&writes_pos_of_tag_holders>(), named<&writes_untagged>())); },
         {}},
        {"Changed<A> and Without<A> cannot meet",
         [](App& a) { a.add_systems(Update, group(named<&writes_untagged_single>(), named<&writes_pos_of_changed_tags>())); },
         {}},
        {"Without<A> against an unfiltered writer",
         [](App& a) { a.add_systems(Update, group(named<&writes_untagged>(), named<&writes_pos_a>())); },
         {"Update: engine::writes_untagged / engine::writes_pos_a: engine::(anonymous namespace)::Pos"}},
        {"Without<A> against an optional writer, which may reach entities with A",
         [](App& a) { a.add_systems(Update, group(named<&writes_pos_b>(), named<&writes_untagged>())); },
         {"Update: engine::writes_pos_b / engine::writes_untagged: engine::(anonymous namespace)::Pos"}},
        {"With<A> and Without<B> can meet",
         [](App& a) { a.add_systems(Update, group(named<&writes_tagged>(), named<&writes_other_untagged>())); },
         {"Update: engine::writes_tagged / engine::writes_other_untagged: engine::(anonymous namespace)::Pos"}},
        {"Or<With<A>, ...> demands no A",
         [](App& a) { a.add_systems(Update, group(named<&writes_pos_either_way>(), named<&writes_untagged>())); },
         {"Update: engine::writes_pos_either_way / engine::writes_untagged: engine::(anonymous namespace)::Pos"}},
        {"a filter applies to its own query only",
         [](App& a) { a.add_systems(Update, group(named<&writes_tag_and_untagged_pos>(), named<&writes_pos_a>())); },
         {"Update: engine::writes_tag_and_untagged_pos / engine::writes_pos_a: engine::(anonymous namespace)::Pos"}},
        {"a query's filter does not hide a resource write",
         [](App& a) { a.add_systems(Update, group(named<&writes_score_and_untagged_pos>(), named<&writes_score>())); },
         {"Update: engine::writes_score_and_untagged_pos / engine::writes_score: resource engine::(anonymous namespace)::Score"}},
        {"ordered despite able to meet",
         [](App& a) { a.add_systems(Update, chain(named<&writes_tagged>(), named<&writes_other_untagged>())); }, {}},
    };
    // Each case gets its own App, so systems of one case cannot conflict with those of another. No
    // update() is needed, since the check reads the registrations.
    for (const auto& c : cases) {
        App app;
        c.add(app);
        EXPECT_EQ(app.schedule_conflicts(), c.report) << c.name;
    }
}

}  // namespace
}  // namespace engine
