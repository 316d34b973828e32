// The chat against a game server on loopback, driven as a player drives it:
// keys and text through the window layer, clicks on tabs, buttons and the
// channels dialog, the wheel and a divider drag. The server is scripted by
// the test and records what the client sends.
#include "tests/game_ui/chat/chat_ui.hpp"

#include "src/game_ui/chat/channels_dialog.hpp"
#include "src/game_ui/main_ui.hpp"
#include "src/network/account_site.hpp"
#include "src/network/events/events.hpp"
#include "src/network/messages/client_message.hpp"
#include "src/network/messages/server_message.hpp"
#include "src/network/plugin.hpp"
#include "src/network/systems/systems.hpp"
#include "tests/support/account_site.hpp"
#include "tests/support/game_server.hpp"
#include "tests/support/network_app.hpp"
#include "tests/support/tls_cert.hpp"

#include "engine/state/state.hpp"

#include <chrono>
#include <thread>

namespace chat_test {
namespace {

using namespace std::chrono_literals;
namespace msg = network::messages;
using game_ui::chat::tabs::kActiveTitle;
using game_ui::chat::tabs::kUnreadTitle;

class ChatOverTheWire : public testing::Test {
protected:
    ChatOverTheWire() : c(engine::window::WindowMode::Headless, 1280, 720, core::GameState::LoginScreen) {
        auto& app = c.t.app;
        app.insert_resource(network::systems::ConnectionSettings{server.address(), certs.files().ca_cert.string(), 5s});
        // An account site on a dead port: the start-up version check fails
        // at once and never leaves the machine.
        app.insert_resource(network::AccountSite{{"https://127.0.0.1:" +
                                                      std::to_string(test_support::unused_loopback_port()),
                                                  network::http::Settings{}}});
        app.add_plugin(network::NetworkPlugin{});
    }

    void SetUp() override {
        c.t.load();
        // Signed in and connected, the player described: the client enters
        // the game as it does when the player's creature appears.
        c.world().insert_resource(network::systems::LoginCredentials{"game-token"});
        c.t.go_to(core::GameState::Connecting);
        ASSERT_TRUE(server.wait_for_received(1));
        server.send(test_support::server_sample<msg::DescribePlayer>());
        ASSERT_TRUE(frames_until([&] { return spawned.size() == 1; }));
        c.t.go_to(core::GameState::InGame);
        c.t.frames(2);
    }

    template <class Pred>
    bool frames_until(Pred done, std::chrono::milliseconds timeout = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            c.t.app.update();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // The client messages after Login, as the server read them.
    std::vector<msg::ClientMessage> received() {
        auto all = server.received();
        all.erase(all.begin());
        std::erase_if(all, [](const msg::ClientMessage& m) { return std::holds_alternative<msg::Ping>(m); });
        return all;
    }
    bool server_got(const msg::ClientMessage& m) {
        return frames_until([&] {
            const auto all = received();
            return std::find(all.begin(), all.end(), m) != all.end();
        });
    }
    void send_and_wait(const msg::ServerMessage& m, std::function<bool()> seen) {
        server.send(m);
        ASSERT_TRUE(frames_until(std::move(seen)));
        c.t.frames(2);
    }
    // Enter, the text, Enter: typed as a player types.
    void say(const std::string& text) {
        c.key(KeyCode::Enter);
        c.type(text);
        c.key(KeyCode::Enter);
    }
    static msg::ChatMessage line(msg::ChatMessageType type, std::string author, std::string text,
                                 std::uint16_t channel = 0, std::optional<msg::Position> at = std::nullopt) {
        return msg::ChatMessage{std::move(author), type, channel, at, std::move(text)};
    }

    test_support::TestCertificates certs;
    test_support::GameServer server{certs.files()};
    ChatUi c;
    Recorder<network::events::SpawnPlayer> spawned{c.t.app};
    Recorder<network::events::ShowFloatingText> speech{c.t.app};
};

TEST_F(ChatOverTheWire, TalkLocallyAndPrivatelyOpenAChannelAndReadItInItsTab) {
    // Entering the game asked for the channel list, once.
    ASSERT_TRUE(server_got(msg::RequestChannels{}));
    send_and_wait(msg::ChannelList{{{1, "Trade"}, {2, "Help"}}},
                  [&] { return c.state().server_channels.size() == 2; });

    // Local: the line goes out and comes back as the player's speech.
    say("hello there");
    ASSERT_TRUE(server_got(msg::Say{"hello there", msg::ChannelKey::local()}));
    EXPECT_FALSE(c.world().resource<ChatMode>()->typing);
    const msg::Position here{100, 100, 7};
    send_and_wait(line(msg::ChatMessageType::Local, "Aldric", "hello there", 0, here),
                  [&] { return c.drawn_lines().size() == 1; });
    EXPECT_EQ(c.drawn_lines_without_time(), std::vector<std::string>{"Aldric: hello there"});
    ASSERT_EQ(speech.size(), 1u);
    EXPECT_EQ(speech[0].speaker, "Aldric");
    EXPECT_EQ(speech[0].position, here);

    // A private conversation asked for in the channels dialog opens when the
    // server says so; a line to it is shown at once.
    c.click(c.strip_button("+"));
    c.click(c.the<game_ui::chat::channels_dialog::PrivateNameField>());
    c.type(" Mira ");
    c.click(c.labelled("Ok"));
    ASSERT_TRUE(server_got(msg::OpenPmChat{"Mira"}));
    send_and_wait(msg::PrivateChatOpened{"Mira"}, [&] { return c.tab_names().size() == 2; });
    EXPECT_EQ(c.tab_names(), (std::vector<std::string>{"Local", "Mira"}));
    EXPECT_EQ(c.state().active, ChatChannelKey::conversation(0));
    say("hi Mira");
    ASSERT_TRUE(server_got(msg::Say{"hi Mira", msg::ChannelKey::player("Mira")}));
    EXPECT_EQ(c.drawn_lines_without_time(), std::vector<std::string>{"hi Mira"});

    // A channel picked in the dialog opens at once and the server is told.
    c.click(c.strip_button("+"));
    c.click(c.labelled("Trade"));
    ASSERT_TRUE(server_got(msg::OpenChannel{1}));
    EXPECT_EQ(c.tab_names(), (std::vector<std::string>{"Local", "Mira", "Trade"}));
    say("wts sword");
    ASSERT_TRUE(server_got(msg::Say{"wts sword", msg::ChannelKey::channel(1)}));

    // Lines for other tabs while Local is shown: their titles turn red and
    // their lines wait until the tab is clicked.
    c.click(c.tab("Local").node);
    send_and_wait(line(msg::ChatMessageType::Channel, "Cid", "wts shield", 1),
                  [&] { return c.state().find(ChatChannelKey::channel(1))->messages.size() == 1; });
    send_and_wait(line(msg::ChatMessageType::Private, "mira", "see you at the well"),
                  [&] { return c.state().find(ChatChannelKey::conversation(0))->messages.size() == 2; });
    EXPECT_EQ(c.color_of(c.tab("Trade").title), kUnreadTitle);
    EXPECT_EQ(c.color_of(c.tab("Mira").title), kUnreadTitle);
    EXPECT_EQ(c.drawn_lines_without_time(), std::vector<std::string>{"Aldric: hello there"});
    c.click(c.tab("Trade").node);
    EXPECT_EQ(c.color_of(c.tab("Trade").title), kActiveTitle);
    EXPECT_EQ(c.color_of(c.tab("Mira").title), kUnreadTitle);
    EXPECT_EQ(c.drawn_lines_without_time(), std::vector<std::string>{"Cid: wts shield"});
    c.click(c.tab("Mira").node);
    EXPECT_EQ(c.drawn_lines_without_time(), (std::vector<std::string>{"hi Mira", "mira: see you at the well"}));

    // Closing the channel tab tells the server.
    c.click(c.tab("Trade").node);
    c.click(c.strip_button("\u00D7"));
    ASSERT_TRUE(server_got(msg::CloseChannel{1}));
    EXPECT_EQ(c.tab_names(), (std::vector<std::string>{"Local", "Mira"}));

    const auto sent = received();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), msg::ClientMessage{msg::RequestChannels{}}), 1);
    EXPECT_EQ(server.undecodable_frames(), 0u);
}

// While typing, Escape drops the line; keys never reach the server as chat.
TEST_F(ChatOverTheWire, EscapeDropsTheLineAndBlankLinesSendNothing) {
    c.key(KeyCode::Enter);
    c.type("not this");
    c.key(KeyCode::Escape);
    say("   ");
    say("this");
    ASSERT_TRUE(server_got(msg::Say{"this", msg::ChannelKey::local()}));
    for (const auto& m : received())
        if (const auto* s = std::get_if<msg::Say>(&m)) EXPECT_EQ(s->message, "this");
}

// A chat full of lines, scrolled back with the wheel and made taller by
// dragging its divider: the view stays where the player put it.
TEST_F(ChatOverTheWire, ScrollBackThenDragTheDividerToReadMore) {
    for (int i = 0; i < 30; ++i) server.send(line(msg::ChatMessageType::Local, "Bob", fmt::format("line {}", i)));
    ASSERT_TRUE(frames_until([&] { return c.drawn_lines().size() == 30; }));
    c.t.frames(2);
    c.t.move_to(c.t.center_of(c.the<game_ui::chat::messages::MessagePanel>()));
    c.wheel(10);
    EXPECT_FALSE(c.state().find(ChatChannelKey::local())->pinned);

    const Entity chat = c.the<game_ui::ChatRoot>();
    const float before = c.t.box_of(chat).height;
    const engine::Vec2 grip = c.t.center_of(c.the<game_ui::ChatDivider>());
    c.t.move_to(grip);
    c.t.press();
    c.t.move_to({grip.x, grip.y - 60});
    c.t.release();
    c.t.frames(2);
    EXPECT_NEAR(c.t.box_of(chat).height, before + 60, 0.5f);
    server.send(line(msg::ChatMessageType::Local, "Bob", "one more"));
    ASSERT_TRUE(frames_until([&] { return c.drawn_lines().size() == 31; }));
    EXPECT_FALSE(c.state().find(ChatChannelKey::local())->pinned);
    EXPECT_LT(c.scroll_offset(), c.scroll_max() - 12);
}

}  // namespace
}  // namespace chat_test
