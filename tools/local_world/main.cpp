// local_world: the account site and the game server of a small world on this
// machine, for playing the client end to end without the game's own servers.
// Runs until interrupted (Ctrl+C or SIGTERM).
#include "tools/local_world/local_world.hpp"

#include <fmt/format.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <string_view>

namespace {

// The defaults are repeated by hand: the folder's is set in main, those of the assets and ports in
// Options. A change there needs one here.
constexpr const char* kUsage = R"(usage: local_world [options]

Serves the account site (HTTPS) and the game server (TLS 1.3) of a local
world on 127.0.0.1 until interrupted.

  --folder DIR          where the certificate authority and the server
                        certificate are written (default: local-world)
  --assets DIR          the asset pack whose catalogues name the world's
                        things (default: assets)
  --site-port N         account site port (default: 0, a free port)
  --game-port N         game server port (default: 0, a free port)
  --seed N              seed of every random choice (default: 1)
  --no-wander           creatures stay where they spawn
  --client-config FILE  write a client_conf.yaml for this world to FILE once
                        both servers listen
  --help                this text

Sign in with demo@velmoran.local and the password demo.
)";

// Takes plain decimal digits only, so "-1", "+5" and "0x10" give none. Ten digits are enough for
// the largest limit used, 4294967295, and the length test keeps a 64-bit sum far from overflow.
// The limit is applied at the end: "70000" with a limit of 65535 is refused, not cut down.
std::optional<unsigned long> number(std::string_view text, unsigned long max) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    unsigned long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<unsigned long>(c - '0');
    }
    if (v > max) return std::nullopt;
    return v;
}

// Returns the exit status for main to pass on: 2 for a bad command line, against 1 when the world
// fails to start.
int usage_error(const std::string& what) {
    fmt::print(stderr, "local_world: {}\n\n{}", what, kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    local_world::Options options;
    options.folder = "local-world";
    std::optional<std::filesystem::path> client_config;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Moves `i` onto the value it returns, so the loop's own increment then steps past it: for
        // "--seed 7" the 7 is not examined as an option. At the end of the list it gives none and
        // leaves `i` alone.
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string_view(argv[++i]);
        };
        if (arg == "--help") {
            fmt::print("{}", kUsage);
            return 0;
        } else if (arg == "--no-wander") {
            options.world.wander = false;
        } else if (arg == "--folder" || arg == "--assets" || arg == "--client-config") {
            auto v = value();
            if (!v || v->empty()) return usage_error(fmt::format("{} needs a path", arg));
            if (arg == "--folder") options.folder = *v;
            else if (arg == "--assets") options.assets = *v;
            else client_config = std::filesystem::path(*v);
        } else if (arg == "--site-port" || arg == "--game-port") {
            auto v = value();
            // A missing value and a malformed one both end up as none, so one message covers the
            // two.
            auto port = v ? number(*v, 65535) : std::nullopt;
            if (!port) return usage_error(fmt::format("{} needs a port number from 0 to 65535", arg));
            (arg == "--site-port" ? options.site_port : options.game_port) = static_cast<std::uint16_t>(*port);
        } else if (arg == "--seed") {
            auto v = value();
            auto seed = v ? number(*v, 0xFFFFFFFFul) : std::nullopt;
            if (!seed) return usage_error("--seed needs a number from 0 to 4294967295");
            options.world.seed = static_cast<std::uint32_t>(*seed);
        } else {
            return usage_error(fmt::format("unknown option {:?}", arg));
        }
    }
    // Called from the servers' threads. Log lines go to stderr, which leaves stdout to the ready
    // line below.
    options.log = [](const std::string& line) {
        fmt::print(stderr, "local_world: {}\n", line);
        std::fflush(stderr);
    };

    // The servers' threads inherit this mask, so the stop signals reach the
    // wait below and nothing else.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // Blocked before the world is built, so a stop signal during startup stays pending. Startup
    // then completes, and sigwait returns at once.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    try {
        // The world lives inside the try block: leaving it, after a signal or through an
        // exception, runs the destructor that stops both servers before main returns.
        local_world::LocalWorld world(std::move(options));
        // Written only now because ports given as 0 are not known until the servers are bound. If
        // writing fails, the exception ends the program with status 1.
        if (client_config) world.write_client_config(*client_config);
        fmt::print("local world ready: account site {}, game server {}, certificate authority {}\n", world.site_url(),
                   world.game_address(), std::filesystem::absolute(world.ca_file()).string());
        // Output to a pipe is usually buffered, so without the flush a script waiting for the
        // ready line might not see it while the program sits in sigwait.
        std::fflush(stdout);
        int signal = 0;
        // Takes the pending signal without running a handler, so the shutdown is ordinary code on
        // the main thread.
        sigwait(&stop, &signal);
        fmt::print(stderr, "local_world: stopping\n");
    } catch (const std::exception& e) {
        fmt::print(stderr, "local_world: error: {}\n", e.what());
        return 1;
    }
    return 0;
}
