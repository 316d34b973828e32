/*
 * Runs an account site and a game server over one set of accounts. The site turns requests into
 * Accounts calls and hands out tokens; the game server records what connections send, trades a
 * login's game token for a character and passes later messages to the World, which a timer also
 * advances. Replies gather in an Outbox while the mutex is held and are sent after it is released.
 * Callers' threads read the records under the mutex and reach a connection by posting to the game
 * server's I/O context.
 */
#include "tools/local_world/local_world.hpp"

#include "src/network/version/version.hpp"
#include "tools/server_kit/frame_connection.hpp"
#include "tools/server_kit/https_server.hpp"
#include "tools/server_kit/tls_listener.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <openssl/ssl.h>

#include <condition_variable>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>

namespace local_world {

namespace {

using asio::ip::tcp;
using server_kit::FrameConnection;
using server_kit::HttpReply;
using server_kit::HttpRequest;
using Json = nlohmann::json;

constexpr std::size_t kKeptMessages = 10000;

HttpReply json_reply(int status, const Json& body) { return HttpReply{.status = status, .body = body.dump()}; }

HttpReply error_reply(int status, std::string_view text) { return json_reply(status, Json{{"error", text}}); }

// The prefix must match exactly, case and space included: "Bearer abc" gives "abc", while "bearer
// abc" gives none.
std::optional<std::string> bearer(const HttpRequest& r) {
    auto value = r.header("authorization");
    constexpr std::string_view prefix = "Bearer ";
    if (!value || !value->starts_with(prefix)) return std::nullopt;
    return value->substr(prefix.size());
}

// The character id of "/api/characters/{id}/token".
std::optional<std::uint32_t> token_path_id(std::string_view path) {
    constexpr std::string_view prefix = "/api/characters/";
    constexpr std::string_view suffix = "/token";
    // The length test keeps the slash from being counted twice. "/api/characters/token" has 21
    // characters and passes both other tests, but prefix and suffix need 16 + 6 = 22, and the
    // subtraction below would wrap around. Exactly 22 would mean an empty id, which is refused
    // too.
    if (!path.starts_with(prefix) || !path.ends_with(suffix) || path.size() <= prefix.size() + suffix.size())
        return std::nullopt;
    auto digits = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    // Nine digits reach at most 999999999, which fits in 32 bits, so the sum below cannot
    // overflow.
    if (digits.size() > 9) return std::nullopt;
    std::uint32_t id = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        id = id * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return id;
}

// Inside YAML double quotes a backslash starts an escape, so quotes and backslashes get one in
// front: a"b becomes "a\"b".
std::string yaml_quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

// Accounts has its own mutex, which is taken while `mutex` is held when a login redeems its token.
// Accounts never calls back into this struct, so the two locks are always taken in that order.
struct LocalWorld::Impl {
    Options options;
    server_kit::CertificateFiles files;
    Accounts accounts{{demo_account()}};

    // Guards the world, the records and the connection table.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::unique_ptr<World> world;
    std::vector<ConnectionRecord> records;
    std::map<std::uint32_t, std::shared_ptr<FrameConnection>> live;  // touched on the game thread only
    std::uint32_t next_id = 1;

    // The timer is built on the listener's I/O context and so is declared after it. If the
    // constructor throws, ~LocalWorld does not run, and members destroyed in reverse order still
    // drop the site, then the timer, then the listener.
    std::unique_ptr<server_kit::TlsListener> game;
    std::unique_ptr<asio::steady_timer> ticker;
    std::chrono::steady_clock::time_point last_tick;
    std::unique_ptr<server_kit::HttpsServer> site;

    void log(const std::string& line) const {
        if (options.log) options.log(line);
    }

    // Call with the mutex held. The pointer is good only until the lock is released, since a new
    // connection may grow the vector and move its records.
    ConnectionRecord* record(std::uint32_t id) {
        for (auto& r : records)
            if (r.id == id) return &r;
        return nullptr;
    }

    // ---------------------------------------------------------------- account site

    HttpReply answer(const HttpRequest& r) {
        if (r.path == "/api/client-version") {
            if (r.method != "GET") return error_reply(405, "use GET");
            return json_reply(200, Json{{"version", network::version::CLIENT_VERSION},
                                        {"download_url", "https://velmoran.local/download"}});
        }
        if (r.path == "/api/auth") {
            if (r.method != "POST") return error_reply(405, "use POST");
            // With exceptions turned off, malformed text yields a discarded value, which is not an
            // object and so gets the 400 below.
            const Json body = Json::parse(r.body, nullptr, false);
            if (!body.is_object() || !body.contains("email") || !body.contains("password") ||
                !body["email"].is_string() || !body["password"].is_string())
                return error_reply(400, "expected an object with email and password");
            auto token = accounts.sign_in(body["email"].get<std::string>(), body["password"].get<std::string>());
            log(token ? "account site: sign-in accepted" : "account site: sign-in refused (wrong e-mail or password)");
            if (!token) return error_reply(401, "wrong e-mail address or password");
            return json_reply(200, Json{{"session_token", *token}});
        }
        if (r.path == "/api/characters") {
            if (r.method != "GET") return error_reply(405, "use GET");
            auto token = bearer(r);
            auto list = token ? accounts.characters(*token) : std::nullopt;
            if (!list) return error_reply(401, "sign in first");
            Json out = Json::array();
            for (const auto& c : *list)
                out.push_back(Json{{"id", c.id}, {"name", c.name}, {"level", c.level}, {"vocation", c.vocation}});
            return json_reply(200, out);
        }
        if (auto id = token_path_id(r.path)) {
            if (r.method != "POST") return error_reply(405, "use POST");
            auto token = bearer(r);
            // game_token() returns none both for an unknown session and for a character the
            // account lacks. Asking for the characters first separates the two: 401 here, 404
            // below.
            if (!token || !accounts.characters(*token)) return error_reply(401, "sign in first");
            auto game_token = accounts.game_token(*token, *id);
            if (!game_token) return error_reply(404, "no such character on this account");
            log(fmt::format("account site: game token issued for character {}", *id));
            return json_reply(200, Json{{"auth_token", *game_token}});
        }
        return error_reply(404, "not found");
    }

    // ---------------------------------------------------------------- game server

    void accept() {
        game->acceptor.async_accept([this](std::error_code ec, tcp::socket socket) {
            // Cancelling the pending accept ends the loop. After other errors the failed socket is
            // dropped and accepting goes on.
            if (ec == asio::error::operation_aborted) return;
            if (!ec) start_connection(std::move(socket));
            accept();
        });
    }

    void start_connection(tcp::socket socket) {
        auto c = std::make_shared<FrameConnection>(
            std::move(socket), game->tls,
            FrameConnection::Limits{.handshake_timeout = std::chrono::seconds(10), .max_queued_bytes = 8u << 20});
        std::uint32_t id;
        {
            // The mutex covers the id and its record together, so records stay in increasing id
            // order, oldest first.
            std::lock_guard lock(mutex);
            id = next_id++;
            records.push_back(ConnectionRecord{id, {}, true, {}, 0});
        }
        changed.notify_all();
        live[id] = c;
        log(fmt::format("game server: connection {} opened", id));
        FrameConnection::Handlers h;
        h.on_message = [this, id](msg::ClientMessage m) { on_message(id, std::move(m)); };
        h.on_bad_frame = [this, id](const msg::CodecError& e) {
            {
                std::lock_guard lock(mutex);
                if (auto* r = record(id)) ++r->bad_frames;
            }
            log(fmt::format("game server: connection {} sent a malformed frame ({}); closing it", id, e.message()));
            return false;
        };
        h.on_ended = [this, id] { on_ended(id); };
        // Started last, because the handlers find their connection by id: on_message gives up
        // without a record, and replies go only to ids in `live`.
        c->start(std::move(h));
    }

    // Stores the message, then picks one path. A session in the world has it handled there; a
    // first login redeems its token; a ping is answered even before login; anything else before a
    // login is refused. A connection that has played but is no longer in the world has its other
    // messages recorded and ignored, as its record still names the character. Sending waits until
    // the lock is released.
    void on_message(std::uint32_t id, msg::ClientMessage m) {
        Outbox out;
        bool refuse = false;
        {
            std::lock_guard lock(mutex);
            ConnectionRecord* r = record(id);
            if (!r) return;
            // At the limit the oldest message makes room, so the count stays at 10,000 and the
            // order is kept.
            if (r->received.size() >= kKeptMessages) r->received.erase(r->received.begin());
            r->received.push_back(m);
            if (world->in_game(id)) {
                world->handle(id, m, out);
            } else if (auto* login = std::get_if<msg::Login>(&m); login && r->character.empty()) {
                // Redeeming uses the token up, so a second connection presenting the same one ends
                // in the refusal below.
                if (auto character = accounts.redeem(login->auth_token)) {
                    r->character = character->name;
                    world->enter(id, *character, out);
                } else {
                    refuse = true;
                }
            } else if (std::holds_alternative<msg::Ping>(m)) {
                out.to(id, msg::Pong{});
            } else if (r->character.empty()) {
                refuse = true;  // anything but a login before the login
            }
        }
        changed.notify_all();
        if (refuse) {
            log(fmt::format("game server: connection {} refused (no valid game token)", id));
            if (auto it = live.find(id); it != live.end()) {
                // This copy keeps the connection alive through both calls, even if sending ends it
                // and on_ended erases the table's pointer.
                auto c = it->second;
                c->send(msg::LoginError{});
                c->close();
            }
            return;
        }
        if (auto* login = std::get_if<msg::Login>(&m); login)
            if (world_in_game(id)) log(fmt::format("game server: connection {} entered the world", id));
        deliver(out);
    }

    bool world_in_game(std::uint32_t id) {
        std::lock_guard lock(mutex);
        return world->in_game(id);
    }

    void on_ended(std::uint32_t id) {
        // Removed before delivering, so whatever the world addresses to the departed session is
        // skipped and the other sessions still get theirs. The record itself stays, marked as
        // closed.
        live.erase(id);
        Outbox out;
        {
            std::lock_guard lock(mutex);
            if (auto* r = record(id)) r->open = false;
            // Called for connections that never logged in as well, so leave() has to accept an id
            // that is not in the world.
            world->leave(id, out);
        }
        changed.notify_all();
        log(fmt::format("game server: connection {} closed", id));
        deliver(out);
    }

    // Call without the mutex: ending a connection leads to on_ended, which locks it, and a
    // std::mutex cannot be locked twice by one thread. Messages go before closings, so a session's
    // last message is handed over before its close. Ids no longer in `live` are skipped.
    void deliver(Outbox& out) {
        // A send may end its connection, which leaves the table: hold it.
        for (auto& [session, message] : out.messages)
            if (auto it = live.find(session); it != live.end()) std::shared_ptr(it->second)->send(message);
        for (auto session : out.closing)
            if (auto it = live.find(session); it != live.end()) std::shared_ptr(it->second)->close();
    }

    // The timer fires once and is armed again after the work, so ticks never overlap. The wait
    // starts after delivery, which is why the world receives the measured time: with a 50 ms tick
    // and 5 ms of work, the next step is about 55 ms.
    void schedule_tick() {
        ticker->expires_after(options.tick);
        ticker->async_wait([this](std::error_code ec) {
            // Cancelling the timer arrives here as an error and ends the chain.
            if (ec) return;
            const auto now = std::chrono::steady_clock::now();
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - last_tick);
            last_tick = now;
            Outbox out;
            {
                std::lock_guard lock(mutex);
                world->tick(elapsed, out);
            }
            deliver(out);
            schedule_tick();
        });
    }
};

LocalWorld::LocalWorld(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    // The parameter has been moved from, so the rest of the constructor reads the stored copy.
    const auto& o = impl_->options;
    if (o.folder.empty()) throw std::runtime_error("no folder given for the certificates");
    std::error_code ec;
    std::filesystem::create_directories(o.folder, ec);
    if (ec) throw std::runtime_error(fmt::format("cannot create {}: {}", o.folder.string(), ec.message()));
    // The world must exist before the first accept or tick, as both paths use it without a null
    // check. Loading it here also lets a broken asset pack fail before a port is opened.
    impl_->world = std::make_unique<World>(load_content(o.assets), o.world);
    impl_->files = server_kit::write_certificates(
        o.folder, {.authority_name = "Velmoran local world CA", .valid_seconds = 30L * 24 * 3600});

    // The handler keeps a plain pointer to Impl, which lives on the heap at a fixed address. The
    // destructor drops the site first, while Impl is still whole.
    impl_->site = std::make_unique<server_kit::HttpsServer>(
        impl_->files, [impl = impl_.get()](HttpRequest r) { return impl->answer(r); }, o.host, o.site_port,
        server_kit::HttpLimits{.max_head_bytes = 16 * 1024, .max_body_bytes = 16 * 1024});
    impl_->game = std::make_unique<server_kit::TlsListener>(impl_->files, o.host, o.game_port);
    SSL_CTX* ctx = impl_->game->tls.native_handle();
    // The same version as minimum and maximum leaves TLS 1.3 as the one version the game server
    // negotiates.
    SSL_CTX_set_min_proto_version(ctx, TLS1_3_VERSION);
    SSL_CTX_set_max_proto_version(ctx, TLS1_3_VERSION);
    impl_->ticker = std::make_unique<asio::steady_timer>(impl_->game->io);
    impl_->last_tick = std::chrono::steady_clock::now();
    // The accept and the timer are pending before start(), so the I/O context already has work
    // when it begins to run; an asio context without work returns from run().
    impl_->accept();
    impl_->schedule_tick();
    impl_->game->start();
    impl_->log(fmt::format("account site at {}, game server at {}", site_url(), game_address()));
}

LocalWorld::~LocalWorld() {
    // The order matters. The site goes first because its handler uses Impl; the game server stops
    // before `live` is cleared, since that table belongs to its thread; the timer goes before the
    // listener whose I/O context it uses.
    impl_->site.reset();
    impl_->game->stop();
    // The connections' handlers hold them; they go with the I/O context.
    impl_->live.clear();
    impl_->ticker.reset();
    impl_->game.reset();
}

// Read from the running server, so an option of 0 shows up here as the port really bound.
std::uint16_t LocalWorld::site_port() const { return impl_->site->port(); }
std::uint16_t LocalWorld::game_port() const { return impl_->game->port(); }

std::string LocalWorld::site_url() const { return fmt::format("https://{}:{}", impl_->options.host, site_port()); }

std::string LocalWorld::game_address() const { return fmt::format("{}:{}", impl_->options.host, game_port()); }

const std::filesystem::path& LocalWorld::ca_file() const { return impl_->files.ca_cert; }

const Landmarks& LocalWorld::landmarks() const { return impl_->world->landmarks(); }

std::vector<ConnectionRecord> LocalWorld::connections() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->records;
}

// `done` runs with the mutex held, once at the start and again on wake-ups, so it must not call
// connections(), inspect() or anything else that locks. After a timeout the result is what `done`
// says at that moment.
bool LocalWorld::wait_for(const std::function<bool(const std::vector<ConnectionRecord>&)>& done,
                          std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, timeout, [&] { return done(impl_->records); });
}

// The lookup is posted because `live` belongs to the game thread, and the caller blocks until it
// has run. Calling this from that thread, for instance from the log callback, or from inside
// inspect() can therefore wait forever.
bool LocalWorld::drop(std::uint32_t connection) {
    std::promise<bool> found;
    asio::post(impl_->game->io, [&] {
        auto it = impl_->live.find(connection);
        if (it == impl_->live.end()) return found.set_value(false);
        auto c = it->second;
        found.set_value(true);
        // Uses only the handler's own `c`: once the value is set the caller may return, and the
        // locals captured by reference are gone.
        c->cut();
    });
    return found.get_future().get();
}

// `f` runs under the mutex and holds up messages and ticks meanwhile. It must not call this
// object's locking methods or keep the reference.
void LocalWorld::inspect(const std::function<void(const World&)>& f) const {
    std::lock_guard lock(impl_->mutex);
    f(*impl_->world);
}

void LocalWorld::write_client_config(const std::filesystem::path& file) const {
    // Written aside and renamed, so that a reader never sees half a file.
    auto partial = file;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << "# Written by local_world: the client plays in the world on this machine.\n";
        out << "server_address: " << yaml_quoted(game_address()) << "\n";
        out << "site_url: " << yaml_quoted(site_url()) << "\n";
        // Made absolute because the client may start in another working directory.
        out << "extra_ca: " << yaml_quoted(std::filesystem::absolute(ca_file()).string()) << "\n";
        // Closed before the test, so that a failure to flush the last bytes is caught too.
        out.close();
        if (!out) throw std::runtime_error(fmt::format("cannot write {}", partial.string()));
    }
    std::error_code ec;
    std::filesystem::rename(partial, file, ec);
    if (ec) throw std::runtime_error(fmt::format("cannot write {}: {}", file.string(), ec.message()));
}

}  // namespace local_world
