// The tab strip in the game interface: tabs follow the channels, show which
// one is viewed and which hold unseen lines, and the "×" and "+" buttons.
// Clicks go through the pointer path.
#include "tests/game_ui/chat/chat_ui.hpp"

#include "engine/ui/node.hpp"

namespace chat_test {
namespace {

using game_ui::chat::state::kChannelColor;
using game_ui::chat::tabs::kActiveTitle;
using game_ui::chat::tabs::kInactiveTitle;
using game_ui::chat::tabs::kUnreadTitle;

// Channel changes are triggered as events and then read back from the tab nodes, so each test
// covers the way from the chat model to what is on screen.
class ChatTabsTest : public testing::Test {
protected:
    void SetUp() override { c.t.load(); }
    void open(std::uint16_t id, std::string name) {
        // Opened as closable, which is what makes the "×" button appear while such a channel is
        // viewed.
        c.trigger(ev::OpenChannel{std::move(name), kChannelColor, ChatChannelKey::channel(id), true});
    }
    void line(ChatChannelKey key) { c.trigger(ev::AppendChatMessage{"hello", "Bob", std::nullopt, key}); }

    // The look of a tab: raised (no bottom border) and lifted, on the light
    // background, or not.
    bool looks_active(const ChatUi::Tab& tab) {
        // The bottom border decides the answer; the stacking order and the background image, held
        // by the tab's first child, are then checked against it. A half-updated tab therefore
        // fails in every test that asks for its look.
        const auto& node = *c.world().get<engine::ui::Node>(tab.node);
        const auto& image = *c.world().get<engine::ui::ImageNode>(c.children_of(tab.node).at(0));
        const bool active = node.border.bottom == engine::ui::Val::px(0);
        EXPECT_EQ(c.world().get<engine::ui::ZIndex>(tab.node)->value, active ? 1 : 0) << tab.name;
        EXPECT_EQ(image.image, active ? c.t.assets().background_light : c.t.assets().background_dark) << tab.name;
        return active;
    }

    // Has to stay above the recorder, which is built from this object's app; members are
    // initialised in the order they are declared.
    ChatUi c;
    Recorder<ev::ActivateChannel> activations{c.t.app};
};

TEST_F(ChatTabsTest, TheGameStartsWithTheLocalTabActiveAndOnlyThePlusButton) {
    ASSERT_EQ(c.tab_names(), std::vector<std::string>{"Local"});
    EXPECT_TRUE(looks_active(c.tab("Local")));
    EXPECT_EQ(c.color_of(c.tab("Local").title), kActiveTitle);
    EXPECT_EQ(c.strip_buttons(), std::vector<std::string>{"+"});
    EXPECT_TRUE(c.drawn_lines().empty());
}

TEST_F(ChatTabsTest, AnOpenedChannelGetsTheLastTabActiveWithACloseButton) {
    open(3, "Trade");
    EXPECT_EQ(c.tab_names(), (std::vector<std::string>{"Local", "Trade"}));
    EXPECT_TRUE(looks_active(c.tab("Trade")));
    EXPECT_FALSE(looks_active(c.tab("Local")));
    EXPECT_EQ(c.color_of(c.tab("Local").title), kInactiveTitle);
    EXPECT_EQ(c.strip_buttons(), (std::vector<std::string>{"\u00D7", "+"}));
    // The names only give the order in which tabs are listed; comparing centres shows that Trade
    // also lies to the right of Local after layout.
    EXPECT_LT(c.t.center_of(c.tab("Local").node).x, c.t.center_of(c.tab("Trade").node).x);
}

TEST_F(ChatTabsTest, AClickWithAnyButtonShowsATabsChannelButNotTheActiveOnes) {
    open(3, "Trade");
    // Opening Trade has already activated it, so that event is cleared before the clicks are
    // counted.
    activations.clear();
    c.click(c.tab("Trade").node);
    EXPECT_EQ(activations.size(), 0u) << "the active tab's click does nothing";
    c.click(c.tab("Local").node, MouseButton::Right);
    // Stops the test before activations[0] is read from an empty recorder.
    ASSERT_EQ(activations.size(), 1u);
    EXPECT_EQ(activations[0].key, ChatChannelKey::local());
    EXPECT_TRUE(looks_active(c.tab("Local")));
    EXPECT_EQ(c.strip_buttons(), std::vector<std::string>{"+"}) << "Local cannot be closed";
}

TEST_F(ChatTabsTest, TheCloseButtonClosesTheChannelItAppearedFor) {
    open(3, "Trade");
    open(4, "Help");
    // Help was opened last and is the viewed channel, so the button closes Help. The view then
    // goes to Local rather than to Trade, and the button disappears because Local is not closable.
    c.click(c.strip_button("\u00D7"));
    EXPECT_EQ(c.tab_names(), (std::vector<std::string>{"Local", "Trade"}));
    EXPECT_EQ(c.state().active, ChatChannelKey::local());
    EXPECT_TRUE(looks_active(c.tab("Local")));
    EXPECT_EQ(c.strip_buttons(), std::vector<std::string>{"+"});
}

// Red titles mark unseen lines; showing the channel turns its title white,
// and titles of channels still unread stay red when a third one is shown.
TEST_F(ChatTabsTest, TitlesShowUnseenLinesUntilTheirChannelIsShown) {
    open(3, "Trade");
    open(4, "Help");  // active
    line(ChatChannelKey::channel(3));
    EXPECT_EQ(c.color_of(c.tab("Trade").title), kUnreadTitle);
    line(ChatChannelKey::channel(4));
    EXPECT_EQ(c.color_of(c.tab("Help").title), kActiveTitle) << "lines of the viewed channel are seen";

    // Changing the view from Help to Local repaints those two titles. Trade is neither the old nor
    // the new one and must keep its mark.
    c.click(c.tab("Local").node);
    EXPECT_EQ(c.color_of(c.tab("Trade").title), kUnreadTitle) << "still unseen";
    EXPECT_EQ(c.color_of(c.tab("Help").title), kInactiveTitle);
    EXPECT_EQ(c.color_of(c.tab("Local").title), kActiveTitle);

    c.click(c.tab("Trade").node);
    EXPECT_EQ(c.color_of(c.tab("Trade").title), kActiveTitle);
    // While Trade is viewed its title has the active colour whatever its mark says. Only leaving
    // it again shows that the unseen mark is really gone.
    c.click(c.tab("Local").node);
    EXPECT_EQ(c.color_of(c.tab("Trade").title), kInactiveTitle) << "seen once shown";

    // A rebuild (another channel opened) keeps the marks.
    line(ChatChannelKey::channel(3));
    // The new channel also takes over the view, so Trade is rebuilt as an inactive tab and its
    // colour can come only from the stored unread state.
    open(5, "Velmoran");
    EXPECT_EQ(c.color_of(c.tab("Trade").title), kUnreadTitle);
}

TEST_F(ChatTabsTest, AnActivationOfAChannelThatIsNotOpenChangesNoTab) {
    open(3, "Trade");
    // The request names a channel without a tab. Trade has to keep its raised look, its title
    // colour and its close button, not lose them to a tab that does not exist.
    c.trigger(ev::ActivateChannel{ChatChannelKey::channel(9)});
    EXPECT_TRUE(looks_active(c.tab("Trade")));
    EXPECT_EQ(c.color_of(c.tab("Trade").title), kActiveTitle);
    EXPECT_EQ(c.strip_buttons(), (std::vector<std::string>{"\u00D7", "+"}));
}

TEST_F(ChatTabsTest, TabsShareTheRowButNeverExceed90Pixels) {
    open(3, "Trade");
    EXPECT_NEAR(c.t.box_of(c.tab("Local").node).width, 90, 0.5f) << "few tabs leave the row's end free";
    // Adds twenty tabs to Local and Trade. At 90 pixels each the 22 tabs would need 1980, so they
    // have to shrink.
    for (std::uint16_t id = 10; id < 30; ++id) open(id, "Channel");
    const auto tabs = c.tabs();
    const float row = c.t.box_of(c.the<game_ui::chat::tabs::TabsRow>()).width;
    // The half pixel above 90 allows for rounding in the layout.
    for (const auto& tab : tabs) EXPECT_LE(c.t.box_of(tab.node).width, 90.5f);
    EXPECT_LT(c.t.box_of(tabs[0].node).width, 90) << "many tabs shrink to share " << row << " px";
}

TEST_F(ChatTabsTest, ThePlusButtonOpensTheChannelsDialog) {
    // Created before the click, so that the event the click sets off is recorded.
    Recorder<ev::OpenChannelsDialog> opened{c.t.app};
    c.click(c.strip_button("+"));
    EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
}  // namespace chat_test
