/*
 * Checks how changes and events travel through a World: queued commands, observers, component
 * lifecycle events and buffered messages. A system records commands while it runs, and they take
 * effect when its queue is applied, which the run helper does right afterwards. Triggers call
 * observers immediately when made on the World, but wait in the queue when made through Commands.
 * Many tests therefore write into a shared Log resource or a captured vector and compare the whole
 * sequence, because the order is what they test.
 */
#include "engine/ecs/ecs.hpp"
#include "engine/hierarchy/hierarchy.hpp"

#include "engine/log/log.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>

#include <mutex>

#include <string>
#include <vector>

using namespace engine;

namespace {
struct Health {
    int hp = 10;
};
struct Marker {};
struct Ping {
    int n = 0;
};
struct Pong {
    int n = 0;
};
struct Click {
    static constexpr bool propagates = true;
    int button = 0;
};

// Stands in for the schedule: the system runs first, then its queued commands are applied. Without
// the second step no spawn, insert or trigger made through Commands would happen.
void run(World& w, System& s) {
    s.run(w);
    w.apply(s.meta().commands);
}

struct Log {
    std::vector<std::string> lines;
};

// Collects the log lines of every target.
class Capture : public spdlog::sinks::base_sink<std::mutex> {
public:
    // Created and registered on first use, then kept for the whole process, so the sink is added
    // once however many tests call this. Lines logged before that first call are not captured.
    static Capture& instance() {
        static auto sink = [] {
            auto s = std::make_shared<Capture>();
            engine::log::add_sink(s);
            return s;
        }();
        return *sink;
    }
    std::vector<std::string> take() {
        // The base class holds this same mutex while it calls sink_it_, so taking the lines cannot
        // collide with a log call on another thread.
        std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }

protected:
    // The payload is a view into the logger's buffer, valid only during this call, so the text is
    // copied.
    void sink_it_(const spdlog::details::log_msg& msg) override { lines_.emplace_back(msg.payload.begin(), msg.payload.end()); }
    void flush_() override {}

private:
    std::vector<std::string> lines_;
};
}  // namespace

TEST(Commands, SpawnReturnsAnIdAtOnceAndAppliesInOrder) {
    World w;
    Entity spawned;
    auto s = make_system([&](Commands c) {
        // The id is reserved while the system runs, which lets the later commands name the entity
        // before it has any components.
        spawned = c.spawn(Health{5}).id();
        c.entity(spawned).insert(Health{6}, Marker{});  // replaces, FIFO after spawn
        c.entity(spawned).remove<Marker>();
        EXPECT_FALSE(c.world().has<Health>(spawned));  // not applied yet
    });
    run(w, *s);
    ASSERT_TRUE(w.contains(spawned));
    EXPECT_EQ(w.get<Health>(spawned)->hp, 6);
    EXPECT_FALSE(w.has<Marker>(spawned));
}

TEST(Commands, ComponentsNeedOnlyBeMovable) {
    World w;
    Entity e;
    // The queue must move the component from the call into the world; a copy anywhere on the way
    // would not compile for unique_ptr.
    auto s = make_system([&](Commands c) { e = c.spawn(std::make_unique<int>(5)).id(); });
    run(w, *s);
    auto* held = w.get<std::unique_ptr<int>>(e);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(**held, 5);
}

TEST(Commands, VanishedEntityIsSkippedWithoutStoppingTheQueue) {
    World w;
    Entity gone = w.spawn(Health{});
    w.despawn(gone);
    int errors = 0;
    w.set_error_handler([&](const ErrorContext&) { ++errors; });
    auto s = make_system([&](Commands c) {
        c.entity(gone).insert(Marker{});
        c.despawn(gone);
        c.insert_resource(Ping{3});
    });
    // Clears what earlier tests logged, so the count of two below refers to this run alone. It
    // also makes sure the sink is registered.
    Capture::instance().take();
    run(w, *s);
    // A vanished entity is an expected event here: it is logged, and the error handler is not
    // called.
    EXPECT_EQ(errors, 0);
    auto lines = Capture::instance().take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("command insert skipped"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("command despawn skipped"), std::string::npos) << lines[1];
    // The third command was queued behind the two skipped ones, so its effect shows that the queue
    // went on.
    ASSERT_TRUE(w.has_resource<Ping>());
    EXPECT_EQ(w.resource<Ping>()->n, 3);
}

TEST(Observers, RunInRegistrationOrderAndNestedTriggersAfterTheObserver) {
    World w;
    w.insert_resource(Log{});
    w.add_observer([](Trigger<Ping> t, ResMut<Log> log, Commands c) {
        log.edit().lines.push_back("a" + std::to_string(t->n));
        // Queued in the observer's own commands, which are applied once it returns. That is why
        // "a-end" comes before "pong1", and "pong1" before the next Ping observer.
        c.trigger(Pong{t->n});
        log.edit().lines.push_back("a-end");
    });
    w.add_observer([](Trigger<Ping> t, ResMut<Log> log) { log.edit().lines.push_back("b" + std::to_string(t->n)); });
    w.add_observer([](Trigger<Pong> t, ResMut<Log> log) { log.edit().lines.push_back("pong" + std::to_string(t->n)); });
    auto s = make_system([](Commands c) {
        c.trigger(Ping{1});
        c.trigger(Ping{2});
    });
    run(w, *s);
    // Each Ping is finished with everything it set off before the next one starts: "b1" comes
    // before "a2".
    EXPECT_EQ(w.resource<Log>()->lines,
              (std::vector<std::string>{"a1", "a-end", "pong1", "b1", "a2", "a-end", "pong2", "b2"}));
}

TEST(Observers, BubbleUpTheParentsUntilStopped) {
    World w;
    Entity root = w.spawn();
    Entity mid = w.spawn();
    Entity leaf = w.spawn();
    add_child(w, root, mid);
    add_child(w, mid, leaf);
    std::vector<std::string> seen;
    auto record = [&](std::string who) {
        // The name is copied into the returned lambda, because the parameter ends with this call
        // while the observer lives on. The vector is captured by reference and outlives the
        // triggers.
        return [&seen, who](Trigger<Click> t) {
            seen.push_back(who + ":" + std::to_string(t.target().index) + "/" + std::to_string(t.original_target().index));
        };
    };
    w.observe_entity(leaf, record("leaf"));
    w.observe_entity(root, record("root"));
    w.add_observer(record("global"));
    w.trigger_at(Click{}, leaf);
    auto id = [](Entity e) { return std::to_string(e.index); };
    std::string o = id(leaf);
    // At the leaf its own observer runs before the global one. The event then passes mid, which
    // has no observer yet, and reaches root. The global observer runs once, for the leaf, and not
    // again for each ancestor; target() changes on the way up while original_target() stays the
    // leaf.
    EXPECT_EQ(seen, (std::vector<std::string>{"leaf:" + o + "/" + o, "global:" + o + "/" + o,
                                              "root:" + id(root) + "/" + o}));

    seen.clear();
    w.observe_entity(mid, [&](Trigger<Click> t) {
        seen.push_back("mid-stops");
        // Ends the climb after this entity, so root, still observing from the first part, is not
        // called.
        t.propagate(false);
    });
    w.trigger_at(Click{}, leaf);
    EXPECT_EQ(seen.back(), "mid-stops");
    EXPECT_EQ(seen.size(), 3u);  // leaf, global, mid; root never hears it
}

TEST(Observers, EntityObserversCaptureValuesAndGoWithTheEntity) {
    World w;
    w.insert_resource(Log{});
    Entity button = w.spawn();
    auto s = make_system([&](Commands c) {
        int id = 42;
        // The id is captured by value, since the observer is attached and called after this
        // system's body has returned.
        c.entity(button).observe([id](Trigger<Click>, ResMut<Log> log) { log.edit().lines.push_back(std::to_string(id)); });
    });
    run(w, *s);
    w.trigger_at(Click{}, button);
    EXPECT_EQ(w.resource<Log>()->lines, std::vector<std::string>{"42"});
    w.despawn(button);
    Entity reuse = w.spawn();  // same index, new generation
    // The reused index is what makes the test meaningful: observers stored by index alone would
    // fire for the new entity.
    ASSERT_EQ(reuse.index, button.index);
    w.trigger_at(Click{}, reuse);
    EXPECT_EQ(w.resource<Log>()->lines.size(), 1u);
}

TEST(Lifecycle, AddInsertRemoveAndDespawnWithTheValueReadable) {
    World w;
    w.insert_resource(Log{});
    w.add_observer([](Trigger<OnAdd<Health>> t, Query<const Health&> q, ResMut<Log> log) {
        log.edit().lines.push_back("add " + std::to_string(q.get(t.target())->hp));
    });
    w.add_observer([](Trigger<OnInsert<Health>> t, Query<const Health&> q, ResMut<Log> log) {
        log.edit().lines.push_back("insert " + std::to_string(q.get(t.target())->hp));
    });
    w.add_observer([](Trigger<OnRemove<Health>> t, Query<const Health&> q, ResMut<Log> log, Commands c) {
        // The observer has to run before the component is taken out, otherwise the query could not
        // find the value.
        log.edit().lines.push_back("remove " + std::to_string(q.get(t.target())->hp));
        c.spawn(Marker{});  // deferred until the removal is complete
    });
    Entity e = w.spawn(Health{1});
    // Health is already present, so this fires OnInsert but not OnAdd, and it does not fire
    // OnRemove for the replaced value.
    w.insert(e, Health{2});
    w.remove<Health>(e);
    w.insert(e, Health{3});
    w.despawn(e);
    EXPECT_EQ(w.resource<Log>()->lines, (std::vector<std::string>{"add 1", "insert 1", "insert 2", "remove 2", "add 3",
                                                                   "insert 3", "remove 3"}));
    // One marker comes from the remove and one from the despawn; the entity itself is gone.
    EXPECT_EQ(w.entity_count(), 2u);  // the two markers
}

TEST(Lifecycle, AnEntitysOwnObserverHearsItsDespawn) {
    World w;
    w.insert_resource(Log{});
    Entity e = w.spawn(Health{4});
    w.observe_entity(e, [](Trigger<OnRemove<Health>> t, Query<const Health&> q, ResMut<Log> log) {
        // Despawning must fire OnRemove while the entity's own observers still exist; dropping
        // them first would lose this call.
        log.edit().lines.push_back("own " + std::to_string(q.get(t.target())->hp));
    });
    Entity other = w.spawn(Health{9});
    w.despawn(other);  // not watched
    w.despawn(e);
    EXPECT_EQ(w.resource<Log>()->lines, std::vector<std::string>{"own 4"});
}

TEST(Lifecycle, DespawnTakesTheDescendantsAndFiresForEach) {
    World w;
    int removed = 0;
    w.add_observer([&](Trigger<OnRemove<Health>>) { ++removed; });
    Entity root = w.spawn(Health{});
    Entity child = w.spawn(Health{});
    Entity grandchild = w.spawn(Health{});
    Entity other = w.spawn(Health{});
    add_child(w, root, child);
    add_child(w, child, grandchild);
    // Gives the unrelated entity a child too, so the despawn runs beside a second hierarchy that
    // it must leave alone.
    add_child(w, other, w.spawn());
    w.despawn(root);
    EXPECT_FALSE(w.contains(child));
    EXPECT_FALSE(w.contains(grandchild));
    EXPECT_TRUE(w.contains(other));
    // Root, child and grandchild, one event each.
    EXPECT_EQ(removed, 3);
}

TEST(Messages, EachReaderSeesEachMessageOnceWithinTheBufferRule) {
    World w;
    w.insert_resource(Messages<Ping>{});
    std::vector<int> a, b;
    // Local survives between runs, so successive runs write 1, 2 and 3.
    auto writer = make_system([](MessageWriter<Ping> out, Local<int> n) { out.write(Ping{++*n}); });
    auto reader_a = make_system([&](MessageReader<Ping> in) {
        for (const Ping* p : in.read()) a.push_back(p->n);
    });
    auto reader_b = make_system([&](MessageReader<Ping> in) {
        for (const Ping* p : in.read()) b.push_back(p->n);
    });
    // Stands for the end of a frame. Each update swaps the buffers, so a message can still be read
    // after one swap and is gone after two.
    auto frame = [&] { w.resource_mut<Messages<Ping>>()->edit().update(); };
    run(w, *writer);  // 1
    run(w, *reader_a);
    // Reads nothing: each reader keeps its own position, and this one is already past message 1.
    run(w, *reader_a);
    frame();
    run(w, *writer);  // 2
    run(w, *reader_a);
    run(w, *reader_b);  // late reader still gets 1 (previous frame) and 2
    // Two swaps discard message 2, which both readers have seen by now.
    frame();
    frame();
    run(w, *writer);  // 3
    frame();
    frame();
    // This reader was never run while 3 was buffered, so it misses the message for good and finds
    // nothing to read.
    run(w, *reader_b);  // 3 has aged out after two swaps
    EXPECT_EQ(a, (std::vector<int>{1, 2}));
    EXPECT_EQ(b, (std::vector<int>{1, 2}));
}
