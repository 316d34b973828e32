// The "Channels" dialog, opened from the tab strip's "+": the channels that
// can still be opened, a click on one, and the private-name field with Ok,
// Cancel and Escape, all through the pointer and keyboard path.
#include "tests/game_ui/chat/chat_ui.hpp"

#include "src/game_ui/button.hpp"
#include "src/game_ui/chat/channels_dialog.hpp"
#include "src/game_ui/modal.hpp"
#include "src/network/events/events.hpp"
#include "src/network/messages/client_message.hpp"

namespace chat_test {
namespace {

namespace msg = network::messages;
using game_ui::chat::channels_dialog::ChannelsDialog;
using game_ui::chat::channels_dialog::PrivateNameField;
using network::systems::SendMessage;

class ChannelsDialogTest : public testing::Test {
protected:
    void SetUp() override {
        c.t.load();
        sends.clear();  // the channel list asked for on entering the game
    }
    // Raises the event for a received channel list directly in the world, so no server is needed.
    // Tests that skip this call see the dialog as it is before any list has come.
    void offer(std::vector<msg::ChannelEntry> channels) {
        network::events::ChannelListReceived list;
        list.channels = std::move(channels);
        c.world().trigger(list);
    }
    // Goes through the real "+" button, then runs one more frame before the test looks at the
    // dialog.
    void open_dialog() {
        c.click(c.strip_button("+"));
        c.t.frames(1);
    }
    std::size_t dialogs() { return c.t.count_with<ChannelsDialog>(); }
    // The rows of the dialog's channel list, by their text.
    std::vector<std::pair<std::string, Entity>> rows() {
        std::vector<std::pair<std::string, Entity>> out;
        // Depends on how the dialog is built: the list is the first child of the modal content,
        // and the name is the first child of each row. A missing child makes at(0) throw instead
        // of reading past the end.
        const Entity content = c.the<game_ui::modal::ModalContent>();
        const Entity list = c.children_of(content).at(0);
        for (const Entity row : c.children_of(list)) out.emplace_back(c.text_of(c.children_of(row).at(0)), row);
        return out;
    }
    std::vector<std::string> row_names() {
        std::vector<std::string> out;
        for (const auto& [name, row] : rows()) out.push_back(name);
        return out;
    }
    Entity row(const std::string& name) {
        for (const auto& [text, e] : rows())
            if (text == name) return e;
        ADD_FAILURE() << "no row " << name;
        return Entity::null();
    }
    // The panel button around the text `label`.
    Entity dialog_button(const std::string& label) {
        // Finds the text first and then climbs its parents to the panel button. A match with no
        // panel button above it, such as the same word elsewhere in the interface, is passed over
        // and the search goes on.
        for (auto [e, text] : c.world().query<Entity, const engine::text::Text&>()) {
            if (text.sections.empty() || text.sections[0].text != label) continue;
            for (Entity up = e; !up.is_null();) {
                if (c.world().has<game_ui::button::PanelButton>(up)) return up;
                const auto* parent = c.world().get<engine::Parent>(up);
                // A node without a parent is the top of its tree, and the null entity ends the
                // climb.
                up = parent ? parent->get() : Entity::null();
            }
        }
        ADD_FAILURE() << "no button " << label;
        return Entity::null();
    }
    // The click gives the field the focus, without which the typed characters would not go to it.
    void type_name(const std::string& name) {
        c.click(c.the<PrivateNameField>());
        c.type(name);
    }
    std::vector<msg::ClientMessage> sent() {
        std::vector<msg::ClientMessage> out;
        for (std::size_t i = 0; i < sends.size(); ++i) out.push_back(sends[i].message);
        return out;
    }

    ChatUi c;
    // Declared after c because it attaches to c's app. It therefore also records what is sent
    // while the game is entered, which SetUp clears.
    Recorder<SendMessage> sends{c.t.app};
};

TEST_F(ChannelsDialogTest, BeforeTheServersListTheListIsEmptyAndTheNameFieldStillWorks) {
    open_dialog();
    ASSERT_EQ(dialogs(), 1u);
    EXPECT_TRUE(rows().empty());
    // No list was offered in this test, so the name field is shown to work without one.
    type_name("Alice");
    c.click(dialog_button("Ok"));
    EXPECT_EQ(sent(), (std::vector<msg::ClientMessage>{msg::OpenPmChat{"Alice"}}));
    EXPECT_EQ(dialogs(), 0u);
}

TEST_F(ChannelsDialogTest, ListsOnlyChannelsNotOpenAndALeftClickOpensOne) {
    offer({{1, "Trade"}, {2, "Help"}, {3, "Velmoran"}});
    c.trigger(ev::OpenChannel{"Help", game_ui::chat::state::kChannelColor, ChatChannelKey::channel(2), true});
    // Drops whatever opening Help may have sent, so that the counts below cover the dialog alone.
    sends.clear();
    open_dialog();
    // Three channels are offered and Help, number 2, has a tab, which leaves the other two in the
    // order of the list.
    EXPECT_EQ(row_names(), (std::vector<std::string>{"Trade", "Velmoran"}));

    c.click(row("Trade"), MouseButton::Right);
    EXPECT_EQ(dialogs(), 1u) << "only the left button picks";
    EXPECT_EQ(sends.size(), 0u);

    c.click(row("Trade"));
    EXPECT_EQ(dialogs(), 0u);
    EXPECT_EQ(c.state().active, ChatChannelKey::channel(1));
    EXPECT_EQ(c.tab_names(), (std::vector<std::string>{"Local", "Help", "Trade"}));
    // Exactly one message, carrying Trade's number from the offered list. Unlike a private chat,
    // the tab is there without waiting for an answer.
    EXPECT_EQ(sent(), (std::vector<msg::ClientMessage>{msg::OpenChannel{1}}));

    // Closed again, it is offered again.
    c.click(c.strip_button("\u00D7"));
    open_dialog();
    // Trade was the active tab, so the strip's close button closed that one; Help is still open
    // and stays out of the list.
    EXPECT_EQ(row_names(), (std::vector<std::string>{"Trade", "Velmoran"}));
}

TEST_F(ChannelsDialogTest, OkSendsTheTrimmedNameAndABlankNameNothing) {
    struct Case {
        const char* typed;
        std::vector<msg::ClientMessage> expected;
    };
    // "  Alice  " is sent as "Alice". Four spaces trim down to nothing and count the same as an
    // untouched field: no message goes out, but the dialog still closes.
    for (const Case& k : {Case{"  Alice  ", {msg::OpenPmChat{"Alice"}}}, Case{"    ", {}}, Case{"", {}}}) {
        sends.clear();
        open_dialog();
        type_name(k.typed);
        c.click(dialog_button("Ok"));
        EXPECT_EQ(sent(), k.expected) << "'" << k.typed << "'";
        EXPECT_EQ(dialogs(), 0u);
    }
    EXPECT_EQ(c.tab_names(), std::vector<std::string>{"Local"}) << "the tab waits for the server's answer";
}

TEST_F(ChannelsDialogTest, CancelAndEscapeCloseItWithoutEffect) {
    offer({{1, "Trade"}});
    open_dialog();
    // A name is typed first so that Cancel has something to throw away.
    type_name("Alice");
    c.click(dialog_button("Cancel"));
    EXPECT_EQ(dialogs(), 0u);
    open_dialog();
    // This time the name field was not clicked, so Escape has to reach the dialog without it
    // having the focus.
    c.key(KeyCode::Escape);
    EXPECT_EQ(dialogs(), 0u);
    EXPECT_EQ(sends.size(), 0u);
    EXPECT_EQ(c.tab_names(), std::vector<std::string>{"Local"});
}

TEST_F(ChannelsDialogTest, ASecondRequestWhileOpenChangesNothing) {
    open_dialog();
    c.trigger(ev::OpenChannelsDialog{});
    EXPECT_EQ(dialogs(), 1u);
    // Counting the modal roots as well shows that the second request left no extra, empty dialog
    // frame behind.
    EXPECT_EQ(c.t.count_with<game_ui::modal::ModalDialogRoot>(), 1u);
}

// The dialog holds the keyboard: Enter goes to it (its default button, or
// its name field while that has the focus), never to the chat input behind
// it; once it is gone, Enter opens the chat.
TEST_F(ChannelsDialogTest, EnterWhileItIsOpenDoesNotStartChatting) {
    open_dialog();
    type_name("Alice");
    c.key(KeyCode::Enter);
    EXPECT_FALSE(c.state_typing()) << "typing a name";
    // Whether Enter in the name field closes the dialog is left open here. If it is still there it
    // is cancelled, so that the next part starts with a fresh one.
    if (dialogs() != 0) c.click(dialog_button("Cancel"));

    open_dialog();
    c.key(KeyCode::Enter);
    EXPECT_FALSE(c.state_typing());
    EXPECT_EQ(dialogs(), 0u) << "Enter pressed the dialog's default button";
    // The same key once more, now with no dialog to take it, so it reaches the chat and the focus
    // moves to the chat input.
    c.key(KeyCode::Enter);
    EXPECT_TRUE(c.state_typing());
    EXPECT_EQ(c.focus(), c.field());
}

TEST_F(ChannelsDialogTest, TheNameFieldTakesAt255Characters) {
    open_dialog();
    // Of the 300 characters typed, 255 stay and the other 45 are dropped; the text already entered
    // is kept.
    type_name(std::string(300, 'n'));
    EXPECT_EQ(c.world().get<engine::ui::TextInputField>(c.the<PrivateNameField>())->text, std::string(255, 'n'));
}

}  // namespace
}  // namespace chat_test
