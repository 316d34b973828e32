// The chat played in the local world by the whole client: Aldric speaks on
// the local channel (the line also standing over his creature), joins "Trade" from the channels dialog and talks there,
// asks the merchant for a private conversation by name and reads his answer,
// and switches between the tabs, all with keys and clicks.
#include "tests/game_ui/local_world/client_app.hpp"
#include "tests/game_ui/chat/chat_ui.hpp"

#include "src/core/floating_text/floating_text.hpp"
#include "src/game_ui/chat/channels_dialog.hpp"
#include "tests/support/temp_dir.hpp"

#include <algorithm>

namespace game_ui_test {
namespace {

using Strings = std::vector<std::string>;
using chat_test::ChatView;
using game_ui::chat::ChatChannelKey;

const std::filesystem::path kAssets = std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets";

class ChatPlayed : public testing::Test {
protected:
    // Whether the server received `message` on the (one) connection.
    bool server_got(const m::ClientMessage& message) {
        return world.wait_for([&](const std::vector<local_world::ConnectionRecord>& records) {
            return std::any_of(records.begin(), records.end(), [&](const auto& r) {
                return std::find(r.received.begin(), r.received.end(), message) != r.received.end();
            });
        });
    }
    bool shows(const std::string& line) {
        return client.update_until([&] {
            const auto lines = c.drawn_lines_without_time();
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        });
    }
    // The speech bubble of `author` over the tile of the player's creature,
    // or "" when there is none.
    std::string speech_over_player(const std::string& author) {
        const auto player = c.world().query<const map::position::Position&, engine::With<player::components::Player>>().single();
        if (!player) return {};
        for (auto [text, block] : c.world().query<const core::floating_text::FloatingText&,
                                                  const core::floating_text::SpeechBlock&>())
            if (text.author == author && text.position == *player)
                return core::floating_text::speech_text(block);
        return {};
    }
    void say(const std::string& text) {
        c.key(KeyCode::Enter);
        c.type(text);
        c.key(KeyCode::Enter);
    }

    test_support::TempDir dir;
    local_world::LocalWorld world{{.folder = dir.path(), .assets = kAssets, .world = {.seed = 3, .wander = false}}};
    LocalWorldClient client{world};
    ChatView c{client};
};

TEST_F(ChatPlayed, SpeakLocallyJoinTradeTalkPrivatelyAndSwitchTabs) {
    ASSERT_TRUE(client.enter_game());
    ASSERT_TRUE(client.update_until([&] { return c.state().server_channels.size() == 3; }))
        << "the channel list asked for on entering the game";
    EXPECT_EQ(c.tab_names(), Strings{"Local"});

    say("hello Velmoran");
    ASSERT_TRUE(shows("Aldric: hello Velmoran"));
    EXPECT_TRUE(client.update_until([&] { return speech_over_player("Aldric") == "Aldric says:\nhello Velmoran"; }))
        << "the line said stands over the speaker";
    EXPECT_FALSE(c.world().resource<game_ui::chat::state::ChatMode>()->typing);

    // The dialog lists the server's channels; a click joins one.
    c.click(c.strip_button("+"));
    ASSERT_EQ(client.count_with<game_ui::chat::channels_dialog::ChannelsDialog>(), 1u);
    c.click(c.labelled("Trade"));
    EXPECT_EQ(client.count_with<game_ui::chat::channels_dialog::ChannelsDialog>(), 0u);
    EXPECT_EQ(c.tab_names(), (Strings{"Local", "Trade"}));
    EXPECT_EQ(c.strip_buttons(), (Strings{"\u00D7", "+"}));
    ASSERT_TRUE(server_got(m::OpenChannel{1}));
    say("wts short sword");
    ASSERT_TRUE(shows("Aldric: wts short sword")) << "the channel's members hear it, Aldric too";

    // A private conversation with the merchant, asked for by name.
    const std::string merchant = world.landmarks().merchant_name;
    c.click(c.strip_button("+"));
    c.click(c.the<game_ui::chat::channels_dialog::PrivateNameField>());
    c.type(merchant);
    c.click(c.labelled("Ok"));
    ASSERT_TRUE(client.update_until([&] { return c.tab_names().size() == 3; }));
    EXPECT_EQ(c.tab_names(), (Strings{"Local", "Trade", merchant}));
    say("hi");
    ASSERT_TRUE(server_got(m::Say{"hi", m::ChannelKey::player(merchant)}));
    ASSERT_TRUE(shows(merchant + ": Come to my stall by the road and say hi, then we can trade."));
    EXPECT_EQ(c.drawn_lines_without_time().front(), "hi") << "one's own private line, without a speaker";

    // Back to Local and Trade: each tab shows its own lines.
    c.click(c.tab("Local").node);
    EXPECT_TRUE(shows("Aldric: hello Velmoran"));
    c.click(c.tab("Trade").node);
    EXPECT_EQ(c.drawn_lines_without_time(), Strings{"Aldric: wts short sword"});
    EXPECT_EQ(c.state().active, ChatChannelKey::channel(1));

    // Leaving Trade tells the server; Local is shown again.
    c.click(c.strip_button("\u00D7"));
    ASSERT_TRUE(server_got(m::CloseChannel{1}));
    EXPECT_EQ(c.tab_names(), (Strings{"Local", merchant}));
    EXPECT_EQ(c.state().active, ChatChannelKey::local());
    client.screenshot("chat_local_world.png");
}

}  // namespace
}  // namespace game_ui_test
