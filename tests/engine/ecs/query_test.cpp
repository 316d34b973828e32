/*
 * Checks which rows queries select and when change detection reports a write, by running small
 * systems against a fresh World and comparing what they recorded into captured locals. The order
 * of the runs matters: a system's previous run is the baseline that Changed, Added,
 * RemovedComponents and is_changed compare with, so a reader is built once and run repeatedly
 * around the write under test. The first run of a reader reports insertions, which is why it is
 * often spent before the real check. Tests about skipping, failing or return values call run on
 * the system itself instead of going through the helper.
 */
#include "engine/ecs/ecs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace engine;

namespace {
// The equality operator is what lets set_if_neq tell an equal value from a new one.
struct Position {
    int x = 0;
    bool operator==(const Position&) const = default;
};
struct Speed {
    int v = 1;
};
struct Frozen {};
struct Label {
    int id = 0;
};

// Runs a system once and applies its commands, as the scheduler does.
void run(World& w, System& s) {
    // The returned status is dropped, so a skipped system shows up only through what it failed to
    // record.
    s.run(w);
    w.apply(s.meta().commands);
}

// Takes its argument by value, so the caller's vector keeps its order. Entities with different
// component sets live in different tables, and the tests compare sorted values so as not to depend
// on the order in which tables are visited.
std::vector<int> sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}
}  // namespace

TEST(Query, FiltersSelectByPresenceAndAbsence) {
    World w;
    w.spawn(Position{1}, Speed{});
    w.spawn(Position{2}, Speed{}, Frozen{});
    w.spawn(Position{3});
    std::vector<int> moving, all, with_opt;
    // Position 1 is the sole match of q: 2 is dropped by Without<Frozen> and 3 by With<Speed>. The
    // other two queries have no filters and must return all three.
    auto s = make_system([&](Query<const Position&, With<Speed>, Without<Frozen>> q,
                             Query<Entity, const Position&> every, Query<const Position&, const Speed*> opt) {
        for (const Position& p : q) moving.push_back(p.x);
        for (auto [e, p] : every) all.push_back(p.x);
        // A pointer term does not filter; it is null where the component is absent. The sign
        // records that, so entity 3, which has no Speed, is stored as -3.
        for (auto [p, speed] : opt) with_opt.push_back(speed ? p.x : -p.x);
        // Counted after the loops, which shows that iterating does not use a query up.
        EXPECT_EQ(q.count(), 1u);
        EXPECT_EQ(every.count(), 3u);
    });
    run(w, *s);
    EXPECT_EQ(moving, std::vector<int>{1});
    EXPECT_EQ(sorted(all), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(sorted(with_opt), (std::vector<int>{-3, 1, 2}));
}

TEST(Query, OrMatchesEitherFilter) {
    World w;
    w.spawn(Position{1}, Speed{});
    w.spawn(Position{2}, Frozen{});
    w.spawn(Position{3});
    std::vector<int> seen;
    // Entity 3 has neither component, so it is the one left out.
    auto s = make_system([&](Query<const Position&, Or<With<Speed>, With<Frozen>>> q) {
        for (const Position& p : q) seen.push_back(p.x);
    });
    run(w, *s);
    EXPECT_EQ(sorted(seen), (std::vector<int>{1, 2}));
}

TEST(Query, GetContainsAndSingle) {
    World w;
    Entity a = w.spawn(Position{1}, Speed{5});
    Entity b = w.spawn(Position{2});
    auto s = make_system([&](Query<const Position&, With<Speed>> q, Query<Mut<Position>, const Speed&> m) {
        // ASSERT returns from the lambda only, not from the test. A failure here skips the edit
        // below, and the check for 6 after the run then fails as well.
        ASSERT_NE(q.get(a), nullptr);
        EXPECT_EQ(q.get(a)->x, 1);
        EXPECT_EQ(q.get(b), nullptr);
        EXPECT_TRUE(q.contains(a));
        EXPECT_FALSE(q.contains(b));
        ASSERT_NE(q.single(), nullptr);
        // With several terms get returns an optional tuple, so presence is tested with has_value
        // before unpacking.
        auto item = m.get(a);
        ASSERT_TRUE(item.has_value());
        auto [pos, speed] = *item;
        // Position 1 plus Speed 5 gives the 6 expected after the run.
        pos.edit().x += speed.v;
    });
    run(w, *s);
    EXPECT_EQ(w.get<Position>(a)->x, 6);

    w.spawn(Position{9}, Speed{});
    // Starts as true so that the test also fails if the system never runs.
    bool single_seen = true;
    // Entity a and the new one both match now, and single gives null for two matches just as it
    // would for a wrong count of none.
    auto t = make_system([&](Query<const Position&, With<Speed>> q) { single_seen = q.single() != nullptr; });
    run(w, *t);
    EXPECT_FALSE(single_seen);
}

// Change detection is per system: each one sees a change once, an insertion
// counts as a change, reading through Mut marks nothing.
TEST(ChangeDetection, EachSystemSeesEachChangeOnce) {
    World w;
    Entity e = w.spawn(Position{0});
    std::vector<int> a_seen, b_seen, added_seen;
    auto reader_a = make_system([&](Query<const Position&, Changed<Position>> q) {
        for (const Position& p : q) a_seen.push_back(p.x);
    });
    auto reader_b = make_system([&](Query<const Position&, Changed<Position>> q) {
        for (const Position& p : q) b_seen.push_back(p.x);
    });
    auto added = make_system([&](Query<const Position&, Added<Position>> q) {
        for (const Position& p : q) added_seen.push_back(p.x);
    });
    // A negative value keeps the writer from writing, so its first run takes Mut access and only
    // reads.
    int write_value = -1;
    auto writer = make_system([&](Query<Mut<Position>> q) {
        for (Mut<Position> p : q) {
            // Compares first and marks only on a difference: writing 0 over 0 stays invisible,
            // writing 4 over 0 is seen.
            if (write_value >= 0) p.set_if_neq(Position{write_value});
            (void)p->x;  // a read marks nothing
        }
    });

    run(w, *reader_a);  // sees the insertion
    run(w, *added);
    run(w, *writer);     // reads only
    run(w, *reader_a);   // nothing new
    run(w, *reader_b);   // first run: sees the insertion
    write_value = 0;     // same value: set_if_neq does not mark
    run(w, *writer);
    run(w, *reader_a);
    write_value = 4;
    run(w, *writer);
    run(w, *reader_a);
    run(w, *reader_a);
    run(w, *reader_b);
    run(w, *added);  // a change is not an addition
    // The 0 is the insertion and the 4 is the one real write. reader_b gets the same list although
    // it ran later and less often, because its baseline is its own last run and not that of
    // reader_a.
    EXPECT_EQ(a_seen, (std::vector<int>{0, 4}));
    EXPECT_EQ(b_seen, (std::vector<int>{0, 4}));
    EXPECT_EQ(added_seen, std::vector<int>{0});

    // Replacing by insert marks changed, not added.
    w.insert(e, Position{8});
    // Both readers had caught up before the insert, so what they report now comes from it alone.
    run(w, *reader_a);
    run(w, *added);
    EXPECT_EQ(a_seen.back(), 8);
    EXPECT_EQ(added_seen.size(), 1u);
}

TEST(ChangeDetection, BypassAndExplicitMark) {
    World w;
    w.spawn(Position{0});
    int seen = 0;
    // Adds up over runs, so an unchanged total means that the latest run saw nothing.
    auto reader = make_system([&](Query<const Position&, Changed<Position>> q) { seen += int(q.count()); });
    bool mark = false;
    auto writer = make_system([&](Query<Mut<Position>> q) {
        for (Mut<Position> p : q) {
            // Changes the value without marking it; readers learn of it only if set_changed
            // follows.
            p.bypass_change_detection().x += 1;
            if (mark) p.set_changed();
        }
    });
    run(w, *reader);
    ASSERT_EQ(seen, 1);
    run(w, *writer);
    run(w, *reader);
    EXPECT_EQ(seen, 1);
    mark = true;
    run(w, *writer);
    run(w, *reader);
    EXPECT_EQ(seen, 2);
    // Entity{0, 0} is the first entity spawned in a fresh world. Its x is 2 because both writes
    // landed, though only the second was reported.
    EXPECT_EQ((*w.get<Position>(Entity{0, 0})).x, 2);
}

TEST(ChangeDetection, RemovedComponentsSinceLastRun) {
    World w;
    Entity a = w.spawn(Position{}, Label{1});
    Entity b = w.spawn(Position{}, Label{2});
    std::vector<Entity> seen;
    auto reader = make_system([&](RemovedComponents<Position> removed) {
        for (Entity e : removed) seen.push_back(e);
    });
    run(w, *reader);
    EXPECT_TRUE(seen.empty());
    w.remove<Position>(a);
    w.despawn(b);
    run(w, *reader);
    // Losing the component and being despawned are both reported, in the order in which they
    // happened, so the list is compared unsorted.
    EXPECT_EQ(seen, (std::vector<Entity>{a, b}));
    // Each removal is delivered to this reader once; a third run adds nothing.
    run(w, *reader);
    EXPECT_EQ(seen.size(), 2u);
}

TEST(Resources, InsertIfAbsentRemoveAndChanged) {
    World w;
    EXPECT_FALSE(w.remove_resource<Speed>());  // not an error
    w.init_resource<Speed>(Speed{3});
    // The resource exists already, so 9 is dropped and 3 stays.
    w.init_resource<Speed>(Speed{9});
    EXPECT_EQ(w.resource<Speed>()->v, 3);

    std::vector<bool> changed;
    auto reader = make_system([&](Res<Speed> s) { changed.push_back(s.is_changed()); });
    bool write = false;
    // Taking ResMut is not a write; the mark comes from edit. The first run of this system must
    // therefore leave the reader's second entry false.
    auto writer = make_system([&](ResMut<Speed> s) {
        if (write) s.edit().v += 1;
    });
    run(w, *reader);  // inserted: counts as changed
    run(w, *writer);
    run(w, *reader);
    write = true;
    run(w, *writer);
    run(w, *reader);
    EXPECT_EQ(changed, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(w.remove_resource<Speed>());
    EXPECT_FALSE(w.has_resource<Speed>());
}

TEST(Systems, MissingResourceOrNotExactlyOneMatchSkipsTheRun) {
    // Under the release policy; tests/engine/app/schedule_checks_test.cpp
    // shows the missing resource failing a test under the test policy.
    const MissingParam policy = missing_param_policy();
    set_missing_param_policy(MissingParam::Warn);
    World w;
    int runs = 0, single_runs = 0;
    auto needs = make_system([&](Res<Speed>) { ++runs; });
    auto single = make_system([&](Single<Entity, Mut<Position>> s) {
        auto [e, p] = *s;
        p.edit().x = 42;
        ++single_runs;
    });
    // The world is empty: there is no Speed resource for one system and no Position for the other.
    EXPECT_EQ(needs->run(w), RunStatus::Skipped);
    EXPECT_EQ(single->run(w), RunStatus::Skipped);
    w.insert_resource(Speed{});
    Entity e = w.spawn(Position{});
    EXPECT_EQ(needs->run(w), RunStatus::Ran);
    EXPECT_EQ(single->run(w), RunStatus::Ran);
    // A second Position makes the match ambiguous, so a system that ran a moment ago is skipped
    // again and single_runs stays at 1.
    w.spawn(Position{});
    EXPECT_EQ(single->run(w), RunStatus::Skipped);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(single_runs, 1);
    EXPECT_EQ(w.get<Position>(e)->x, 42);
    set_missing_param_policy(policy);
}

TEST(Systems, SingleGivesTheItemDirectly) {
    World w;
    w.spawn(Position{3}, Speed{2});
    int read = 0;
    auto s = make_system([&](Single<const Position&> pos, Single<Mut<Speed>> speed) {
        // The arrow on Single reaches through to the component, even for Mut. The wrapper's own
        // edit needs the star first, as in the next statement, which stores 3 + 2 = 5.
        read = pos->x;
        (*speed).edit().v = pos->x + speed->v;
    });
    EXPECT_EQ(s->run(w), RunStatus::Ran);
    EXPECT_EQ(read, 3);
    EXPECT_EQ(w.get<Speed>(Entity{0, 0})->v, 5);
}

TEST(Systems, LocalStateIsPerSystem) {
    World w;
    // Returns true on exactly the second call that shares one counter. Both systems are made from
    // this same lambda, so shared state would make b return false only by luck of the count: a
    // reaches 2, b must stand at 1.
    auto counter = [](Local<int> n) { return ++*n == 2; };
    auto a = make_system(counter);
    auto b = make_system(counter);
    a->run(w);
    a->run(w);
    b->run(w);
    // value() holds what the latest run returned.
    EXPECT_TRUE(a->value());
    EXPECT_FALSE(b->value());
}

TEST(Systems, ErrorsAndExceptionsReachTheHandlerWithKindAndName) {
    World w;
    std::vector<std::string> reports;
    w.set_error_handler([&](const ErrorContext& c) {
        // The pieces are copied into an owned string, so the report outlives the callback.
        reports.push_back(std::string(c.kind) + " " + std::string(c.name) + ": " + std::string(c.message));
    });
    // A system gets its name either from named() or from the second argument of make_system. A
    // returned Error and a thrown exception end alike: the status is Failed and the handler
    // receives the text.
    auto fails = make_system(named([]() -> Result { return Error{"no map"}; }, "map::load"));
    auto throws = make_system([]() -> Result { throw std::runtime_error("boom"); }, "net::poll");
    EXPECT_EQ(fails->run(w), RunStatus::Failed);
    EXPECT_EQ(throws->run(w), RunStatus::Failed);
    EXPECT_EQ(reports, (std::vector<std::string>{"system map::load: no map", "system net::poll: boom"}));
}

TEST(RequiredComponents, AreInsertedWithDefaultsWhereAbsent) {
    World w;
    // Label comes from the given factory, while Frozen below has none and is default constructed.
    // Spawning Speed alone therefore pulls in Label{7}, which in turn pulls in Frozen.
    w.register_required<Speed, Label>([] { return Label{7}; });
    w.register_required<Label, Frozen>();
    Entity a = w.spawn(Speed{});
    ASSERT_NE(w.get<Label>(a), nullptr);
    EXPECT_EQ(w.get<Label>(a)->id, 7);
    EXPECT_TRUE(w.has<Frozen>(a));  // transitively
    Entity b = w.spawn(Speed{}, Label{3});
    EXPECT_EQ(w.get<Label>(b)->id, 3);  // given values win
}

namespace {
// A minimal relation, so that despawning a member marks its holder changed.
struct Member {
    Entity holder;
    // Names the entity whose list must forget this one when it is despawned.
    Entity relation_up() const { return holder; }
};
struct Members {
    std::vector<Entity> list;
    // Leaves the output empty, so a holder reports nothing below it.
    void relation_down(std::vector<Entity>&) const {}
    // Erases every equal entry and does nothing if the entity is not listed.
    void relation_forget(Entity e) { std::erase(list, e); }
};
}  // namespace

// Change filters skip a table whose columns hold nothing newer than the
// reader's last run. Every way of writing a tick must therefore tell the
// column: a path that forgot would hide its change from the reader. Each
// case writes one entity among neighbours in three tables; the readers must
// see exactly that one, once.
TEST(ChangeDetection, EveryWritePathReachesReadersOfOtherTables) {
    struct Case {
        const char* name;
        std::function<void(World&, Entity target)> write;
        bool changed, added;  // which of the readers sees the target
    };
    const std::vector<Case> cases = {
        {"query Mut edit",
         [](World& w, Entity target) {
             auto s = make_system([&, target](Query<Entity, Mut<Position>> q) {
                 for (auto [e, p] : q)
                     if (e == target) p.edit().x += 1;
             });
             run(w, *s);
         },
         true, false},
        {"world get_mut", [](World& w, Entity t) { w.get_mut<Position>(t)->edit().x += 1; }, true, false},
        {"mark_changed", [](World& w, Entity t) { w.mark_changed<Position>(t); }, true, false},
        {"insert over the value", [](World& w, Entity t) { w.insert(t, Position{42}); }, true, false},
        {"written, then moved to a new table",
         [](World& w, Entity t) {
             // The row leaves for the table that also has Frozen, and its change tick must travel
             // along. Position was there all the time, so this is no addition.
             w.get_mut<Position>(t)->edit().x += 1;
             w.insert(t, Frozen{});
         },
         true, false},
        {"removed from the table, then back",
         [](World& w, Entity t) {
             // The removal ends the old component, so the second insert counts as an addition as
             // well as a change.
             w.remove<Position>(t);
             w.insert(t, Position{7});
         },
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        std::vector<Entity> all;
        // Spawns nine entities in turn over three tables. Index 4 is the second one of the second
        // kind, so the target has a neighbour on either side in its own table.
        for (int i = 0; i < 3; ++i) {
            all.push_back(w.spawn(Position{i}));
            all.push_back(w.spawn(Position{i}, Speed{}));
            all.push_back(w.spawn(Position{i}, Label{i}));
        }
        const Entity target = all[4];  // in the Position + Speed table
        std::vector<Entity> changed, added;
        auto changed_reader = make_system([&](Query<Entity, Changed<Position>> q) {
            for (Entity e : q) changed.push_back(e);
        });
        // Two of the three tables have no Label column, so the Or must still find additions there
        // through Position. No case adds a Label, hence any hit after the spawns comes from
        // Position.
        auto added_reader = make_system([&](Query<Entity, Or<Added<Position>, Added<Label>>> q) {
            for (Entity e : q) added.push_back(e);
        });
        run(w, *changed_reader);  // the spawns
        run(w, *added_reader);
        EXPECT_EQ(changed.size(), all.size());
        EXPECT_EQ(added.size(), all.size());
        changed.clear();
        added.clear();
        c.write(w, target);
        run(w, *changed_reader);
        run(w, *added_reader);
        // Comparing the whole list catches a missed target, a neighbour reported by mistake and a
        // double report alike.
        EXPECT_EQ(changed, c.changed ? std::vector<Entity>{target} : std::vector<Entity>{});
        EXPECT_EQ(added, c.added ? std::vector<Entity>{target} : std::vector<Entity>{});
        changed.clear();
        added.clear();
        run(w, *changed_reader);  // nothing new
        run(w, *added_reader);
        EXPECT_TRUE(changed.empty());
        EXPECT_TRUE(added.empty());
    }
}

TEST(ChangeDetection, RelationForgetMarksTheHolderChanged) {
    World w;
    // These three holders are never touched again and must not be reported. The Label on the
    // fourth puts it in a table of its own.
    for (int i = 0; i < 3; ++i) w.spawn(Members{});
    const Entity holder = w.spawn(Members{}, Label{});
    const Entity member = w.spawn(Member{holder});
    // Spawning the member only names its holder, so the holder's list is filled by hand.
    w.get_mut<Members>(holder)->bypass_change_detection().list.push_back(member);
    std::vector<Entity> seen;
    auto reader = make_system([&](Query<Entity, Changed<Members>> q) {
        for (Entity e : q) seen.push_back(e);
    });
    // Uses up the spawns, so that what follows can only come from the despawn.
    run(w, *reader);
    seen.clear();
    w.despawn(member);
    run(w, *reader);
    EXPECT_EQ(seen, std::vector<Entity>{holder});
    EXPECT_TRUE(w.get<Members>(holder)->list.empty());
}
