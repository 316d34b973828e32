// The whole game interface drawn offscreen at 1280 × 720 and written out to
// be looked at (to VELMORAN_SHOTS_DIR when set): side panels with the button
// row, the top bar with status icons, the game view with its readouts and
// cooldown icons, and a chat with several tabs and lines.
#include "tests/game_ui/toolkit_app.hpp"

#include "src/shared/agent/components.hpp"
#include "src/agent/hud.hpp"
#include "src/core/status/status.hpp"
#include "src/game_ui/chat/events.hpp"
#include "src/game_ui/chat/state.hpp"
#include "src/game_ui/chat/tabs.hpp"
#include "src/game_ui/game_overlay/viewport.hpp"
#include "src/game_ui/main_ui.hpp"
#include "src/network/events/events.hpp"
#include "src/shared/player/components.hpp"

#include "tests/engine/support/offscreen.hpp"

#include "engine/time/time.hpp"

namespace game_ui_test {
namespace {

namespace ev = game_ui::chat::events;
namespace net = network::events;
namespace msg = network::messages;
using game_ui::chat::ChatChannelKey;
using engine::test::pixel_at;

net::ChatMessageReceived chat(msg::ChatMessageType type, std::string author, std::string text,
                              std::uint16_t channel = 0) {
    net::ChatMessageReceived e;
    e.author = std::move(author);
    e.message_type = type;
    e.channel = channel;
    e.text = std::move(text);
    return e;
}

TEST(GameInterfaceScreenshot, WholeInterfaceWithAChatOfSeveralTabs) {
    ToolkitApp t(engine::window::WindowMode::Offscreen, 1280, 720);
    t.app.add_observer(&core::status::on_player_status_updated);
    // A quarter second a frame: the readouts' timers run out in a few frames.
    t.app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{0.25}});
    // The creature HUD's part in the bars: fill sizes, and the health fill's
    // colour from its state.
    t.app.add_systems(engine::Update, engine::chain(&agent::hud::update_hud_bar_health_state,
                                                    &agent::hud::update_hud_bar_colors, &agent::hud::resize_hud_fill));
    t.load();
    if (!engine::test::has_renderer(t.app)) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen renderer here");
    t.paint_game_view();

    auto& w = t.world();
    w.trigger(net::PlayerStatusUpdated{{0b1010'0101}});
    w.spawn(player::components::Player{msg::AgentId{1}}, agent::components::Health{85, 120},
            agent::components::Mana{40, 90});
    w.resource<core::systems::PingState>()->slot->store(38'412);
    net::ChannelListReceived list;
    list.channels = {{1, "Trade"}, {2, "Help"}};
    w.trigger(list);
    w.trigger(ev::OpenChannel{"Trade", game_ui::chat::state::kChannelColor, ChatChannelKey::channel(1), true});
    w.trigger(net::PrivateChatOpened{{"Mira"}});
    w.trigger(ev::ActivateChannel{ChatChannelKey::local()});
    using Type = msg::ChatMessageType;
    w.trigger(chat(Type::Local, "Aldric", "hello there"));
    w.trigger(chat(Type::Local, "Mira", "hi Aldric! meet me by the well"));
    net::ShowTextMessage look;
    look.text = "You see a wooden chest.";
    look.message_type = msg::TextMessageType::Look;
    w.trigger(look);
    w.trigger(chat(Type::Local, "Borin", "Apples, flasks, runes and swords! Say hi to trade."));
    w.trigger(chat(Type::Channel, "Cid", "wts shield, 40 gold", 1));
    w.trigger(chat(Type::Private, "Mira", "bring the key"));
    for (int i = 0; i < 8; ++i) t.app.update();  // the ping readout's second

    const auto shot = t.screenshot("game_interface.png");
    // The game view shows the scene; the panels their stone backgrounds.
    const auto view = t.box_of(*w.query<Entity, engine::With<game_ui::game_overlay::GameViewport>>().single());
    const auto centre = pixel_at(shot, static_cast<int>(view.left + view.width / 2),
                                 static_cast<int>(view.top + view.height / 4));
    EXPECT_GT(centre[1], centre[0]) << "grass in the game view";
    const auto panel = pixel_at(shot, 90, 400);
    EXPECT_GT(panel[0] + panel[1] + panel[2], 3 * 60) << "the left dock's light background";
    // An unread tab's title is red.
    const engine::text::Text* trade_title = nullptr;
    for (auto [tab, title, text] :
         w.query<Entity, const game_ui::chat::tabs::ChannelTabTitle&, const engine::text::Text&>())
        if (title.key == ChatChannelKey::channel(1)) trade_title = &text;
    ASSERT_NE(trade_title, nullptr) << "no tab for the Trade channel";
    EXPECT_EQ(trade_title->sections[0].color, game_ui::chat::tabs::kUnreadTitle);
}

}  // namespace
}  // namespace game_ui_test
