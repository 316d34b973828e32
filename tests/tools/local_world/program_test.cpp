// The local_world program as the run command starts it: it says where its
// servers are and writes the client's configuration, stops cleanly on
// SIGTERM, and refuses with a clear message and a non-zero status when a
// port is taken or a file is bad.
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <asio.hpp>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

struct Outcome {
    int status = -1;  // exit status, or -1 when it did not exit by itself
    std::string out;
    std::string err;
};

// Starts the program with `args`; with `stop_when_ready` it sends SIGTERM
// once the ready line is out. Gives up (SIGKILL) after ten seconds.
Outcome run(const std::vector<std::string>& args, bool stop_when_ready, const test_support::TempDir& dir) {
    // Output goes to files instead of pipes, so the program cannot block on a full pipe and its
    // output can be read while it runs. Runs sharing a folder reuse the names, and O_TRUNC clears
    // the previous text.
    const auto out_file = dir / "out.txt", err_file = dir / "err.txt";
    std::vector<char*> argv;
    std::vector<std::string> all{LOCAL_WORLD_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers refer to the strings inside `all`, so the vector must be complete before they
    // are taken and must not change until the program is spawned.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    // posix_spawn returns the error number itself, so zero is the only success.
    if (spawned != 0) return Outcome{-1, {}, "could not start " + all[0]};
    Outcome r;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    bool signalled = false;
    int status = 0;
    for (;;) {
        // With WNOHANG the call returns 0 while the program is still running, which lets the loop
        // watch the deadline and the output in between.
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Waits without WNOHANG so that the killed process is reaped and `status` is filled in
            // before it is read below.
            waitpid(pid, &status, 0);
            break;
        }
        if (stop_when_ready && !signalled && test_support::read_file(out_file).find("ready") != std::string::npos) {
            kill(pid, SIGTERM);
            // Keeps the signal to one, although the ready line stays in the file on each later
            // pass.
            signalled = true;
        }
        std::this_thread::sleep_for(10ms);
    }
    // Death by a signal gives -1. A status of 0 after SIGTERM therefore means the program caught
    // the signal and exited by itself.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = test_support::read_file(out_file);
    r.err = test_support::read_file(err_file);
    return r;
}

const std::string kAssets = std::string(VELMORAN_SOURCE_DIR) + "/assets";

TEST(LocalWorldProgram, StartsWritesTheClientConfigurationAndStopsOnSigterm) {
    test_support::TempDir dir;
    const auto conf = dir / "client_conf.yaml";
    Outcome r = run({"--folder", (dir / "certs").string(), "--assets", kAssets, "--client-config", conf.string()}, true, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("local world ready: account site https://127.0.0.1:"), std::string::npos) << r.out;
    const std::string yaml = test_support::read_file(conf);
    EXPECT_NE(yaml.find("server_address: \"127.0.0.1:"), std::string::npos) << yaml;
    // The client must be pointed at the authority file in the folder given on the command line.
    EXPECT_NE(yaml.find("extra_ca: \"" + (dir / "certs" / "ca.pem").string() + "\""), std::string::npos) << yaml;
}

TEST(LocalWorldProgram, RefusesClearlyWhenItCannotStart) {
    test_support::TempDir dir;
    asio::io_context io;
    // Port 0 lets the system pick a free port. The acceptor listens on it until the test ends, so
    // the program finds it taken in both port cases.
    asio::ip::tcp::acceptor taken(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    const auto port = std::to_string(taken.local_endpoint().port());
    std::filesystem::create_directories(dir / "bad" / "configs");
    // JSON cut off in the middle of an object, so parsing has to fail.
    std::ofstream(dir / "bad" / "configs" / "items.json") << "[{\"id\": 1,";
    std::ofstream(dir / "bad" / "configs" / "sprite.json") << "{}";
    std::ofstream(dir / "not-a-folder") << "x";

    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // Status 1 stands for a start that failed, 2 for a command line that was not accepted.
    const Case cases[] = {
        {"site port taken", {"--site-port", port}, 1, "cannot listen on 127.0.0.1:" + port},
        {"game port taken", {"--game-port", port}, 1, "cannot listen on 127.0.0.1:" + port},
        {"catalogue not JSON", {"--assets", (dir / "bad").string()}, 1, "items.json is not valid JSON"},
        {"no catalogues", {"--assets", (dir / "nowhere").string()}, 1, "cannot read"},
        {"certificates folder is a file", {"--folder", (dir / "not-a-folder").string()}, 1, "cannot create"},
        {"port out of range", {"--game-port", "70000"}, 2, "--game-port needs a port number"},
        {"unknown option", {"--fast"}, 2, "unknown option"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args{"--folder", (dir / "certs").string(), "--assets", kAssets};
        // The case's options come after the defaults, so when --assets or --folder appears twice
        // the later value has to win.
        args.insert(args.end(), c.args.begin(), c.args.end());
        // No SIGTERM is sent here: the program has to exit by itself. If it started after all, it
        // would be killed at the deadline and report -1.
        Outcome r = run(args, false, dir);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
