#pragma once
// A whole local world on this machine: the account site over HTTPS and the
// game server over TLS 1.3, both on loopback, with a certificate authority
// and server certificate made at start, the demo account, and the world
// kept going while the object lives.
//
// For end-to-end tests it starts in-process on ephemeral ports:
//
//     test_support::TempDir dir;
//     local_world::LocalWorld world({.folder = dir.path(), .world = {.seed = 7, .wander = false}});
//     network::http::Site site{world.site_url(), {.test_ca_file = world.ca_file().string()}};
//     network::systems::ConnectionSettings game{world.game_address(), world.ca_file().string(), 5s};
//
// and reads back what each connection sent with connections(), or cuts one
// off with drop(). The sign-in is local_world::demo_account().
#include "tools/local_world/world.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace local_world {

struct Options {
    // Where the authority's and the server's certificate and key are written
    // (created when missing).
    std::filesystem::path folder;
    // The asset pack whose catalogues name the world's things.
    std::filesystem::path assets = "assets";
    // Loopback only: the address both servers listen on.
    std::string host = "127.0.0.1";
    // 0 picks a free port.
    std::uint16_t site_port = 0;
    std::uint16_t game_port = 0;
    WorldOptions world{};
    // How often the world's clock advances.
    std::chrono::milliseconds tick{50};
    // Receives one line per notable event (connections, sign-ins, refused
    // frames); never a password or a token.
    std::function<void(const std::string&)> log{};
};

// One game-server connection as the server saw it.
struct ConnectionRecord {
    std::uint32_t id = 0;
    // The character it plays, once logged in.
    std::string character;
    bool open = true;
    // The client messages received, in order (the most recent 10,000).
    std::vector<msg::ClientMessage> received;
    // Frames that did not decode (the first one ends the connection).
    std::size_t bad_frames = 0;
};

class LocalWorld {
public:
    // Loads the catalogues, makes the certificates and starts both servers.
    // Throws std::runtime_error with a message naming the file or address
    // when something cannot be read, written or bound.
    explicit LocalWorld(Options options);
    // Stops both servers; open connections are cut.
    ~LocalWorld();
    LocalWorld(const LocalWorld&) = delete;
    LocalWorld& operator=(const LocalWorld&) = delete;

    std::uint16_t site_port() const;
    std::uint16_t game_port() const;
    // "https://<host>:<site port>".
    std::string site_url() const;
    // "<host>:<game port>".
    std::string game_address() const;
    // The authority's certificate (PEM): what a client trusts.
    const std::filesystem::path& ca_file() const;

    const Landmarks& landmarks() const;

    // Every connection so far, oldest first.
    std::vector<ConnectionRecord> connections() const;
    // Waits until `done` holds for the connections, or `timeout` passes.
    bool wait_for(const std::function<bool(const std::vector<ConnectionRecord>&)>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // Resets a connection's TCP stream at once, without a TLS close, as a
    // lost network would. False when there is no such open connection.
    bool drop(std::uint32_t connection);
    // Runs `f` on the world while nothing else touches it.
    void inspect(const std::function<void(const World&)>& f) const;

    // Writes a client_conf.yaml that points the client at this world.
    void write_client_config(const std::filesystem::path& file) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace local_world
