// The chat's side of the protocol: where each server chat message goes, the
// channel list, private conversations opened by the server, look texts, and
// what the client tells the server when channels are opened and closed.
#include "tests/game_ui/chat/chat_model.hpp"

#include "src/game_ui/chat/network.hpp"

namespace chat_test {
namespace {

namespace msg = network::messages;
namespace net = network::events;
using game_ui::chat::state::kChannelColor;
using Type = msg::ChatMessageType;

// Builds the event as it would arrive from the server. By default it carries channel number 0 and
// no tile, which suits local speech without a position and private messages.
net::ChatMessageReceived chat(Type type, std::string author, std::string text, std::uint16_t channel_id = 0,
                              std::optional<msg::Position> at = std::nullopt) {
    net::ChatMessageReceived e;
    e.author = std::move(author);
    e.message_type = type;
    e.channel = channel_id;
    e.position = at;
    e.text = std::move(text);
    return e;
}

net::ShowTextMessage text_message(msg::TextMessageType type, std::string text) {
    net::ShowTextMessage e;
    e.text = std::move(text);
    e.message_type = type;
    return e;
}

// The log shows speech by author and text only, so for these tests it matters that a tile is
// present, not which one.
constexpr msg::Position kTile{100, 200, 7};

// Where each kind of message lands, from a model with Local, channel 7 and a
// conversation with Ann (name index 0) open, and Ann's conversation shown.
TEST(ChatRouting, EachMessageGoesToTheChannelItsTypeNames) {
    // `expected` is the event log of this one message, and `tabs` is the strip afterwards, which
    // shows whether the message opened a conversation.
    struct Case {
        const char* what;
        net::ChatMessageReceived message;
        std::vector<std::string> expected;
        std::vector<std::string> tabs;
    };
    // The strip as the set-up leaves it. Every case but the last must end with it unchanged.
    const std::vector<std::string> open{"Local", "Trade", "Ann"};
    // A tile leads to speech only for local messages. Names are matched without regard to ASCII
    // case, so "ANN" finds index 0 and opens nothing, while Dora is new, gets index 1 and has her
    // conversation opened before her line is appended. A closed numbered channel is not opened by
    // a message; its line is lost.
    const std::vector<Case> cases{
        {"local speech with a tile: speech above the speaker, then the line", chat(Type::Local, "Bob", "hi", 0, kTile),
         {"Speech(Bob: hi)", "Append(Local)", "MessageAppendedUi(Local, 0)"}, open},
        {"local speech without a tile: only the line", chat(Type::Local, "Bob", "hi"),
         {"Append(Local)", "MessageAppendedUi(Local, 0)"}, open},
        {"an open channel", chat(Type::Channel, "Cid", "wts sword", 7),
         {"Append(Channel(7))", "MessageAppendedUi(Channel(7), 0)"}, open},
        {"a channel message never speaks, whatever its tile", chat(Type::Channel, "Cid", "hey", 7, kTile),
         {"Append(Channel(7))", "MessageAppendedUi(Channel(7), 0)"}, open},
        {"a channel that is not open: dropped", chat(Type::Channel, "Cid", "wts sword", 8), {}, open},
        {"an open conversation, the name spelt otherwise, never speaks", chat(Type::Private, "ANN", "psst", 0, kTile),
         {"Append(Private(0))", "MessageAppendedUi(Private(0), 0)"}, open},
        {"the first private message from someone opens the conversation first", chat(Type::Private, "Dora", "hello"),
         {"OpenChannel(Private(1))", "ActivateChannel(Private(1))", "ChannelOpenedUi", "Append(Private(1))",
          "MessageAppendedUi(Private(1), 0)"},
         {"Local", "Trade", "Ann", "Dora"}},
    };
    for (const Case& c : cases) {
        ChatModel m;
        m.open(channel(7), "Trade");
        // Ann's conversation is opened through the server's event, which enters her in the name
        // list at index 0. Opening the tab by key alone would not tie it to her name.
        m.app.world().trigger(net::PrivateChatOpened{{"Ann"}});
        // The cases rely on this starting point; in a model set up differently their logs would
        // mean nothing.
        ASSERT_EQ(m.state().active, conversation(0));
        auto log = m.trigger(c.message);
        EXPECT_EQ(log, c.expected) << c.what;
        EXPECT_EQ(m.tab_names(), c.tabs) << c.what;
    }
}

TEST(ChatRouting, ALocalLineIsStoredWithItsAuthorAndTheChannelColour) {
    ChatModel m;
    m.given(chat(Type::Local, "Bob", "hi", 0, kTile));
    const auto& line = m.find(kLocal)->messages.back();
    EXPECT_EQ(line.author, "Bob");
    EXPECT_EQ(line.text, "hi");
    // The line stores no colour of its own, unlike a look text, which brings one.
    EXPECT_FALSE(line.color.has_value());
}

TEST(ChatRouting, AClosedConversationReopensUnderTheSameKey) {
    ChatModel m;
    m.given(chat(Type::Private, "Ann", "one"));
    // Closing removes the tab and its lines but leaves "Ann" in the name list, which is why "ann"
    // leads back to index 0 below.
    m.given(ev::CloseChannel{conversation(0)});
    // Confirms that the tab is really gone, so the next message has to open it anew rather than
    // add to it.
    ASSERT_EQ(m.find(conversation(0)), nullptr);
    m.given(chat(Type::Private, "ann", "two"));
    ASSERT_NE(m.find(conversation(0)), nullptr);
    EXPECT_EQ(m.find(conversation(0))->name, "ann") << "the tab takes the name it reopened with";
    // Only "two" is there; the first line went with the closed tab.
    EXPECT_EQ(m.find(conversation(0))->messages.size(), 1u);
    // The tab's title follows the new spelling, while the name list keeps the one met first and
    // gains no second entry.
    EXPECT_EQ(m.state().private_names, (std::vector<std::string>{"Ann"}));
}

TEST(ChatRouting, PrivateChatOpenedOpensOrOnlyShowsTheConversation) {
    ChatModel m;
    EXPECT_EQ(m.trigger(net::PrivateChatOpened{{"Ann"}}),
              (std::vector<std::string>{"OpenChannel(Private(0))", "ActivateChannel(Private(0))", "ChannelOpenedUi"}));
    // Moves the view away, so that the second event has something to show.
    m.given(ev::ActivateChannel{kLocal});
    // The conversation is still open, so ChannelOpenedUi is absent and the title stays "Ann". A
    // new spelling is taken only when the tab has been closed in between.
    EXPECT_EQ(m.trigger(net::PrivateChatOpened{{"ANN"}}),
              (std::vector<std::string>{"OpenChannel(Private(0))", "ActivateChannel(Private(0))"}));
    EXPECT_EQ(m.tab_names(), (std::vector<std::string>{"Local", "Ann"}));
}

TEST(ChatRouting, OnlyLookTextsReachTheChatAsGreenLinesWithoutAuthor) {
    struct Case {
        msg::TextMessageType type;
        bool stored;
    };
    for (const Case c : {Case{msg::TextMessageType::Look, true}, Case{msg::TextMessageType::ActionDenied, false},
                         Case{msg::TextMessageType::ServerMessage, false}}) {
        ChatModel m;
        // Opening channel 7 takes the view away from Local. A line in the viewed channel is not
        // marked, so without this step the unread check could not tell a stored text from a
        // dropped one.
        m.open(channel(7), "Trade");
        m.given(text_message(c.type, "You see a sword."));
        const ChatChannel& local = *m.find(kLocal);
        // Besides the count, this protects the reads of messages[0] below. The type's name is
        // added because the loop runs over several types.
        ASSERT_EQ(local.messages.size(), c.stored ? 1u : 0u) << msg::variant_name(c.type);
        EXPECT_EQ(local.unread, c.stored) << msg::variant_name(c.type);
        if (!c.stored) continue;
        EXPECT_EQ(local.messages[0].text, "You see a sword.");
        EXPECT_FALSE(local.messages[0].author.has_value());
        EXPECT_EQ(local.messages[0].color, engine::render::Color::srgb(0.0f, 188.0f / 255.0f, 0.0f));
    }
}

TEST(ChannelList, ReplacesTheOfferedChannelsAndLeavesOpenTabsAlone) {
    ChatModel m;
    // Open under a title that differs from the one in the list, so a list that renamed the tab of
    // channel 2 to "Helpers" would be noticed.
    m.open(channel(2), "Help");
    net::ChannelListReceived list;
    list.channels = {{1, "Trade"}, {2, "Helpers"}, {3, "Velmoran"}};
    m.given(list);
    const auto& offered = m.state().server_channels;
    // The loop below indexes both lists up to the offered size, so a longer one would read past
    // the three expected entries.
    ASSERT_EQ(offered.size(), 3u);
    const std::vector<std::pair<ChatChannelKey, std::string>> expected{
        {channel(1), "Trade"}, {channel(2), "Helpers"}, {channel(3), "Velmoran"}};
    for (std::size_t i = 0; i < offered.size(); ++i) {
        EXPECT_EQ(offered[i].key, expected[i].first);
        EXPECT_EQ(offered[i].name, expected[i].second);
        EXPECT_EQ(offered[i].color, kChannelColor);
        EXPECT_TRUE(offered[i].closable);
    }
    EXPECT_EQ(m.tab_names(), (std::vector<std::string>{"Local", "Help"}));

    // An empty list clears the offer. It replaces the earlier one rather than adding to it, and
    // the open tab again stays.
    m.given(net::ChannelListReceived{});
    EXPECT_TRUE(m.state().server_channels.empty());
    EXPECT_EQ(m.tab_names(), (std::vector<std::string>{"Local", "Help"}));
}

// Only numbered channels are the server's business; it hears of them also
// when the client's chat already had the channel open, or never had it.
TEST(ChannelWire, NumberedChannelsAreToldToTheServerPrivateOnesAreNot) {
    // Only what is sent to the server is compared; the order of the chat events around it is left
    // out.
    struct Case {
        const char* what;
        std::function<std::vector<std::string>(ChatModel&)> when;
        std::vector<std::string> sent_messages;
    };
    // The inner function captures the key by value, since it is kept in the case list and called
    // long after this call has returned.
    const auto open = [](ChatChannelKey key) {
        return [key](ChatModel& m) { return m.trigger(ev::OpenChannel{"x", kChannelColor, key, true}); };
    };
    const auto close = [](ChatChannelKey key) {
        return [key](ChatModel& m) { return m.trigger(ev::CloseChannel{key}); };
    };
    // Each case starts from a model with only Local open, so closing channel 3 finds no tab and
    // still tells the server. What decides is the kind of key: conversations and Local are not
    // reported, opened or closed.
    const std::vector<Case> cases{
        {"open channel 3", open(channel(3)), {sent(msg::OpenChannel{3})}},
        {"open a conversation", open(conversation(0)), {}},
        {"close channel 3 that is not open", close(channel(3)), {sent(msg::CloseChannel{3})}},
        {"close a conversation", close(conversation(0)), {}},
        {"close Local", close(kLocal), {}},
    };
    for (const Case& c : cases) {
        ChatModel m;
        std::vector<std::string> sends;
        // Keeps the sent messages out of the full log, in their order; a case that expects none
        // must leave the list empty.
        for (const std::string& line : c.when(m))
            if (line.starts_with("Send(")) sends.push_back(line);
        EXPECT_EQ(sends, c.sent_messages) << c.what;
    }
}

}  // namespace
}  // namespace chat_test
