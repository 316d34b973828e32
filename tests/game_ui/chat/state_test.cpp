// The chat model: its channels, lines, private names and chat mode, and the
// order of the events each change sets off, read from a log that records
// every chat event as it is triggered.
#include "tests/game_ui/chat/chat_model.hpp"

#include <functional>

namespace chat_test {
namespace {

namespace msg = network::messages;
using game_ui::chat::state::kChannelColor;

TEST(ChatState, StartsWithTheLocalChannelAloneActiveAndNotClosable) {
    const ChatState state;
    // An assertion rather than an expectation, because the next line reads element 0 and must not
    // run on an empty list.
    ASSERT_EQ(state.channels.size(), 1u);
    const ChatChannel& local = state.channels[0];
    EXPECT_EQ(local.name, "Local");
    EXPECT_EQ(local.key, kLocal);
    EXPECT_FALSE(local.closable);
    EXPECT_EQ(local.color, engine::render::Color::srgb(0.94f, 0.94f, 0.0f, 1.0f));
    EXPECT_TRUE(local.messages.empty());
    EXPECT_TRUE(local.pinned);
    EXPECT_FALSE(local.unread);
    EXPECT_EQ(state.active, kLocal);
    EXPECT_EQ(state.max_messages, 500u);
    EXPECT_TRUE(state.server_channels.empty());
    EXPECT_TRUE(state.private_names.empty());
}

// Equality looks at the kind first and at the number only for kinds other than Local. So
// channel(0) and conversation(0) differ although both hold 0, while a Local key holding 9 still
// equals kLocal.
TEST(ChatChannelKey, LocalIgnoresItsValueOthersCompareIt) {
    EXPECT_EQ(kLocal, (ChatChannelKey{ChatChannelKey::Kind::Local, 9}));
    EXPECT_EQ(channel(3), channel(3));
    EXPECT_NE(channel(3), channel(4));
    EXPECT_NE(channel(0), conversation(0));
    EXPECT_NE(conversation(0), kLocal);
}

// Each change of the model, from a given state, and the events it sets off
// in order.
TEST(ChatEventOrder, EachChangeTriggersItsFollowUpsInAFixedOrder) {
    // One change under test. What `given` sets off is not compared; `expected` is matched against
    // the log that `when` returns, which holds only the events of its own trigger.
    struct Case {
        const char* what;
        std::function<void(ChatModel&)> given;
        std::function<std::vector<std::string>(ChatModel&)> when;
        std::vector<std::string> expected;
    };
    // Shared by the first two cases, so that they differ only in the state before it:
    // ChannelOpenedUi appears only when the tab is new, while the message to the server goes out
    // both times.
    const auto open3 = [](ChatModel& m) { return m.trigger(ev::OpenChannel{"Trade", kChannelColor, channel(3), true}); };
    const std::vector<Case> cases{
        {"opening a new channel activates it, then rebuilds the tabs", [](ChatModel&) {}, open3,
         {"OpenChannel(Channel(3))", "ActivateChannel(Channel(3))", "ChannelOpenedUi",
          sent(msg::OpenChannel{3})}},
        {"opening an open channel only activates it", [](ChatModel& m) { m.open(channel(3), "Trade"); }, open3,
         {"OpenChannel(Channel(3))", "ActivateChannel(Channel(3))", sent(msg::OpenChannel{3})}},
        {"closing the local channel does nothing", [](ChatModel&) {},
         [](ChatModel& m) { return m.trigger(ev::CloseChannel{kLocal}); }, {"CloseChannel(Local)"}},
        {"closing an inactive channel only rebuilds the tabs",
         [](ChatModel& m) {
             // Opening shows the channel, so Local has to be activated again. Without that step
             // the close would hit the active channel and ActivateChannel(Local) would come before
             // ChannelClosedUi.
             m.open(channel(3), "Trade");
             m.given(ev::ActivateChannel{kLocal});
         },
         [](ChatModel& m) { return m.trigger(ev::CloseChannel{channel(3)}); },
         {"CloseChannel(Channel(3))", "ChannelClosedUi", sent(msg::CloseChannel{3})}},
        {"closing the active conversation shows Local first", [](ChatModel& m) { m.open(conversation(0), "Ann"); },
         [](ChatModel& m) { return m.trigger(ev::CloseChannel{conversation(0)}); },
         {"CloseChannel(Private(0))", "ActivateChannel(Local)", "ChannelClosedUi"}},
        {"a line past the limit drops the oldest first",
         [](ChatModel& m) {
             // Fills Local exactly to its limit with lines numbered 0 to 499. The next line gets
             // number 500 and pushes out number 0, and the trim is announced before the append.
             for (int i = 0; i < 500; ++i) m.append(kLocal, "line");
         },
         [](ChatModel& m) { return m.trigger(ev::AppendChatMessage{"one more", {}, {}, kLocal}); },
         {"Append(Local)", "MessageTrimmedUi(Local, 0)", "MessageAppendedUi(Local, 500)"}},
        {"a line for every channel goes channel by channel",
         [](ChatModel& m) {
             // The earlier line puts the two counters out of step, so the line for all becomes
             // number 0 in Local and number 1 in channel 3. Equal numbers would not show whose
             // counter was used.
             m.open(channel(3), "Trade");
             m.append(channel(3), "earlier");
         },
         [](ChatModel& m) { return m.trigger(ev::AppendChatMessage{"to all", {}, {}, std::nullopt}); },
         {"Append(all)", "MessageAppendedUi(Local, 0)", "MessageAppendedUi(Channel(3), 1)"}},
        {"a line for a channel that is not open sets off nothing", [](ChatModel&) {},
         [](ChatModel& m) { return m.trigger(ev::AppendChatMessage{"lost", {}, {}, channel(7)}); },
         {"Append(Channel(7))"}},
    };
    // Each case gets a fresh model, because open tabs, line numbers and private names would
    // otherwise carry over into the next one's log.
    for (const Case& c : cases) {
        ChatModel m;
        c.given(m);
        EXPECT_EQ(c.when(m), c.expected) << c.what;
    }
}

// The second open differs from the first in title, colour and closable flag, and none of the three
// is taken over. Its one effect on the state here is to show the channel again.
TEST(ChatState, OpeningAnOpenChannelKeepsItsTitleColourAndFlag) {
    ChatModel m;
    m.open(channel(3), "Trade");
    // Moves the view away first; otherwise channel 3 would be active already and the last check
    // would prove nothing about the second open.
    m.given(ev::ActivateChannel{kLocal});
    m.given(ev::OpenChannel{"Renamed", engine::render::Color::white(), channel(3), false});
    EXPECT_EQ(m.tab_names(), (std::vector<std::string>{"Local", "Trade"}));
    EXPECT_EQ(m.find(channel(3))->color, kChannelColor);
    EXPECT_TRUE(m.find(channel(3))->closable);
    EXPECT_EQ(m.state().active, channel(3));
}

TEST(ChatState, ClosingKeepsTheOtherChannelsInOrderAndTheActiveOne) {
    ChatModel m;
    m.open(channel(1), "Trade");
    m.open(channel(2), "Help");
    m.open(conversation(0), "Ann");
    // The conversation was opened last and is active. The active channel is held as a key, not as
    // a position, so removing an entry before it does not shift the view.
    m.given(ev::CloseChannel{channel(1)});
    EXPECT_EQ(m.tab_names(), (std::vector<std::string>{"Local", "Help", "Ann"}));
    EXPECT_EQ(m.state().active, conversation(0));
    // Closing the viewed channel falls back to Local, not to Help, its neighbour in the strip.
    m.given(ev::CloseChannel{conversation(0)});
    EXPECT_EQ(m.state().active, kLocal);
}

// Key 9 has no channel behind it, so the request is dropped and the view stays on a channel that
// exists.
TEST(ChatState, ActivatingAChannelThatIsNotOpenChangesNothing) {
    ChatModel m;
    m.open(channel(1), "Trade");
    m.given(ev::ActivateChannel{channel(9)});
    EXPECT_EQ(m.state().active, channel(1));
}

TEST(ChatState, LinesInInactiveChannelsAreUnreadUntilShownWhichAlsoPinsThem) {
    ChatModel m;
    m.open(channel(1), "Trade");  // active
    // Without a channel the line goes to every open one, so a single event tests the inactive
    // Local and the active channel 1 side by side.
    m.given(ev::AppendChatMessage{"to all", {}, {}, std::nullopt});
    EXPECT_TRUE(m.find(kLocal)->unread);
    EXPECT_FALSE(m.find(channel(1))->unread) << "the active channel is never marked";
    EXPECT_EQ(m.find(kLocal)->messages.back().seq, 0u);
    EXPECT_EQ(m.find(channel(1))->messages.back().seq, 0u) << "each channel counts its own lines";
    EXPECT_FALSE(m.find(kLocal)->messages.back().channel.has_value()) << "the event's channel, unchanged";

    // Local starts out pinned, so the flag is cleared by hand. Only then does the check after the
    // activation show that viewing a channel sets it.
    m.app.world().resource_mut<ChatState>()->edit().find(kLocal)->pinned = false;
    m.given(ev::ActivateChannel{kLocal});
    EXPECT_FALSE(m.find(kLocal)->unread);
    EXPECT_TRUE(m.find(kLocal)->pinned);
}

TEST(ChatState, AStoredLineKeepsWhatTheEventSaid) {
    ChatModel m;
    const auto green = engine::render::Color::srgb(0, 0.5f, 0);
    // Text, author, colour and channel are all given, so a field lost on the way into the stored
    // line would show up below.
    m.given(ev::AppendChatMessage{"a text", "Bob", green, kLocal});
    const auto& line = m.find(kLocal)->messages.back();
    EXPECT_EQ(line.text, "a text");
    EXPECT_EQ(line.author, "Bob");
    EXPECT_EQ(line.color, green);
    EXPECT_EQ(line.channel, kLocal);
}

// The limit keeps the newest 500 lines; numbers keep counting and are not
// reused while the channel stays open, and restart with a reopened channel.
TEST(ChatState, ChannelsKeepTheNewestLinesUpToTheLimit) {
    struct Case {
        int stored;
        std::size_t kept;
        std::uint64_t first, last;
    };
    // For n lines the channel keeps min(n, 500), the last number is n - 1 and the first is n minus
    // the kept count: 1234 lines leave 734 to 1233. The counts 500 and 501 lie on either side of
    // the first trim.
    for (const Case c : {Case{1, 1, 0, 0}, Case{500, 500, 0, 499}, Case{501, 500, 1, 500}, Case{1234, 500, 734, 1233}}) {
        ChatModel m;
        m.open(channel(1), "Trade");
        for (int i = 0; i < c.stored; ++i) m.append(channel(1), fmt::format("line {}", i));
        const ChatChannel& trade = *m.find(channel(1));
        // Has to stop here on a wrong size, since front() and back() below are undefined on an
        // empty list.
        ASSERT_EQ(trade.messages.size(), c.kept) << c.stored;
        EXPECT_EQ(trade.messages.front().seq, c.first) << c.stored;
        EXPECT_EQ(trade.messages.back().seq, c.last) << c.stored;
        // The text carries the loop index, so this shows that the oldest kept number still belongs
        // to the line it was given to.
        EXPECT_EQ(trade.messages.front().text, fmt::format("line {}", c.first)) << c.stored;
        // The counter follows the lines appended, not the lines kept: after 501 lines it is 501
        // while the list holds 500.
        EXPECT_EQ(trade.next_seq, static_cast<std::uint64_t>(c.stored));
    }
    // Closing discards both the lines and the counter, so the reopened channel holds only "after",
    // numbered 0.
    ChatModel m;
    m.open(channel(1), "Trade");
    m.append(channel(1), "before");
    m.given(ev::CloseChannel{channel(1)});
    m.open(channel(1), "Trade");
    m.append(channel(1), "after");
    EXPECT_EQ(m.find(channel(1))->messages.size(), 1u);
    EXPECT_EQ(m.find(channel(1))->messages.back().seq, 0u);
}

TEST(PrivateNames, FoldOnlyAsciiLettersAndKeepTheFirstSpelling) {
    struct Case {
        const char* name;
        std::uint16_t index;
    };
    ChatState state;
    // The order matters, as each new name takes the next index. The lower and upper case o with
    // diaeresis differ in their second byte (B6 and 96) and are not folded, giving 1 and 2, while
    // the ASCII b around them is, so the sixth name finds 1 again. The literals are split because
    // a following b or B would be read as part of the hex escape.
    for (const Case c : {Case{"bob", 0}, Case{"Bob", 0}, Case{"BOB", 0}, Case{"B\xC3\xB6" "b", 1},
                         Case{"B\xC3\x96" "B", 2}, Case{"b\xC3\xB6" "B", 1}, Case{"Bobby", 3}, Case{"", 4}})
        EXPECT_EQ(state.private_name_index(c.name), c.index) << c.name;
    // A name's place in this list is its index. The later spellings "Bob" and "BOB" added nothing,
    // and the empty name counts as a name of its own.
    EXPECT_EQ(state.private_names,
              (std::vector<std::string>{"bob", "B\xC3\xB6" "b", "B\xC3\x96" "B", "Bobby", ""}));
}

TEST(PrivateNames, ASessionMeetsAtMost65535AndRefusesANewOneBeyond) {
    ChatState state;
    state.private_names.reserve(65'535);
    // Filled directly, so that entry i has index i without going through 65,535 lookups.
    for (int i = 0; i < 65'535; ++i) state.private_names.push_back(fmt::format("n{}", i));
    // The full list still answers for known names, folding included: "N65534" finds the last
    // entry, "n65534".
    EXPECT_EQ(state.private_name_index("N65534"), 65'534);
    // The next index would be 65,535. It is refused with an empty result and the list does not
    // grow, so a caller has to handle the missing index.
    EXPECT_EQ(state.private_name_index("someone new"), std::nullopt);
    EXPECT_EQ(state.private_names.size(), 65'535u);
}

// Every Enter and Exit is a change of ChatMode, also when it holds that
// value already: a probe system sees one change per frame with an event.
TEST(ChatMode, EveryEventCountsAsAChange) {
    ChatModel m;
    // Shared, because the probe system keeps its own copy of the pointer while the test reads the
    // same list.
    auto changes = std::make_shared<std::vector<bool>>();
    m.app.add_systems(engine::Update, [changes](engine::Res<ChatMode> mode) {
        if (mode.is_changed()) changes->push_back(mode->typing);
    });
    m.app.update();
    // Drops whatever the probe noted for the newly built model, so that only changes caused by the
    // events are counted.
    changes->clear();
    // Each value comes twice in a row, so the second event of each pair sets what the mode already
    // holds.
    for (bool enter : {true, true, false, false}) {
        if (enter)
            m.given(ev::EnterChatMode{});
        else
            m.given(ev::ExitChatMode{});
        // One update per event: the probe adds at most one entry each time it runs, so two events
        // before one update would count once.
        m.app.update();
    }
    // An update without an event must add nothing; a fifth entry would mean that the change flag
    // stays set.
    m.app.update();
    EXPECT_EQ(*changes, (std::vector<bool>{true, true, false, false}));
}

}  // namespace
}  // namespace chat_test
