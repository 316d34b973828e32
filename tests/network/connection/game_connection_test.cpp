// The whole connection against a TLS game server on loopback: frames on the
// wire, held messages, login errors, the ends of a connection, the logout
// window and the ping measurement.
#include "tests/support/game_server.hpp"
#include "tests/support/network_app.hpp"
#include "tests/support/protocol/samples.hpp"
#include "tools/server_kit/server_codec.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <thread>

namespace {

using namespace std::chrono_literals;
using network::messages::ClientMessage;
using network::messages::ServerMessage;
namespace msg = network::messages;
namespace sys = network::systems;
using Names = std::vector<std::string>;

using test_support::server_sample;

std::size_t count_containing(const std::vector<std::string>& lines, const std::string& part) {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

// Polls without running frames, for what the connection task does by itself.
template <class Pred>
bool eventually(Pred done, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class GameConnection : public ::testing::Test {
protected:
    explicit GameConnection(test_support::GameServer::Options options = {})
        : server(certs.files(), options), net(settings_for(server)) {}

    sys::ConnectionSettings settings_for(const test_support::GameServer& s) const {
        return sys::ConnectionSettings{s.address(), certs.files().ca_cert.string(), 5s};
    }

    // Connects, logs in and lets the server describe the player.
    void enter_game() {
        net.start_connecting("secret-token");
        ASSERT_TRUE(server.wait_for_client());
        server.send(server_sample<msg::DescribePlayer>());
        ASSERT_TRUE(net.update_until_event("SpawnPlayer"));
    }

    // Waits until the task has forwarded `n` messages in all.
    bool task_forwarded(std::size_t n) {
        return eventually([&] { return count_containing(logs.lines(), "receiveing msg: ") >= n; });
    }

    support::protocol::LogCapture logs;
    test_support::TestCertificates certs;
    test_support::GameServer server;
    test_support::NetworkApp net;
};

TEST_F(GameConnection, LoginWithTheTokenIsTheFirstFrameAndTheTokenIsNeverLogged) {
    net.start_connecting("secret-token");
    ASSERT_TRUE(net.connected());
    net.app.world().trigger(sys::SendMessage{msg::GetPlayerPosition{}});
    ASSERT_TRUE(server.wait_for_received(2));
    const auto received = server.received();
    EXPECT_EQ(received[0], ClientMessage(msg::Login{"secret-token"}));
    EXPECT_EQ(received[1], ClientMessage(msg::GetPlayerPosition{}));
    EXPECT_EQ(server.undecodable_frames(), 0u);
    const auto lines = logs.lines();
    EXPECT_EQ(count_containing(lines, "secret-token"), 0u);
    EXPECT_EQ(count_containing(lines, "info velmoran_client::network::systems: sending msg: Login"), 1u);
}

TEST_F(GameConnection, MessagesBeforeThePlayerAreHeldThenReleasedInOrderAfterSpawnPlayer) {
    net.start_connecting("secret-token");
    ASSERT_TRUE(server.wait_for_client());
    server.send({server_sample<msg::DescribeMap>(), server_sample<msg::SpawnAgent>(), server_sample<msg::ChatMessage>()});
    ASSERT_TRUE(task_forwarded(3));
    for (int i = 0; i < 3; ++i) net.update();
    EXPECT_TRUE(net.events().empty());

    server.send({server_sample<msg::DescribePlayer>(), server_sample<msg::TextMessage>()});
    ASSERT_TRUE(net.update_until_event("ShowTextMessage"));
    EXPECT_EQ(net.names(),
              (Names{"SpawnPlayer", "DescribeMap", "SpawnAgent", "ChatMessageReceived", "ShowTextMessage"}));
    EXPECT_EQ(net.find("ChatMessageReceived")->frame, net.find("SpawnPlayer")->frame);
    EXPECT_GT(net.find("ShowTextMessage")->frame, net.find("SpawnPlayer")->frame);
    // The bulky kinds are logged in short.
    EXPECT_EQ(count_containing(logs.lines(), "receiveing msg: DescribeMap { center: Tile(1000, 2000, 7), floor: 6 }"),
              1u);
}

TEST_F(GameConnection, LoginErrorWhileConnectingEndsTheConnectionWithoutConnectionLost) {
    net.start_connecting("secret-token");
    ASSERT_TRUE(server.wait_for_client());
    server.send({server_sample<msg::ChatMessage>(), msg::LoginError{}, server_sample<msg::TextMessage>()});
    ASSERT_TRUE(net.update_until_event("LoginError"));
    EXPECT_FALSE(net.connected());
    EXPECT_TRUE(server.wait_for_disconnect());
    for (int i = 0; i < 5; ++i) net.update();
    EXPECT_EQ(net.names(), (Names{"LoginError"}));
}

TEST_F(GameConnection, APingRoundTripIsMeasuredIntoTheSharedSlot) {
    enter_game();
    auto slot = net.app.world().resource<core::systems::PingState>()->slot;
    EXPECT_EQ(slot->load(), 0u);
    const auto before = std::chrono::steady_clock::now();
    net.app.world().trigger(sys::SendMessage{msg::Ping{}});
    ASSERT_TRUE(server.wait_for_received(2));
    server.send(msg::Pong{});
    ASSERT_TRUE(eventually([&] { return slot->load() > 0; }));
    const auto bound = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - before);
    EXPECT_LE(slot->load(), static_cast<std::uint64_t>(bound.count()));
    // Neither Ping nor Pong is logged or dispatched.
    net.update();
    EXPECT_EQ(net.names(), (Names{"SpawnPlayer"}));
    EXPECT_EQ(count_containing(logs.lines(), "Ping"), 0u);
    EXPECT_EQ(count_containing(logs.lines(), "Pong"), 0u);
}

TEST_F(GameConnection, APongWithoutAPingLeavesTheSlotAlone) {
    enter_game();
    server.send({msg::Pong{}, server_sample<msg::TextMessage>()});
    ASSERT_TRUE(net.update_until_event("ShowTextMessage"));
    EXPECT_EQ(net.app.world().resource<core::systems::PingState>()->slot->load(), 0u);
}

TEST_F(GameConnection, ALogoutAnsweredByACloseWithinTwoSecondsEndsQuietly) {
    enter_game();
    net.app.world().insert_resource(engine::TimeUpdateStrategy{engine::Seconds{0.01}});
    net.app.world().trigger(sys::RequestLogout{});
    ASSERT_TRUE(server.wait_for_received(2));
    EXPECT_EQ(server.received().back(), ClientMessage(msg::Logout{}));
    server.close();
    ASSERT_TRUE(net.update_until_event("ConnectionLost"));
    EXPECT_TRUE(net.find("ConnectionLost")->logout_pending);
}

TEST_F(GameConnection, ACloseAfterTheLogoutWindowIsALostConnection) {
    enter_game();
    net.app.world().insert_resource(engine::TimeUpdateStrategy{engine::Seconds{0.25}});
    net.app.world().trigger(sys::RequestLogout{});
    ASSERT_TRUE(net.update_until([&] { return !net.app.world().has_resource<sys::LogoutRequested>(); }));
    server.close();
    ASSERT_TRUE(net.update_until_event("ConnectionLost"));
    EXPECT_FALSE(net.find("ConnectionLost")->logout_pending);
}

TEST_F(GameConnection, EnteringConnectingAgainReplacesTheConnection) {
    enter_game();
    net.set_state(core::GameState::LoginScreen);
    net.update();
    net.start_connecting("second-token");
    ASSERT_TRUE(eventually([&] {
        auto r = server.received();
        return !r.empty() && r[0] == ClientMessage(msg::Login{"second-token"});
    }));
    for (int i = 0; i < 5; ++i) net.update();
    EXPECT_EQ(net.count("ConnectionLost"), 0u);
    EXPECT_TRUE(net.connected());
}

TEST_F(GameConnection, DroppingTheConnectionWritesWhatWasQueuedThenEnds) {
    enter_game();
    std::vector<ClientMessage> queued;
    for (const auto& m : support::protocol::client_samples()) {
        if (!std::holds_alternative<msg::Login>(m)) queued.push_back(m);
    }
    for (const auto& m : queued) net.app.world().trigger(sys::SendMessage{m});
    net.app.world().remove_resource<sys::ConnectionState>();
    ASSERT_TRUE(server.wait_for_disconnect());
    auto received = server.received();
    ASSERT_EQ(received.size(), queued.size() + 1);
    EXPECT_EQ(std::vector<ClientMessage>(received.begin() + 1, received.end()), queued);
    ASSERT_TRUE(eventually([&] { return count_containing(logs.lines(), "loop ended") == 1; }))
        << ::testing::PrintToString(logs.lines());
}

// How the server ends the connection, and what the client logs about it.
struct Ending {
    const char* name;
    void (*end)(test_support::GameServer&);
    const char* error_line;  // empty: only "loop ended"
};

class ConnectionEnd : public GameConnection, public ::testing::WithParamInterface<Ending> {};

TEST_P(ConnectionEnd, ComesOnceAfterEveryDeliveredMessage) {
    enter_game();
    server.send({server_sample<msg::ChatMessage>(), server_sample<msg::TextMessage>()});
    ASSERT_TRUE(task_forwarded(3));
    GetParam().end(server);
    ASSERT_TRUE(net.update_until_event("ConnectionLost"));
    for (int i = 0; i < 5; ++i) net.update();
    EXPECT_EQ(net.names(), (Names{"SpawnPlayer", "ChatMessageReceived", "ShowTextMessage", "ConnectionLost"}));
    EXPECT_FALSE(net.connected());

    ASSERT_TRUE(eventually([&] { return count_containing(logs.lines(), "loop ended") == 1; }));
    const auto lines = logs.lines();
    const std::string error = GetParam().error_line;
    EXPECT_EQ(count_containing(lines, "Error reading from server"), error.empty() ? 0u : 1u);
    if (!error.empty()) {
        EXPECT_EQ(count_containing(lines, "error velmoran_client::network::systems: " + error), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ConnectionEnd,
    ::testing::Values(Ending{"close", [](test_support::GameServer& s) { s.close(); }, ""},
                      Ending{"reset", [](test_support::GameServer& s) { s.reset(); },
                             "Error reading from server: Read error"},
                      Ending{"unknown_opcode",
                             [](test_support::GameServer& s) {
                                 const std::array<std::uint8_t, 1> payload{200};
                                 s.send_raw(server_kit::frame(payload));
                             },
                             "Error reading from server: Wrong sequence"},
                      Ending{"cut_mid_frame",
                             [](test_support::GameServer& s) {
                                 const std::array<std::uint8_t, 3> partial{10, 0, 19};
                                 s.send_raw(partial);
                                 s.close();
                             },
                             "Error reading from server: Read error"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
