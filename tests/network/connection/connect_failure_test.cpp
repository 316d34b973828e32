// Connections that must not be made, and the reasons the client gives.
#include "tests/support/account_site.hpp"
#include "tests/support/game_server.hpp"
#include "tests/support/network_app.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace sys = network::systems;

std::vector<std::string> connect_errors(const support::protocol::LogCapture& logs) {
    std::vector<std::string> out;
    for (const auto& l : logs.lines()) {
        if (l.starts_with("error velmoran_client::network::systems: could not connect to ")) out.push_back(l);
    }
    return out;
}

// Runs a connection task to its end on this thread and returns its error line.
std::string failed_connect(sys::ConnectionSettings settings) {
    support::protocol::LogCapture logs;
    auto [out_tx, out_rx] = engine::channel<network::messages::ClientMessage>();
    auto [in_tx, in_rx] = engine::channel<network::messages::ServerMessage>();
    sys::connection_task(std::move(settings), std::move(out_rx), std::move(in_tx),
                         std::make_shared<std::atomic<std::uint64_t>>(0), {});
    EXPECT_TRUE(in_rx.try_recv().is_closed());
    auto errors = connect_errors(logs);
    return errors.size() == 1 ? errors[0] : "(" + std::to_string(errors.size()) + " error lines)";
}

const std::string kPrefix = "error velmoran_client::network::systems: could not connect to ";

TEST(ServerAddress, SplitsAtTheLastColonAndChecksTheServerName) {
    struct Case {
        const char* address;
        const char* host;  // null: refused
        bool is_ip;
        const char* error;
    };
    const Case cases[] = {
        {"localhost:5555", "localhost", false, nullptr},
        {"play.example.net:5555", "play.example.net", false, nullptr},
        {"127.0.0.1:5555", "127.0.0.1", true, nullptr},
        {"[::1]:5555", "::1", true, nullptr},
        {"example.net:", "example.net", false, nullptr},
        {"no-port-here", nullptr, false, "no-port-here is not host:port"},
        {"a:b:5555", nullptr, false, "a:b is not a valid server name"},
        {"bad host:5555", nullptr, false, "bad host is not a valid server name"},
        {":5555", nullptr, false, " is not a valid server name"},
        {"-lead.example:1", nullptr, false, "-lead.example is not a valid server name"},
    };
    for (const auto& c : cases) {
        auto parsed = sys::parse_server_address(c.address);
        if (c.host) {
            ASSERT_TRUE(parsed.ok()) << c.address;
            EXPECT_EQ(parsed->host, c.host);
            EXPECT_EQ(parsed->is_ip, c.is_ip) << c.address;
        } else {
            ASSERT_FALSE(parsed.ok()) << c.address;
            EXPECT_EQ(parsed.error().message(), c.error);
        }
    }
}

TEST(ConnectFailure, AnAddressWithoutColonFailsBeforeAnyLookUp) {
    EXPECT_EQ(failed_connect({"nowhere", std::nullopt, 5s}), kPrefix + "nowhere: nowhere is not host:port");
}

TEST(ConnectFailure, AnUnusableExtraCaIsNamedWithItsReason) {
    test_support::TempDir dir;
    const auto write = [&](const char* name, const std::string& text) {
        std::ofstream(dir.path() / name) << text;
        return (dir.path() / name).string();
    };
    const std::string missing = (dir.path() / "missing.pem").string();
    const std::string empty = write("empty.pem", "");
    const std::string key_only =
        write("key.pem", "-----BEGIN PRIVATE KEY-----\nMC4CAQAwBQYDK2VwBCIEIEk9z0xNQ2eyQtjS3bY0lVq0pT3xMH7Iqv5pGqFqYH3H\n"
                         "-----END PRIVATE KEY-----\n");
    const std::string broken = write("broken.pem", "-----BEGIN CERTIFICATE-----\nnot base64 at all!\n-----END CERTIFICATE-----\n");
    const std::string address = "127.0.0.1:1";
    const struct {
        std::string path;
        std::string expected;
    } cases[] = {
        {missing, "cannot read the extra CA " + missing + ": No such file or directory"},
        {empty, "the extra CA " + empty + " contains no certificates"},
        {key_only, "the extra CA " + key_only + " contains no certificates"},
        {broken, "cannot read the extra CA " + broken + ": section 1 is malformed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failed_connect({address, c.path, 5s}), kPrefix + address + ": " + c.expected);
    }
}

TEST(ConnectFailure, AnAddressTheCertificateCheckCannotTakeFailsBeforeAnyConnect) {
    // A scoped IPv6 address is an address to the resolver, but the
    // certificate check cannot match it: connecting anyway would accept any
    // trusted certificate for it.
    const std::string address = "[::1%lo]:5555";
    EXPECT_EQ(failed_connect({address, std::nullopt, 5s}),
              kPrefix + address + ": cannot check the server's certificate against ::1%lo");
}

// Addresses that pass every check made without the network, then fail in the
// look-up or the connect with the resolver's or the system's reason.
TEST(ConnectFailure, TheLookUpOrTheConnectNamesItsReason) {
    const std::string refused = "127.0.0.1:" + std::to_string(test_support::unused_loopback_port());
    const struct {
        std::string address;
        const char* reason;
    } cases[] = {
        {refused, "Connection refused"},
        {"127.0.0.1:no-such-service", "Service not found"},
        // An empty port is no service either, never port 0.
        {"127.0.0.1:", "Service not found"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failed_connect({c.address, std::nullopt, 30s}), kPrefix + c.address + ": " + c.reason);
    }
}

TEST(ConnectFailure, AServerThatNeverAnswersTheHandshakeIsGivenUpAtTheBound) {
    test_support::TestCertificates certs;
    test_support::GameServer server(certs.files(), {.silent = true});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(failed_connect({server.address(), certs.files().ca_cert.string(), 1s}),
              kPrefix + server.address() + ": timed out after 1 s");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 900ms);
    EXPECT_LT(took, 5s);
}

// Servers the client must refuse in the handshake; the frame sees only
// ConnectionLost and the server never gets a frame.
struct Refusal {
    const char* name;
    const char* alt_names;
    bool tls12_only;
    bool trust_the_ca;
    const char* reason;  // part of the error text
};

class RefusedServer : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedServer, EndsAsConnectionLostWithoutSendingAnything) {
    support::protocol::LogCapture logs;
    const auto& p = GetParam();
    test_support::TestCertificates certs(p.alt_names);
    test_support::GameServer server(certs.files(), {.tls12_only = p.tls12_only});
    std::optional<std::string> ca;
    if (p.trust_the_ca) ca = certs.files().ca_cert.string();
    test_support::NetworkApp net(sys::ConnectionSettings{server.address(), ca, 5s});
    net.start_connecting("secret-token");
    ASSERT_TRUE(net.update_until_event("ConnectionLost"));
    EXPECT_EQ(net.names(), (std::vector<std::string>{"ConnectionLost"}));
    EXPECT_TRUE(server.received().empty());
    // The channel closes before the reason is logged.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (connect_errors(logs).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    const auto errors = connect_errors(logs);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with(kPrefix + server.address() + ": ")) << errors[0];
    EXPECT_NE(errors[0].find(p.reason), std::string::npos) << errors[0];
}

INSTANTIATE_TEST_SUITE_P(
    Handshakes, RefusedServer,
    ::testing::Values(Refusal{"tls12_only", test_support::kLoopbackNames, true, true, "protocol version"},
                      Refusal{"certificate_for_another_host", "DNS:other.example", false, true, "mismatch"},
                      Refusal{"untrusted_without_extra_ca", test_support::kLoopbackNames, false, false,
                              "certificate verify failed"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
