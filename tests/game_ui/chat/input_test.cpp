// The chat input: chat mode switching the field, lines typed and submitted
// with Enter, Escape, and what a submitted line sends (and shows) for each
// kind of channel. Keys and text go through the window layer.
#include "tests/game_ui/chat/chat_ui.hpp"

#include "src/game_ui/chat/trim.hpp"
#include "src/network/messages/client_message.hpp"

#include "engine/task/channel.hpp"

namespace chat_test {
namespace {

namespace msg = network::messages;
using game_ui::chat::state::kChannelColor;
using network::systems::SendMessage;

TEST(TrimWhiteSpace, UnicodeWhiteSpaceGoesFromBothEndsOnly) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case c : {Case{"  hello  ", "hello"}, Case{"\t\nhello world\r\n", "hello world"}, Case{"   ", ""},
                         Case{"", ""}, Case{"\xC2\xA0hi\xE3\x80\x80", "hi"},  // no-break and ideographic spaces
                         Case{"\xE2\x80\x83" "a b\xE2\x80\xA8", "a b"}, Case{"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}})
        EXPECT_EQ(game_ui::chat::trim_white_space(c.in), c.out) << c.in;
}

class ChatInputTest : public testing::Test {
protected:
    void SetUp() override {
        c.t.load();
        sends.clear();  // the channel list asked for on entering the game
    }
    // The game connection as the network module holds it while open; the
    // far ends are kept so that sends succeed.
    void connect() {
        auto [to_server, from_client] = engine::channel<msg::ClientMessage>();
        auto [to_client, from_server] = engine::channel<msg::ServerMessage>();
        network::systems::ConnectionState state;
        state.held.reset();
        state.incoming = std::move(from_server);
        state.outgoing = std::move(to_server);
        server_end = std::move(from_client);
        client_end = std::move(to_client);
        c.world().insert_resource(std::move(state));
    }
    void show_conversation(const std::string& name) {
        const auto index = c.world().resource_mut<ChatState>()->edit().private_name_index(name);
        c.trigger(ev::OpenChannel{name, kChannelColor, ChatChannelKey::conversation(*index), true});
    }
    std::vector<msg::ClientMessage> sent() {
        std::vector<msg::ClientMessage> out;
        for (std::size_t i = 0; i < sends.size(); ++i) out.push_back(sends[i].message);
        return out;
    }
    // Enter (chat mode), the text, Enter (submit).
    void say(const std::string& text) {
        c.key(KeyCode::Enter);
        c.type(text);
        c.key(KeyCode::Enter);
    }

    ChatUi c;
    Recorder<SendMessage> sends{c.t.app};
    engine::Receiver<msg::ClientMessage> server_end;
    engine::Sender<msg::ServerMessage> client_end;
};

TEST_F(ChatInputTest, ChatModeEnablesAndFocusesTheFieldAndLeavingItUndoesBoth) {
    EXPECT_FALSE(c.field_state().enabled) << "created disabled";
    c.key(KeyCode::Enter);
    EXPECT_TRUE(c.world().resource<ChatMode>()->typing);
    EXPECT_TRUE(c.field_state().enabled);
    EXPECT_EQ(c.focus(), c.field());
    EXPECT_EQ(c.field_state().text, "") << "the Enter that started chat mode is not a submit";

    c.trigger(ev::ExitChatMode{});
    EXPECT_FALSE(c.field_state().enabled);
    EXPECT_TRUE(c.focus().is_null());

    // A second Enter event while typing focuses the field again.
    c.trigger(ev::EnterChatMode{});
    c.world().resource_mut<engine::ui::InputFocus>()->edit().entity = Entity::null();
    c.trigger(ev::EnterChatMode{});
    EXPECT_EQ(c.focus(), c.field());
}

TEST_F(ChatInputTest, ALineIsTrimmedSentToTheViewedChannelAndEndsChatMode) {
    struct Case {
        const char* typed;
        std::optional<msg::ClientMessage> sent;
    };
    for (const Case& k : {Case{"  hello  ", msg::Say{"hello", msg::ChannelKey::local()}}, Case{"", std::nullopt},
                          Case{"   ", std::nullopt}}) {
        sends.clear();
        say(k.typed);
        EXPECT_EQ(sent(), k.sent ? std::vector<msg::ClientMessage>{*k.sent} : std::vector<msg::ClientMessage>{})
            << "'" << k.typed << "'";
        EXPECT_FALSE(c.world().resource<ChatMode>()->typing);
        EXPECT_EQ(c.field_state().text, "") << "the field empties on submit";
        EXPECT_FALSE(c.field_state().enabled);
    }
}

TEST_F(ChatInputTest, EscapeEmptiesTheFieldSendsNothingAndEndsChatMode) {
    c.key(KeyCode::Enter);
    c.type("never mind");
    ASSERT_EQ(c.field_state().text, "never mind");
    c.key(KeyCode::Escape);
    EXPECT_EQ(c.field_state().text, "");
    EXPECT_TRUE(sends.size() == 0);
    EXPECT_FALSE(c.world().resource<ChatMode>()->typing);
    EXPECT_FALSE(c.field_state().enabled);
}

// What a line sends, and shows at once, for each kind of viewed channel.
TEST_F(ChatInputTest, EachKindOfChannelGetsItsSayAndOnlyConversationsEchoAtOnce) {
    connect();
    c.trigger(ev::OpenChannel{"Trade", kChannelColor, ChatChannelKey::channel(5), true});
    sends.clear();
    say("wts sword");
    EXPECT_EQ(sent(), (std::vector<msg::ClientMessage>{msg::Say{"wts sword", msg::ChannelKey::channel(5)}}));
    EXPECT_TRUE(c.drawn_lines().empty()) << "the server sends channel lines back";

    sends.clear();
    c.world().resource_mut<ChatState>()->edit().private_name_index("Ann");
    show_conversation("ANN");  // the name as first met is what the server hears
    say("psst");
    EXPECT_EQ(sent(), (std::vector<msg::ClientMessage>{msg::Say{"psst", msg::ChannelKey::player("Ann")}}));
    EXPECT_EQ(c.drawn_lines_without_time(), std::vector<std::string>{"psst"}) << "echoed without author";
}

TEST_F(ChatInputTest, WithoutAConnectionAPrivateLineIsNotShownAsSaid) {
    show_conversation("Ann");
    say("psst");
    EXPECT_EQ(sent(), (std::vector<msg::ClientMessage>{msg::Say{"psst", msg::ChannelKey::player("Ann")}}));
    EXPECT_TRUE(c.drawn_lines().empty());
}

TEST_F(ChatInputTest, AConversationWithAnUnknownIndexSendsNothing) {
    connect();
    c.trigger(ev::OpenChannel{"Ghost", kChannelColor, ChatChannelKey::conversation(7), true});
    say("anyone?");
    EXPECT_EQ(sends.size(), 0u);
    EXPECT_TRUE(c.drawn_lines().empty());
}

TEST_F(ChatInputTest, TheFieldTakesAt255Characters) {
    c.key(KeyCode::Enter);
    c.type(std::string(300, 'a'));
    EXPECT_EQ(c.field_state().text, std::string(255, 'a'));
    EXPECT_EQ(c.world().get<engine::ui::TextInputStyle>(c.field())->placeholder, "Type a message...");
}

}  // namespace
}  // namespace chat_test
