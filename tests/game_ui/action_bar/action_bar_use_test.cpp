// Using a slot, per action and aim: what is asked of player control (a
// cast, a use, a use-with on a creature's tile), the crosshair, and "You
// have no target.".
#include "tests/game_ui/action_bar/bar_app.hpp"

#include "src/shared/game_ui/action_bar_events.hpp"
#include "src/map/storage.hpp"
#include "src/shared/player/components.hpp"
#include "src/player/target.hpp"

#include <gtest/gtest.h>

namespace action_bar_test {
namespace {

namespace intent = player::interaction::intent;
namespace mode = player::interaction::mode;
using game_ui::action_bar::ActionSlotActivated;
using map::position::Position;

constexpr msg::AgentId kSelf{7};
constexpr msg::AgentId kFoe{9};
// An agent that is never entered in the map: as a combat target it stands for a creature that has
// left.
constexpr msg::AgentId kGone{11};
constexpr Position kSelfAt{100, 100, 7};
constexpr Position kFoeAt{103, 100, 7};

// Sets up a small world with the player, one foe and three recorders, so that each test can press
// a slot and look at what was requested, without a server.
class ActionBarUse : public ::testing::Test {
protected:
    // load() comes first, because the items placed on the tile are looked up in the catalogue it
    // provides. The map is filled completely and only then handed over as a resource.
    void SetUp() override {
        app.load();
        auto& items = *app.world().resource<core::items::ItemConfigs>();
        map::storage::Map map;
        // The player's tile holds grass, a flask and an apple (the top item, index 2).
        for (std::uint16_t id : {100, 210, 240})
            map.tile_mut(kSelfAt).items.push_back(
                std::make_shared<const core::items::TileItem>(core::items::TileItem{items.get(id), 1}));
        map.set_agent_entity(kSelf, app.world().spawn(player::components::Player{kSelf}, kSelfAt));
        // The foe has a position but no Player component, so a search for the player's own
        // creature cannot find it.
        map.set_agent_entity(kFoe, app.world().spawn(kFoeAt));
        app.world().insert_resource(std::move(map));
        app.world().insert_resource(player::target::CombatTarget{});
    }
    void target(std::optional<msg::AgentId> who) {
        app.world().resource_mut<player::target::CombatTarget>()->edit().target = who;
    }
    // The trigger names a slot just as a key or a click would; the frame after it lets the
    // resulting requests reach the recorders.
    void use(std::uint16_t slot) {
        app.world().trigger(ActionSlotActivated{slot});
        app.frames(1);
    }
    const mode::InteractionMode& current_mode() { return *app.world().resource<mode::InteractionMode>(); }

    // Must stay above the recorders: members are built in order of declaration, and each recorder
    // is given this app.
    BarApp app;
    Recorder<player::spells::CastSpellRequested> casts{app.app};
    Recorder<intent::InteractionIntent> intents{app.app};
    Recorder<network::events::ShowTextMessage> messages{app.app};
};

// Each row gives one action and the full result expected of it. Whatever a row leaves empty is
// checked to be absent, so a spell that also sent an item request would fail.
TEST_F(ActionBarUse, EachActionAndAimAsksPlayerControlForItsRequest) {
    using Cast = player::spells::CastSpellRequested;
    using Intent = intent::InteractionIntent;
    struct Case {
        const char* name;
        game_ui::action_bar::SlotAction action;
        std::optional<msg::AgentId> combat_target;
        std::optional<msg::SpellTarget> cast;
        std::optional<Intent> intent;
        bool no_target_message = false;
        std::optional<mode::TargetingPurpose> targeting;
    };
    // Builds the expected request for item 230. Only the creature, its tile and the item found on
    // top vary between the rows.
    const auto use_with = [](msg::AgentId who, Position at, std::uint16_t top, std::size_t index) {
        return Intent{intent::UseWith{msg::ItemId{230}, msg::ItemId{top}, who, intent::ById{}, intent::OnTile{at, index}}};
    };
    // The player's tile holds items at index 0, 1 and 2, so the top one is 240 at index 2. The
    // foe's tile was never filled, and the request still goes out with item 0 and index 0. A
    // target that has left the map gets the same message as no target. A crosshair ignores the
    // current target and only switches the mode.
    const Case cases[] = {
        {"spell without aim", SpellAction{3, std::nullopt}, kFoe, msg::SpellTarget::none()},
        {"spell on yourself", SpellAction{1, Aim::Yourself}, std::nullopt, msg::SpellTarget::at_agent(kSelf)},
        {"spell on the target", SpellAction{2, Aim::Target}, kFoe, msg::SpellTarget::at_agent(kFoe)},
        {"spell, no target", SpellAction{2, Aim::Target}, std::nullopt, {}, {}, true},
        {"spell, target left the map", SpellAction{2, Aim::Target}, kGone, {}, {}, true},
        {"spell with crosshair", SpellAction{2, Aim::Crosshair}, kFoe, {}, {}, false, mode::CastAtTile{msg::SpellId{2}}},
        {"item without aim", ItemAction{240, std::nullopt}, kFoe, {},
         Intent{intent::Use{msg::ItemId{240}, intent::ById{}, std::nullopt}}},
        {"item on yourself: the top item of three", ItemAction{230, Aim::Yourself}, std::nullopt, {},
         use_with(kSelf, kSelfAt, 240, 2)},
        {"item on the target: a tile without known items", ItemAction{230, Aim::Target}, kFoe, {},
         use_with(kFoe, kFoeAt, 0, 0)},
        {"item, no target", ItemAction{230, Aim::Target}, std::nullopt, {}, {}, true},
        {"item with crosshair", ItemAction{230, Aim::Crosshair}, kFoe, {}, {}, false,
         mode::UseWithPurpose{msg::ItemId{230}, intent::ById{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorders keep what they have seen, so without clearing them the counts below would
        // include earlier rows.
        casts.clear();
        intents.clear();
        messages.clear();
        app.set_bar({{12, c.action}});
        target(c.combat_target);
        use(12);  // beyond the visible cells: used all the same
        ASSERT_EQ(casts.size(), c.cast ? 1u : 0u);
        if (c.cast) {
            // std::get is fine here because only spell rows expect a cast; with an item it would
            // throw.
            EXPECT_EQ(casts[0].spell_id, msg::SpellId{std::get<SpellAction>(c.action).id});
            EXPECT_EQ(casts[0].target, *c.cast);
            EXPECT_FALSE(casts[0].param);
        }
        ASSERT_EQ(intents.size(), c.intent ? 1u : 0u);
        if (c.intent) EXPECT_EQ(intents[0], *c.intent);
        ASSERT_EQ(messages.size(), c.no_target_message ? 1u : 0u);
        if (c.no_target_message) {
            EXPECT_EQ(messages[0].text, "You have no target.");
            EXPECT_EQ(messages[0].message_type, msg::TextMessageType::ActionDenied);
        }
        if (c.targeting)
            EXPECT_EQ(current_mode().state, (std::variant<mode::Idle, mode::Dragging, mode::Targeting>{mode::Targeting{*c.targeting}}));
        else
            EXPECT_FALSE(current_mode().targeting());
        // Ends the crosshair a row may have started, so that the next row begins idle and its own
        // check is not decided by this one.
        app.world().resource_mut<mode::InteractionMode>()->edit().state = mode::Idle{};
    }
}

// Pressing a slot always leaves the pending crosshair first, before it matters whether the slot
// holds anything. Slot 4 is empty here, so no request or message may follow.
TEST_F(ActionBarUse, AnyUseEndsAPendingCrosshairEvenOfAnEmptySlot) {
    app.world().resource_mut<mode::InteractionMode>()->edit().state = mode::Targeting{mode::PickObject{3}};
    use(4);
    EXPECT_FALSE(current_mode().targeting());
    EXPECT_EQ(casts.size() + intents.size() + messages.size(), 0u);
}

// Covers the moment when the player's creature does not exist: both kinds of action give up
// silently, without the message that a missing target gets.
TEST_F(ActionBarUse, YourselfWithoutAnOwnCreatureDoesNothing) {
    // The entities are collected first and despawned afterwards, because removing them inside the
    // loop would change what the query is walking over.
    std::vector<Entity> own;
    for (Entity e : app.world().query<Entity, engine::With<player::components::Player>>()) own.push_back(e);
    for (Entity e : own) app.world().despawn(e);
    app.set_bar({{0, SpellAction{1, Aim::Yourself}}, {1, ItemAction{230, Aim::Yourself}}});
    use(0);
    use(1);
    // The sizes are unsigned, so a sum of 0 means that all three recorders are empty.
    EXPECT_EQ(casts.size() + intents.size() + messages.size(), 0u);
}

}  // namespace
}  // namespace action_bar_test
