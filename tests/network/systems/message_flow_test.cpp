// The frame's side of the connection, fed through its channels by the test in
// place of a connection task.
#include "src/network/session/session.hpp"
#include "tests/support/network_app.hpp"
#include "tests/support/protocol/samples.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using core::GameState;
using network::messages::ClientMessage;
using network::messages::ServerMessage;
namespace msg = network::messages;
namespace sys = network::systems;

using test_support::server_sample;

// A network app whose connection is a pair of channels the test holds.
struct FrameSide {
    // The fixed time step has to be in place before frames are counted: an update stands for 0.25
    // s whatever the real clock says, and the logout test relies on that. The first update runs
    // without a connection, so tests call open() afterwards.
    explicit FrameSide(GameState initial = GameState::LoginScreen) : net(std::nullopt, initial) {
        net.app.world().insert_resource(engine::TimeUpdateStrategy{engine::Seconds{0.25}});
        net.update();  // start-up and the first state entry
    }

    // Splits two channels between the test and the app. The test keeps the sending end of the
    // server's messages and the receiving end of the client's; the other two ends go into the
    // ConnectionState resource, which starts with an empty vector of messages.
    void open() {
        auto [in_tx, in_rx] = engine::channel<ServerMessage>();
        auto [out_tx, out_rx] = engine::channel<ClientMessage>();
        server = std::move(in_tx);
        from_client = std::move(out_rx);
        net.app.world().insert_resource(sys::ConnectionState{std::vector<ServerMessage>{}, std::move(in_rx), std::move(out_tx)});
    }

    // A failed ASSERT_TRUE leaves push() but not the calling test, which carries on with the
    // failure recorded.
    void push(std::initializer_list<ServerMessage> messages) {
        for (const auto& m : messages) ASSERT_TRUE(server.send(m));
    }

    // Picks the events of a single frame, in the order they were recorded. Called with net.frame()
    // right after an update, it shows what that update raised, while net.names() covers the whole
    // run.
    std::vector<std::string> names_in_frame(int frame) const {
        std::vector<std::string> out;
        for (const auto& e : net.events()) {
            if (e.frame == frame) out.push_back(e.name);
        }
        return out;
    }

    test_support::NetworkApp net;
    // Assigning an empty value to one of these ends closes the test's side of the channel, which
    // is how the tests play a connection task that has ended.
    engine::Sender<ServerMessage> server;
    engine::Receiver<ClientMessage> from_client;
};

using Names = std::vector<std::string>;

// DescribePlayer arrives third but is raised first, as SpawnPlayer. The two messages held before
// it follow in their original order within the same frame, and the one sent after it waits for the
// next frame.
TEST(MessageFlow, HoldsEverythingUntilThePlayerIsDescribedThenSpawnsFirst) {
    FrameSide f;
    f.open();
    f.push({server_sample<msg::DescribeMap>(), server_sample<msg::ChatMessage>()});
    f.net.update();
    f.net.update();
    EXPECT_TRUE(f.net.events().empty());

    f.push({server_sample<msg::DescribePlayer>(), server_sample<msg::TextMessage>()});
    f.net.update();
    EXPECT_EQ(f.names_in_frame(f.net.frame()), (Names{"SpawnPlayer", "DescribeMap", "ChatMessageReceived"}));
    f.net.update();
    EXPECT_EQ(f.names_in_frame(f.net.frame()), (Names{"ShowTextMessage"}));
}

TEST(MessageFlow, LoginErrorWhileConnectingPassesAloneAndDropsTheConnection) {
    FrameSide f(GameState::Connecting);
    f.open();
    // The chat message is held because no player has been described. The first error is raised in
    // its place, and the second error and the player description queued behind it must not come
    // through.
    f.push({server_sample<msg::ChatMessage>(), msg::LoginError{}, msg::LoginError{}, server_sample<msg::DescribePlayer>()});
    f.net.update();
    EXPECT_EQ(f.net.names(), (Names{"LoginError"}));
    EXPECT_FALSE(f.net.connected());
    // Further frames would bring out anything left over from the held messages or the channel,
    // including a ConnectionLost.
    for (int i = 0; i < 3; ++i) f.net.update();
    EXPECT_EQ(f.net.names(), (Names{"LoginError"}));
}

TEST(MessageFlow, LoginErrorOutsideConnectingKeepsTheConnectionAndTakesOneFramePerError) {
    FrameSide f(GameState::LoginScreen);
    f.open();
    // Both errors are queued before the first update, so the one-per-frame split comes from the
    // receiving side and not from when they were sent.
    f.push({msg::LoginError{}, msg::LoginError{}});
    f.net.update();
    EXPECT_EQ(f.names_in_frame(f.net.frame()), (Names{"LoginError"}));
    f.net.update();
    EXPECT_EQ(f.names_in_frame(f.net.frame()), (Names{"LoginError"}));
    EXPECT_TRUE(f.net.connected());
}

// In game an error takes its place among the other messages: it neither overtakes nor discards
// them. Two updates are needed because what follows DescribePlayer comes a frame later.
TEST(MessageFlow, LoginErrorInGameIsDispatchedWithoutDroppingTheConnection) {
    FrameSide f(GameState::InGame);
    f.open();
    f.push({server_sample<msg::DescribePlayer>(), msg::LoginError{}, server_sample<msg::TextMessage>()});
    f.net.update();
    f.net.update();
    EXPECT_EQ(f.net.names(), (Names{"SpawnPlayer", "LoginError", "ShowTextMessage"}));
    EXPECT_TRUE(f.net.connected());
}

TEST(MessageFlow, ConnectionLostComesOnceAfterEveryDeliveredMessage) {
    FrameSide f;
    f.open();
    f.push({server_sample<msg::DescribePlayer>(), server_sample<msg::ChatMessage>(), server_sample<msg::TextMessage>()});
    // The messages are still queued when the sender goes away, so the end must be noticed after
    // the channel has been drained.
    f.server = {};  // the task ends
    // More frames than the messages need, so that a repeated ConnectionLost would show up in the
    // list.
    for (int i = 0; i < 6; ++i) f.net.update();
    EXPECT_EQ(f.net.names(), (Names{"SpawnPlayer", "ChatMessageReceived", "ShowTextMessage", "ConnectionLost"}));
    EXPECT_FALSE(f.net.connected());
}

// Without a DescribePlayer the held messages have no player to follow, so the end of the channel
// raises ConnectionLost alone and neither held message appears.
TEST(MessageFlow, AnEndBeforeThePlayerIsDescribedDiscardsTheHeldMessages) {
    FrameSide f;
    f.open();
    f.push({server_sample<msg::DescribeMap>(), server_sample<msg::ChatMessage>()});
    f.server = {};
    for (int i = 0; i < 4; ++i) f.net.update();
    EXPECT_EQ(f.net.names(), (Names{"ConnectionLost"}));
}

TEST(MessageFlow, TooManyHeldMessagesDropTheConnectionAsLost) {
    support::protocol::LogCapture logs;
    FrameSide f;
    f.open();
    // The loop includes the limit itself, so it sends one message more than may be held.
    for (std::size_t i = 0; i <= sys::kMaxHeldMessages; ++i) ASSERT_TRUE(f.server.send(msg::TargetLost{}));
    // A player description behind the overflow would normally release the held messages. That no
    // SpawnPlayer appears shows the connection was given up first.
    f.push({server_sample<msg::DescribePlayer>()});
    for (int i = 0; i < 3; ++i) f.net.update();
    EXPECT_EQ(f.net.names(), (Names{"ConnectionLost"}));
    EXPECT_FALSE(f.net.connected());
    const auto lines = logs.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.starts_with("error velmoran_client::network::systems: the server sent more than 10000 messages");
    }));
}

TEST(MessageFlow, PongRaisesNothingAndFloatingTextsCarryNoSpeaker) {
    FrameSide f;
    f.open();
    // The outer optional tells whether the observer ran at all, the inner one is the event's own
    // speaker. A single optional could not tell an event without a speaker from no event.
    std::optional<std::optional<std::string>> speaker;
    f.net.app.add_observer([&](engine::Trigger<network::events::ShowFloatingText> t) { speaker = t->speaker; });
    f.push({server_sample<msg::DescribePlayer>(), msg::Pong{}, server_sample<msg::FloatingText>(), server_sample<msg::FloatingText>()});
    f.net.update();
    f.net.update();
    EXPECT_EQ(f.net.names(), (Names{"SpawnPlayer", "ShowFloatingText", "ShowFloatingText"}));
    ASSERT_TRUE(speaker.has_value());
    EXPECT_FALSE(speaker->has_value());
}

TEST(MessageFlow, EventsCarryTheMessagesFields) {
    FrameSide f;
    f.open();
    std::optional<msg::DescribeMap> map;
    // The event is copied out so that it can be compared once the updates are over.
    f.net.app.add_observer([&](engine::Trigger<network::events::DescribeMap> t) { map = *t; });
    f.push({server_sample<msg::DescribePlayer>(), server_sample<msg::DescribeMap>()});
    f.net.update();
    f.net.update();
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(*map, server_sample<msg::DescribeMap>());
}

// Covers the three outcomes of a send: dropped without a log line when there is no connection,
// queued when there is one, and logged as an error when the connection is present but its
// receiving end is gone.
TEST(MessageFlow, SendMessageQueuesWhileConnectedAndIsDroppedSilentlyWithout) {
    support::protocol::LogCapture logs;
    FrameSide f;
    f.net.app.world().trigger(sys::SendMessage{msg::Logout{}});  // no connection: dropped
    f.open();
    f.net.app.world().trigger(sys::SendMessage{msg::Ping{}});
    // No update lies between the trigger and this read, so the message must be queued during the
    // trigger itself. Finding Ping first, and nothing after it, also shows that the earlier Logout
    // was not kept for later.
    auto first = f.from_client.try_recv();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, ClientMessage(msg::Ping{}));
    EXPECT_TRUE(f.from_client.try_recv().is_empty());
    // Only this module's lines: the start-up version check logs on its own.
    const auto own_lines = [&] {
        std::vector<std::string> own;
        for (auto& l : logs.lines())
            if (l.find(" velmoran_client::network::systems: ") != std::string::npos) own.push_back(l);
        return own;
    };
    EXPECT_TRUE(own_lines().empty());

    f.from_client = {};  // the task has ended
    f.net.app.world().trigger(sys::SendMessage{msg::Ping{}});
    const auto lines = own_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("error velmoran_client::network::systems: Error sending client message: "));
}

TEST(MessageFlow, LogoutSendsLogoutAndKeepsTheWindowForTwoSeconds) {
    FrameSide f;
    // Without a connection there is nothing to log out of, and the request must not open the
    // window.
    f.net.app.world().trigger(sys::RequestLogout{});
    f.net.update();
    EXPECT_FALSE(f.net.app.world().has_resource<sys::LogoutRequested>());

    f.open();
    f.net.app.world().trigger(sys::RequestLogout{});
    auto sent = f.from_client.try_recv();
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(*sent, ClientMessage(msg::Logout{}));
    // 0.25 s per frame: present for seven frames, gone in the eighth.
    for (int i = 0; i < 7; ++i) {
        f.net.update();
        EXPECT_TRUE(f.net.app.world().has_resource<sys::LogoutRequested>()) << "frame " << i;
    }
    // Seven frames make 1.75 s, still short of the two seconds; the eighth reaches 2.0 s.
    f.net.update();
    EXPECT_FALSE(f.net.app.world().has_resource<sys::LogoutRequested>());
}

TEST(MessageFlow, LeavingTheGameDropsConnectionTokenAndLogoutWindow) {
    FrameSide f(GameState::InGame);
    f.open();
    // Connection, credentials and logout window are all set up before the state changes, so each
    // of the three checks below has something to lose.
    f.net.app.world().insert_resource(sys::LoginCredentials{"t"});
    f.net.app.world().trigger(sys::RequestLogout{});
    f.net.set_state(GameState::LoginScreen);
    f.net.update();
    EXPECT_FALSE(f.net.connected());
    EXPECT_FALSE(f.net.app.world().has_resource<sys::LoginCredentials>());
    EXPECT_FALSE(f.net.app.world().has_resource<sys::LogoutRequested>());
}

TEST(MessageFlow, ClientOutdatedLogsAndDropsTheConnectionEvenWhenNoneExists) {
    support::protocol::LogCapture logs;
    FrameSide f;
    f.open();
    f.net.app.world().trigger(network::events::ClientOutdated{});
    f.net.update();
    EXPECT_FALSE(f.net.connected());
    // The connection is already gone, yet the event must log again, which is why the line is
    // expected twice.
    f.net.app.world().trigger(network::events::ClientOutdated{});
    const std::string line =
        "error velmoran_client::network::systems: Client is outdated: the server sent game data this client does not "
        "have";
    const auto lines = logs.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 2);
    // Dropping an outdated client's connection is not reported as a loss.
    EXPECT_EQ(f.net.count("ConnectionLost"), 0u);
}

}  // namespace
