// The combat target with its square, attacker marks, the hover outline, and
// the keys that reach them (Escape, walking) through the app's frames.
#include "src/game_ui/chat/events.hpp"
#include "src/game_ui/chat/state.hpp"
#include "src/game_ui/context_menu.hpp"
#include "src/game_ui/modal.hpp"
#include "src/player/attacker_mark.hpp"
#include "src/player/hover_feedback.hpp"
#include "src/player/interaction/intent.hpp"
#include "src/player/keyboard.hpp"
#include "src/player/movement.hpp"
#include "src/player/pathfinding.hpp"
#include "src/player/target.hpp"
#include "tests/player/player_app.hpp"

#include "engine/hierarchy/components.hpp"
#include "engine/render/components.hpp"
#include "engine/ui/text_input.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::input::KeyCode;
using network::messages::AgentId;
using player::target::CombatTarget;
using player::target::TargetSquare;
using namespace std::chrono_literals;

// Creatures 1 and 2 are bare entities registered on the map, which is enough for a square to be
// attached to them. Every interaction intent is recorded in order, so a test can check what an
// action asks for as well as what it shows.
class Marks : public testing::Test {
protected:
    Marks() {
        app.map.app.add_observer([this](engine::Trigger<player::interaction::intent::InteractionIntent> i) {
            intents.push_back(i.event());
        });
        a = creature(1);
        b = creature(2);
    }
    // Registering the entity under its id is what makes the creature known: ids never passed
    // through here, such as 9 and 77, stand for creatures out of view.
    engine::Entity creature(std::uint16_t id) {
        const engine::Entity e = app.world().spawn(engine::Transform{}, engine::Visibility::Inherited);
        app.res<map::storage::Map>().set_agent_entity(AgentId{id}, e);
        return e;
    }
    // The entities with T and their parents.
    template <class T>
    std::vector<engine::Entity> parents_of() {
        // One entry for each mark, not for each marked creature: two squares on the same creature
        // give its entity twice, so comparing with a one-element list also rules out duplicates.
        std::vector<engine::Entity> out;
        for (auto [e, parent] : app.world().query<engine::Entity, const engine::Parent&, engine::With<T>>())
            out.push_back(parent.get());
        return out;
    }
    // Calls change_target directly with the squares that exist at that moment. No id means
    // dropping the target.
    void attack(std::optional<std::uint16_t> id) {
        engine::CommandQueue queue;
        engine::Commands commands(app.world(), queue);
        auto& combat = app.res<CombatTarget>();
        player::target::change_target(combat, id ? std::optional<AgentId>(AgentId{*id}) : std::nullopt,
                                      app.read<map::storage::Map>(),
                                      app.world().query<engine::Entity, engine::With<TargetSquare>>(), commands);
        // The commands are only queued until here; without this the squares would not change
        // before the test looks at them.
        app.world().apply(queue);
    }
    // Frames of 50 ms (game time caps a frame at 250 ms).
    void wait(std::chrono::milliseconds d) {
        // Replaces the 16 ms frame time of PlayerApp, and it stays replaced for later frames. The
        // loop rounds up to whole frames: 600 ms takes 12 frames and 150 ms takes 3.
        app.res<engine::TimeUpdateStrategy>().manual = engine::Seconds(50ms);
        for (auto left = d; left > 0ms; left -= 50ms) app.frame();
    }

    test_support::PlayerApp app;
    std::vector<player::interaction::intent::InteractionIntent> intents;
    engine::Entity a, b;
};

// Each change of target raises the sequence by one, and the server names that number when it
// reports a target lost. A report about attack 1 that arrives after attack 2 must therefore leave
// the new target alone.
TEST_F(Marks, OneTargetSquareFollowsTheTargetAndTheServerTellsItsSequence) {
    attack(1);
    attack(2);
    EXPECT_EQ(parents_of<TargetSquare>(), std::vector<engine::Entity>{b});
    EXPECT_EQ(app.read<CombatTarget>().sequence, 2u);
    using player::interaction::intent::Attack;
    ASSERT_EQ(intents.size(), 2u);
    EXPECT_EQ(std::get<Attack>(intents[1].kind), (Attack{2, AgentId{2}}));

    app.world().trigger(network::events::TargetLost{{1}});
    EXPECT_EQ(app.read<CombatTarget>().target, AgentId{2}) << "a stale TargetLost changes nothing";
    // The matching number clears the target and its square but leaves the sequence at 2, so the
    // next attack gets 3 and no number is used twice.
    app.world().trigger(network::events::TargetLost{{2}});
    EXPECT_FALSE(app.read<CombatTarget>().target.has_value());
    EXPECT_EQ(app.read<CombatTarget>().sequence, 2u);
    EXPECT_TRUE(parents_of<TargetSquare>().empty());

    attack(9);  // a creature the client does not know
    EXPECT_EQ(app.read<CombatTarget>().sequence, 3u);
    EXPECT_TRUE(parents_of<TargetSquare>().empty()) << "nothing to mark, the attack itself still goes";
    EXPECT_EQ(intents.size(), 3u);
}

// Hits come 600 ms apart, so the first square would run out during the second wait if a new hit
// did not renew it. After the third hit the checks fall at 600, 900 and 1050 ms, on both sides of
// the one second limit.
TEST_F(Marks, AnAttackerSquareLastsOneSecondAfterTheLastHit) {
    using player::attacker_mark::AttackerSquare;
    for (int hit = 0; hit < 3; ++hit) {
        app.world().trigger(network::events::PlayerDamagedBy{{AgentId{1}}});
        EXPECT_EQ(parents_of<AttackerSquare>(), std::vector<engine::Entity>{a}) << "hit " << hit;
        wait(600ms);
    }
    EXPECT_EQ(parents_of<AttackerSquare>().size(), 1u) << "600 ms after the third hit";
    wait(300ms);
    EXPECT_EQ(parents_of<AttackerSquare>().size(), 1u);
    wait(150ms);
    EXPECT_TRUE(parents_of<AttackerSquare>().empty()) << "1.05 s after the third hit";

    app.world().trigger(network::events::PlayerDamagedBy{{AgentId{77}}});
    EXPECT_TRUE(parents_of<AttackerSquare>().empty()) << "a creature out of view is not marked";
}

TEST_F(Marks, TheHoverOutlineSitsOnTheHoveredTileOfItsFloor) {
    app.frame();
    using player::hover_feedback::HoverOutline;
    // Returns the position, visibility and draw order of the first outline found. With none it
    // records a failure and hands back a hidden default, so a missing outline still fails the test
    // even where hidden is expected.
    const auto outline = [&] {
        for (auto [e, t, v, order] : app.world().query<engine::Entity, const engine::Transform&, const engine::Visibility&,
                                                       const map::draw_order::DrawOrder&, engine::With<HoverOutline>>())
            return std::make_tuple(t.translation, v, order);
        ADD_FAILURE() << "no outline";
        return std::make_tuple(engine::Vec3{}, engine::Visibility::Hidden, map::draw_order::DrawOrder{});
    };
    EXPECT_EQ(std::get<1>(outline()), engine::Visibility::Hidden);

    struct Case {
        map::position::Position tile;
        float x, y;
    };
    // On floor 7 the centre of tile (100, 200) is 100 * 32 + 16 = 3216 across and -(200 * 32 + 16)
    // = -6416 down. One floor up, the same tile is drawn a whole tile further left and up: 3216 -
    // 32 = 3184 and -6416 + 32 = -6384.
    for (const Case& c : {Case{{100, 200, 7}, 3216, -6416}, Case{{100, 200, 6}, 3184, -6384}}) {
        app.res<player::interaction::hover::MouseHoverState>().tile_position = c.tile;
        app.frame();
        const auto [translation, visibility, order] = outline();
        EXPECT_EQ(translation.x, c.x);
        EXPECT_EQ(translation.y, c.y);
        EXPECT_EQ(visibility, engine::Visibility::Inherited);
        EXPECT_EQ(order, (map::draw_order::DrawOrder{1, 96, c.tile}));
    }
    app.res<player::interaction::hover::MouseHoverState>().tile_position.reset();
    app.frame();
    EXPECT_EQ(std::get<1>(outline()), engine::Visibility::Hidden) << "off the game view";
}

// Escape undoes one thing per press, in a fixed order: an open context menu takes it first, then
// targeting ends, and only then is the combat target dropped. Each stage checks that the next one
// is still untouched.
TEST_F(Marks, EscapeLeavesTargetingFirstThenDropsTheTarget) {
    using player::interaction::mode::InteractionMode;
    attack(1);
    // Targeting is set directly in the resource, without a click on an object, while creature 1 is
    // already under attack.
    app.res<InteractionMode>().state = player::interaction::mode::Targeting{player::interaction::mode::PickObject{4}};

    const engine::Entity menu = app.world().spawn(game_ui::context_menu::ContextMenuRoot{});
    app.frame({KeyCode::Escape});
    EXPECT_TRUE(app.read<InteractionMode>().targeting()) << "the open menu takes Escape";
    app.world().despawn(menu);

    // Escape goes up in a frame of its own, so that the next frame brings a fresh press and not a
    // key still held from the menu stage.
    app.frame({}, {KeyCode::Escape});
    app.frame({KeyCode::Escape});
    EXPECT_FALSE(app.read<InteractionMode>().targeting());
    EXPECT_EQ(app.read<CombatTarget>().target, AgentId{1}) << "the target is kept";

    app.frame({}, {KeyCode::Escape});
    app.frame({KeyCode::Escape});
    EXPECT_FALSE(app.read<CombatTarget>().target.has_value());
    // The attack took sequence 1 and dropping the target took 2: giving up a target counts as a
    // change like any other.
    EXPECT_EQ(app.read<CombatTarget>().sequence, 2u);
    EXPECT_TRUE(parents_of<TargetSquare>().empty());
    using player::interaction::intent::Attack;
    EXPECT_EQ(std::get<Attack>(intents.back().kind), (Attack{2, std::nullopt})) << "the server is told";
}

// The three blockers are tried one at a time, each with its own key. Each key is released after
// its blocker is gone, so that the next stage starts with no key down and an empty queue.
TEST_F(Marks, WalkKeysQueueStepsUnlessTypingOrADialogHoldsTheKeyboard) {
    using player::movement::MovementQueue;
    using player::movement::MovementStep;
    using network::messages::WalkDirection;
    using network::messages::Direction;
    // Returns a copy of the queue as it is at the time of the call, so it can be called again
    // after each frame.
    const auto queued = [&] { return app.read<MovementQueue>().steps; };

    // Any focused entity counts as typing; creature a serves here although it has no text input.
    app.world().insert_resource(engine::ui::InputFocus{a});
    app.frame({KeyCode::W});
    EXPECT_TRUE(queued().empty()) << "typing";
    app.world().insert_resource(engine::ui::InputFocus{});
    app.frame({}, {KeyCode::W});

    app.world().insert_resource(game_ui::chat::state::ChatMode{true});
    app.frame({KeyCode::A});
    EXPECT_TRUE(queued().empty()) << "chat mode";
    app.world().insert_resource(game_ui::chat::state::ChatMode{false});
    app.frame({}, {KeyCode::A});

    const engine::Entity dialog = app.world().spawn(game_ui::modal::ModalDialogRoot{});
    app.frame({KeyCode::D});
    EXPECT_TRUE(queued().empty()) << "a dialog is open";
    app.world().despawn(dialog);
    app.frame({}, {KeyCode::D});

    // The target's coordinates do not matter here, only that the resource exists: a click-walk is
    // under way as long as it is there.
    app.world().insert_resource(player::pathfinding::AutoWalkTarget{});
    app.frame({KeyCode::C});
    EXPECT_EQ(queued(), std::deque<MovementStep>{WalkDirection::SouthEast});
    EXPECT_EQ(app.world().resource<player::pathfinding::AutoWalkTarget>(), nullptr) << "a key ends a click-walk";
    // An entry holds either a WalkDirection, which is a step, or a Direction, which is a turn on
    // the spot. The expected queue has a single Direction, so the SouthEast step queued by C must
    // be gone and S must not have added a step of its own.
    app.frame({KeyCode::ShiftLeft, KeyCode::S});
    EXPECT_EQ(queued(), std::deque<MovementStep>{Direction::South}) << "Shift+S turns, replacing the newest entry";

    int chats = 0;
    app.map.app.add_observer([&](engine::Trigger<game_ui::chat::events::EnterChatMode>) { ++chats; });
    // Shift and S go up first, so Enter is the only new key in the frame that is counted.
    app.frame({}, {KeyCode::ShiftLeft, KeyCode::S});
    app.frame({KeyCode::Enter});
    EXPECT_EQ(chats, 1) << "Enter opens the chat input";
}

}  // namespace
