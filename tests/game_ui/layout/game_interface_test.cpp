// The game interface as entering the game builds it, in a 1280 × 720
// window: where its parts lie, the status icons and readouts following
// their inputs, the two bars, the chat divider dragged with the pointer,
// and the reset at the end of a session.
#include "tests/game_ui/toolkit_app.hpp"

#include "src/shared/agent/components.hpp"
#include "src/agent/hud.hpp"
#include "src/shared/core/session.hpp"
#include "src/core/status/status.hpp"
#include "src/game_ui/action_bar/bar.hpp"
#include "src/game_ui/chat/state.hpp"
#include "src/game_ui/chat/tabs.hpp"
#include "src/game_ui/game_overlay/viewport.hpp"
#include "src/game_ui/main_ui.hpp"
#include "src/game_ui/readouts.hpp"
#include "src/shared/game_ui/settings.hpp"
#include "src/game_ui/status_bar.hpp"
#include "src/game_ui/toppanel.hpp"
#include "src/shared/player/components.hpp"

#include "engine/diag/frame_time.hpp"
#include "engine/render/components.hpp"
#include "engine/state/state.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/extract.hpp"
#include "engine/window/window.hpp"

namespace game_ui_test {
namespace {

using engine::ui::Display;
using engine::ui::Val;
using game_ui::chat::state::ChatState;

// Runs the loaded game interface headless on a fixed clock, so that each test changes an input,
// steps whole frames and reads back nodes, texts and laid-out boxes. Googletest builds a new
// fixture for each test, so a dragged divider or a spawned player never reaches the next one.
// Changes are seen only after frames have run: a test writes a component, resource or event first,
// steps, and then looks. Systems of the creature HUD are not part of the fixture; the tests that
// need them add them.
class GameInterfaceTest : public testing::Test {
protected:
    GameInterfaceTest() : t(engine::window::WindowMode::Headless, 1280, 720) {
        // Each frame advances the clock by a quarter second whatever the real time, so four frames
        // make exactly the second the readouts wait for.
        t.app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{0.25}});
        // The status test triggers PlayerStatusUpdated itself and relies on this observer to take
        // the bits in.
        t.app.add_observer(&core::status::on_player_status_updated);
    }
    void SetUp() override {
        t.load();
        t.frames(4);  // the viewport frame settles
    }
    template <class T>
    Entity the() {
        // Holds a value only when exactly one entity carries T; none or several fail the test. A
        // function that returns a value cannot use ASSERT, so the failure is recorded and the null
        // entity handed back.
        const auto e = t.world().query<Entity, engine::With<T>>().single();
        EXPECT_TRUE(e) << "not exactly one";
        return e ? *e : Entity::null();
    }
    // The entity must have a Node: the pointer is dereferenced unchecked.
    Display display_of(Entity e) { return t.world().get<engine::ui::Node>(e)->display; }
    // Reads the first section alone, so the node needs at least one.
    std::string text_of(Entity e) { return t.world().get<engine::text::Text>(e)->sections[0].text; }
    void settings(std::function<void(game_ui::settings::Settings&)> edit) {
        // The edit is followed by two frames, so callers can check displays and boxes as soon as
        // this returns.
        edit(t.world().resource_mut<game_ui::settings::Settings>()->edit());
        t.frames(2);
    }

    ToolkitApp t;
};

TEST_F(GameInterfaceTest, PanelsBarViewportDividerActionBarAndChatTakeTheirPlaces) {
    const Entity root = the<game_ui::MainUI>();
    // Equality, not a bit test: the root is drawn on the UI layer and on no other.
    EXPECT_EQ(t.world().get<engine::render::RenderLayers>(root)->mask, 1u << camera::kUiLayer);
    // Ties the root's life to the game state; the last test checks that it is gone after leaving.
    EXPECT_TRUE(t.world().has<engine::StateScoped<core::GameState>>(root));

    struct Expected {
        const char* what;
        Entity node;
        ToolkitApp::Box box;
    };
    // The two side panels take 180 px each, which leaves 920 px for the centre column.
    const float centre_left = 180, centre_width = 1280 - 360;
    // The centre column must add up to the window's height: 50 + 453 + 5 + 42 + 170 = 720.
    // Changing the height of one part moves those below it and takes from or gives to the viewport
    // area.
    const std::vector<Expected> parts{
        {"left panel", the<game_ui::LeftPanel>(), {0, 0, 180, 720}},
        {"right panel", the<game_ui::RightPanel>(), {1100, 0, 180, 720}},
        {"top panel", the<game_ui::TopPanel>(), {centre_left, 0, centre_width, 50}},
        {"viewport area", the<game_ui::game_overlay::GameViewportContainer>(), {centre_left, 50, centre_width, 453}},
        {"divider", the<game_ui::ChatDivider>(), {centre_left, 503, centre_width, 5}},
        {"action bar", the<game_ui::action_bar::ActionBarRoot>(), {centre_left, 508, centre_width, 42}},
        {"chat", the<game_ui::ChatRoot>(), {centre_left, 550, centre_width, 170}},
    };
    for (const Expected& p : parts) {
        const auto box = t.box_of(p.node);
        EXPECT_NEAR(box.left, p.box.left, 0.5f) << p.what;
        EXPECT_NEAR(box.top, p.box.top, 0.5f) << p.what;
        EXPECT_NEAR(box.width, p.box.width, 0.5f) << p.what;
        EXPECT_NEAR(box.height, p.box.height, 0.5f) << p.what;
    }
    // The game image fills the frame, and the HUD image lies over it.
    const Entity view = the<game_ui::game_overlay::GameViewport>();
    const auto frame = t.box_of(the<game_ui::game_overlay::GameViewportBorder>());
    // Fed with the size of the viewport area from the table above, so the two have to be changed
    // together.
    const auto fitted = game_ui::game_overlay::fit_viewport({centre_width, 453});
    EXPECT_NEAR(frame.width, fitted.x, 1.0f) << "laid out in whole pixels";
    EXPECT_NEAR(frame.height, fitted.y, 1.0f);
    EXPECT_EQ(t.world().get<engine::ui::ImageNode>(view)->image,
              t.world().resource<camera::GameRenderTexture>()->image);
    // Takes the first child, so the HUD image has to stay ahead of other children of the view.
    const Entity hud = (*t.world().get<engine::Children>(view))[0];
    EXPECT_EQ(t.world().get<engine::ui::ImageNode>(hud)->image, t.world().resource<camera::HudRenderTexture>()->image);
    // The HUD image covers the whole view, so it must stay out of picking or it would take the
    // pointer from the game image.
    EXPECT_EQ(*t.world().get<engine::ui::Pickable>(hud), engine::ui::Pickable::ignore());
    EXPECT_NEAR(t.box_of(hud).width, t.box_of(view).width, 0.5f);
}

TEST_F(GameInterfaceTest, StatusIconsShowTheBitsTheServerReports) {
    std::vector<Entity> icons(8);
    // Ordered by index, since the query promises no order; at() throws for an index past 7.
    for (auto [e, icon] : t.world().query<Entity, const game_ui::status_bar::StatusIcon&>()) icons.at(icon.index) = e;
    for (const Entity icon : icons) EXPECT_EQ(display_of(icon), Display::None) << "hidden until reported";

    // Shared, because the system added to the app keeps its own copy of the capture and must write
    // into the list the test reads.
    auto changed = std::make_shared<std::vector<std::uint8_t>>();
    // Runs after layout in PostUpdate, so it sees the node changes made earlier in the same frame.
    // It records which icons were written to, which the display values alone cannot tell.
    t.app.add_systems(engine::PostUpdate,
                      [changed](engine::Query<const game_ui::status_bar::StatusIcon&,
                                              engine::Changed<engine::ui::Node>>
                                    icons) {
                          for (const auto& icon : icons) changed->push_back(icon.index);
                      })
        .after<engine::UiLayoutSet>();
    // The new system's first run may report nodes that changed before the test began; that frame
    // is run and its entries dropped.
    t.frames(1);
    changed->clear();
    t.world().trigger(network::events::PlayerStatusUpdated{{0b101}});
    t.frames(1);
    for (std::uint8_t i = 0; i < 8; ++i)
        EXPECT_EQ(display_of(icons[i]), i == 0 || i == 2 ? Display::Flex : Display::None) << +i;
    // Only the two icons that turned on were written. The comparison also expects them in index
    // order.
    EXPECT_EQ(*changed, (std::vector<std::uint8_t>{0, 2}));

    changed->clear();
    // From 0b101 to 0b100 bit 0 goes off and bit 2 stays, so one icon should change. The high half
    // is set to show that it reaches no icon.
    t.world().trigger(network::events::PlayerStatusUpdated{{0b100 | 0xFFFF'0000u}});
    t.frames(1);
    EXPECT_EQ(display_of(icons[0]), Display::None);
    EXPECT_EQ(display_of(icons[2]), Display::Flex);
    EXPECT_EQ(*changed, std::vector<std::uint8_t>{0}) << "icon 2 is left untouched; bits past 7 show nothing";
    EXPECT_GT(t.box_of(icons[2]).width, 8.5f);
}

TEST_F(GameInterfaceTest, ReadoutsFollowTheirTimersAndTheSettings) {
    const Entity ping = the<game_ui::PingView>(), fps = the<game_ui::FpsView>();
    // At entry: show_ping true, show_fps false by default.
    EXPECT_EQ(display_of(ping), Display::Flex);
    EXPECT_EQ(display_of(fps), Display::None);
    EXPECT_EQ(text_of(ping), "Ping: 0ms");
    EXPECT_EQ(text_of(fps), "FPS: -") << "no frame-time diagnostics in this app";

    // The slot holds microseconds: 42,999 is shown as 42 ms, rounded down and not to 43.
    t.world().resource<core::systems::PingState>()->slot->store(42'999);
    engine::diag::FrameTimeDiagnostics diagnostics;
    // Equal frames make the smoothed rate 59.6 however it is averaged, and the text rounds that to
    // 60.
    for (int i = 0; i < 10; ++i) diagnostics.add_frame(engine::Seconds{1.0 / 59.6});
    t.world().insert_resource(std::move(diagnostics));
    // The texts are rewritten when their timers run out, not when the values change, so a full
    // second has to pass.
    t.frames(4);  // one second
    EXPECT_EQ(text_of(ping), "Ping: 42ms");
    EXPECT_EQ(text_of(fps), "FPS: 60");

    // Ping off, frame rate on: the frame rate moves up into the ping's place.
    const float ping_top = t.box_of(ping).top;
    settings([](auto& s) {
        s.show_ping = false;
        s.show_fps = true;
    });
    EXPECT_EQ(display_of(ping), Display::None);
    EXPECT_EQ(display_of(fps), Display::Flex);
    // The old top was measured while the ping was still displayed; a node with Display::None takes
    // no room, so the frame rate slides into it.
    EXPECT_NEAR(t.box_of(fps).top, ping_top, 0.5f);
}

TEST_F(GameInterfaceTest, TheTwoBarsSitSideBySideWithTheirFillsAndTexts) {
    const auto* bars = t.world().resource<game_ui::toppanel::BarEntities>();
    ASSERT_NE(bars, nullptr);
    // Returns a copy of the fill's ImageNode, which must exist.
    const auto overlay = [&](Entity fill) { return *t.world().get<engine::ui::ImageNode>(fill); };
    EXPECT_EQ(overlay(bars->health_fill).image, t.assets().bar_overlay);
    EXPECT_FLOAT_EQ(overlay(bars->health_fill).color.a, 1.0f);
    EXPECT_FLOAT_EQ(overlay(bars->mana_fill).color.a, 0.3f);
    EXPECT_FALSE(overlay(bars->mana_fill).tile_y);
    EXPECT_EQ(t.world().get<engine::ui::BackgroundColor>(bars->mana_fill)->color,
              engine::render::Color::srgb(0, 0, 0.7f));
    // No player has been spawned yet, so nothing has written a text.
    EXPECT_EQ(text_of(bars->health_text), "");
    const auto health = t.box_of(bars->health_fill), mana = t.box_of(bars->mana_fill);
    EXPECT_NEAR(health.height, 13, 0.5f) << "inside a 15 px frame with a 1 px border";
    EXPECT_NEAR(health.width, mana.width, 0.5f);
    // The half pixel lets the two fills touch without overlapping.
    EXPECT_LT(health.left + health.width, mana.left + 0.5f) << "health left of mana";
}

// The bars follow the one player's Health and Mana as they change; the
// creature HUD sizes the fills from their ratios.
TEST_F(GameInterfaceTest, TheBarsFollowThePlayersHealthAndMana) {
    using agent::components::Health;
    using agent::components::Mana;
    // Turns the ratio stored in a fill's HudBar into the node's width. It is added with no order
    // against the system that writes the ratio, so width checks wait two frames.
    t.app.add_systems(engine::Update, &agent::hud::resize_hud_fill);
    auto& w = t.world();
    const auto* bars = w.resource<game_ui::toppanel::BarEntities>();
    ASSERT_NE(bars, nullptr);
    const auto width_of = [&](Entity fill) { return w.get<engine::ui::Node>(fill)->width; };
    EXPECT_EQ(width_of(bars->health_fill), Val::percent(100)) << "full before the first values";

    // Mana 0/0 covers the zero maximum: the ratio must come out as 0 and not as a division by
    // zero.
    const Entity player = w.spawn(player::components::Player{network::messages::AgentId{7}}, Health{85, 120}, Mana{0, 0});
    t.frames(2);
    EXPECT_EQ(text_of(bars->health_text), "85/120");
    EXPECT_EQ(text_of(bars->mana_text), "0/0");
    EXPECT_FLOAT_EQ(w.get<agent::hud::HudBar>(bars->health_fill)->ratio, 85.0f / 120.0f);
    EXPECT_EQ(width_of(bars->mana_fill), Val::percent(0));
    // The frame's border takes 1 px on each side, so the fill's full width is the frame's less 2.
    const float inside_frame = t.box_of(w.get<engine::Parent>(bars->health_fill)->get()).width - 2;
    EXPECT_NEAR(t.box_of(bars->health_fill).width, inside_frame * 85.0f / 120.0f, 1.0f);

    // Mana alone changing rewrites both bars from the current values.
    w.get_mut<Health>(player)->edit() = {0, 150};
    // One frame is enough here, as only the text is checked; the width goes through
    // resize_hud_fill and is looked at further down.
    t.frames(1);
    EXPECT_EQ(text_of(bars->health_text), "0/150");
    w.get_mut<Mana>(player)->edit() = {30, 60};
    t.frames(2);
    EXPECT_EQ(text_of(bars->mana_text), "30/60");
    EXPECT_EQ(width_of(bars->mana_fill), Val::percent(50));
    // Health was edited to 0/150 before the mana change, so its fill is empty while mana stands at
    // half.
    EXPECT_EQ(width_of(bars->health_fill), Val::percent(0));

    // A second player makes the own creature ambiguous: the bars stay.
    w.spawn(player::components::Player{network::messages::AgentId{8}}, Health{1, 1}, Mana{1, 1});
    w.get_mut<Health>(player)->edit() = {150, 150};
    t.frames(2);
    // The last text written while there was one player. 150/150 would mean the first player was
    // still followed, 1/1 the second.
    EXPECT_EQ(text_of(bars->health_text), "0/150");
}

// The health fill is coloured by the creature HUD from the state it takes
// from the fill's ratio: green from 90 %, down to red below 30 % (and for a
// maximum of 0); the mana fill keeps its blue.
TEST_F(GameInterfaceTest, TheHealthFillTakesTheColourOfItsHealthState) {
    using agent::components::Health;
    using agent::components::HealthState;
    using engine::render::Color;
    // Chained so that the colour is picked from the level worked out in the same frame, not from
    // the previous one.
    t.app.add_systems(engine::Update, engine::chain(&agent::hud::update_hud_bar_health_state,
                                                    &agent::hud::update_hud_bar_colors));
    auto& w = t.world();
    const auto* bars = w.resource<game_ui::toppanel::BarEntities>();
    ASSERT_NE(bars, nullptr);
    const auto colour_of = [&](Entity fill) {
        const auto* background = w.get<engine::ui::BackgroundColor>(fill);
        // A fill without a background yields transparent black, which matches none of the expected
        // colours, so the check fails instead of dereferencing null.
        return background ? background->color : Color::linear(0, 0, 0, 0);
    };
    t.frames(1);
    ASSERT_NE(w.get<HealthState>(bars->health_fill), nullptr);
    EXPECT_EQ(w.get<HealthState>(bars->health_fill)->level, 4) << "full before the first values";
    EXPECT_EQ(colour_of(bars->health_fill), Color::srgb_u8(0, 188, 0));

    // Mana is half full on purpose: were the health colours applied to it, it would turn yellow
    // like 60/120.
    const Entity player = w.spawn(player::components::Player{network::messages::AgentId{7}}, Health{120, 120},
                                  agent::components::Mana{10, 20});
    struct Case {
        Health health;
        std::uint8_t level;
        Color colour;
    };
    // The pairs straddle each threshold: 107/120 is 89.2 %, 71/120 is 59.2 %, 59/120 is 49.2 % and
    // 35/120 is 29.2 %, each one point of health below its limit.
    const Case cases[] = {
        {{120, 120}, 4, Color::srgb_u8(0, 188, 0)},
        {{108, 120}, 4, Color::srgb_u8(0, 188, 0)},    // 90 %
        {{107, 120}, 3, Color::srgb_u8(154, 205, 50)},
        {{72, 120}, 3, Color::srgb_u8(154, 205, 50)},  // 60 %
        {{71, 120}, 2, Color::srgb_u8(250, 235, 0)},
        {{60, 120}, 2, Color::srgb_u8(250, 235, 0)},   // 50 %
        {{59, 120}, 1, Color::srgb(1.0f, 0.5f, 0.0f)},
        {{36, 120}, 1, Color::srgb(1.0f, 0.5f, 0.0f)},  // 30 %
        {{35, 120}, 0, Color::srgb(1.0f, 0.0f, 0.0f)},
        {{0, 150}, 0, Color::srgb(1.0f, 0.0f, 0.0f)},
        {{5, 0}, 0, Color::srgb(1.0f, 0.0f, 0.0f)},     // no maximum: an empty bar
        {{250, 100}, 4, Color::srgb_u8(0, 188, 0)},    // more than the maximum: full
    };
    // One player goes through all rows in turn, so each starts from the colour of the row before;
    // the last jumps from level 0 straight to 4.
    for (const Case& c : cases) {
        w.get_mut<Health>(player)->edit() = c.health;
        // The ratio, the level and the colour are set one after another by separate systems, and
        // the second frame lets the change get through.
        t.frames(2);
        const std::string row = std::to_string(c.health.current) + "/" + std::to_string(c.health.max);
        EXPECT_EQ(w.get<HealthState>(bars->health_fill)->level, c.level) << row;
        EXPECT_EQ(colour_of(bars->health_fill), c.colour) << row;
        EXPECT_EQ(colour_of(bars->mana_fill), Color::srgb(0, 0, 0.7f)) << row;
    }
}

TEST_F(GameInterfaceTest, TheDividerDraggedWithThePointerResizesTheChat) {
    const Entity divider = the<game_ui::ChatDivider>(), chat = the<game_ui::ChatRoot>();
    // Kept for the whole test and read again after later moves to see the cursor of that moment.
    const auto* window = t.world().resource<engine::window::PrimaryWindow>();
    // The divider is only 5 px high, so the drag starts from its laid-out centre.
    const engine::Vec2 at = t.center_of(divider);
    t.move_to(at);
    EXPECT_EQ(window->cursor_icon, engine::window::CursorIcon::RowResize);
    t.press();
    t.move_to({at.x, at.y - 30});
    t.release();
    t.frames(2);
    // Moving up by 30 px gives the chat 170 + 30 = 200. The node's own height is checked here, the
    // laid-out box next.
    EXPECT_EQ(t.world().get<engine::ui::Node>(chat)->height, Val::px(200));
    EXPECT_NEAR(t.box_of(chat).height, 200, 0.5f);

    // Up to the window's top, further than it may go: the viewport area
    // keeps its 228 px.
    const float total = t.box_of(chat).height + t.box_of(the<game_ui::game_overlay::GameViewportContainer>()).height;
    // Read afresh, since the first drag moved the divider up by 30 px; pressing at the old place
    // would miss it.
    const engine::Vec2 now = t.center_of(divider);
    t.move_to(now);
    t.press();
    t.move_to({now.x, 1});
    t.release();
    t.frames(2);
    // The chat and the viewport area share 200 + 423 = 623 px, so the chat stops at 623 - 228 =
    // 395.
    EXPECT_EQ(t.world().get<engine::ui::Node>(chat)->height, Val::px(total - 228));
    // With the viewport area ending at 278 and the divider at 283, this point lies on the action
    // bar, so the resize cursor has to go.
    t.move_to({640, 300});
    EXPECT_EQ(window->cursor_icon, engine::window::CursorIcon::Default);
}

// Leaving the game takes the interface down and resets the session's
// interface state; the next entry starts afresh.
TEST_F(GameInterfaceTest, LeavingTheGameResetsTheSessionAndTheNextEntryStartsAfresh) {
    auto& w = t.world();
    // From here to the height of 300 px, each piece of session state is moved off its starting
    // value, so that a reset that skips one shows up below.
    w.trigger(game_ui::chat::events::OpenChannel{"Trade", game_ui::chat::state::kChannelColor,
                                                 game_ui::chat::ChatChannelKey::channel(1), true});
    w.trigger(game_ui::chat::events::EnterChatMode{});
    w.insert_resource(core::session::SessionEnding{});
    t.modal_order().count = 4;
    w.get_mut<engine::ui::Node>(the<game_ui::ChatRoot>())->edit().height = Val::px(300);
    t.frames(1);

    t.go_to(core::GameState::LoginScreen);
    t.frames(1);
    EXPECT_EQ(t.count_with<game_ui::MainUI>(), 0u);
    EXPECT_EQ(t.count_with<game_ui::chat::tabs::ChannelTab>(), 0u);
    // The opened Trade channel is gone and the one channel a session starts with remains.
    EXPECT_EQ(w.resource<ChatState>()->channels.size(), 1u);
    EXPECT_FALSE(w.resource<game_ui::chat::state::ChatMode>()->typing);
    // Modal dialogs count afresh: only those the login screen opened since.
    EXPECT_EQ(w.resource<game_ui::modal::ModalOrder>()->count, t.count_with<game_ui::modal::ModalDialogRoot>());
    // It holds entities of the interface just taken down, so it must not outlive them.
    EXPECT_FALSE(w.has_resource<game_ui::toppanel::BarEntities>());
    EXPECT_FALSE(w.has_resource<core::session::SessionEnding>());

    // Leaving again with nothing to remove is no error; the readouts' timers
    // run outside the game with nothing to write.
    t.go_to(core::GameState::InGame);
    t.go_to(core::GameState::LoginScreen);
    // Eight frames are two seconds, long enough for the readouts' one-second timers to run out
    // with no interface there.
    t.frames(8);

    t.go_to(core::GameState::InGame);
    t.frames(3);
    // Earlier entries leave no tabs behind: one is there after the third entry, not three.
    EXPECT_EQ(t.count_with<game_ui::chat::tabs::ChannelTab>(), 1u);
    // Back at the starting 170 px, not the 300 px set in the first session.
    EXPECT_EQ(w.get<engine::ui::Node>(the<game_ui::ChatRoot>())->height, Val::px(170));
    EXPECT_TRUE(w.has_resource<game_ui::toppanel::BarEntities>());
}

}  // namespace
}  // namespace game_ui_test
