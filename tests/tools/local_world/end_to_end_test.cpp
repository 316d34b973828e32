// The local world over the wire, driven by the client's own network code:
// the account-site routines over HTTPS and the connection layer over TLS.
// Also what the server must survive: malformed frames, a client that
// vanishes mid-frame, a refused token and two players at once.
#include "tools/local_world/local_world.hpp"

#include "src/network/events/events.hpp"
#include "src/network/login/login.hpp"
#include "src/network/version/version.hpp"
#include "tests/support/network_app.hpp"
#include "tests/support/protocol/printers.hpp"
#include "tests/support/temp_dir.hpp"
#include "tools/server_kit/server_codec.hpp"

#include <gtest/gtest.h>

#include <asio.hpp>
#include <asio/ssl.hpp>

namespace {

using namespace std::chrono_literals;
namespace m = network::messages;
namespace sys = network::systems;
using local_world::LocalWorld;

std::filesystem::path assets() { return std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets"; }

// Builds the settings for each HTTPS request: five seconds for the response and for the body, and
// the world's own authority file for checking the certificate.
network::http::Site site_of(const LocalWorld& world) {
    network::http::Site site{world.site_url(), {}};
    site.settings.response_timeout = site.settings.body_timeout = 5s;
    site.settings.test_ca_file = world.ca_file().string();
    return site;
}

// Signs in with the demo account and fetches a game token for a character.
std::string game_token(const LocalWorld& world, std::uint32_t character) {
    const auto account = local_world::demo_account();
    auto list = network::login::auth_and_get_characters(site_of(world), account.email, account.password);
    auto* characters = std::get_if<network::login::CharacterList>(&list);
    // A refused sign-in gives an empty token, as does a refused token request below; the caller
    // then notices because no DescribePlayer arrives.
    if (!characters) return {};
    auto token = network::login::request_game_token(site_of(world), characters->session_token, character);
    auto* text = std::get_if<std::string>(&token);
    return text ? *text : std::string();
}

// The client's connection layer with every server message it dispatched.
class Client {
public:
    // Each observer holds its own copy of the shared pointer to the log. That matters on
    // destruction: log_ is declared after net and so is destroyed first, while the observers
    // inside net may still refer to the vector.
    explicit Client(const LocalWorld& world)
        : net(sys::ConnectionSettings{world.game_address(), world.ca_file().string(), 5s}),
          log_(std::make_shared<std::vector<m::ServerMessage>>()) {
// Expanded once for each entry in the server event list. The event is cast to its message type and
// stored in the variant, so the log keeps messages of different kinds in the order they were
// dispatched.
#define VELMORAN_CAPTURE(Event, Message)                                                         \
    net.app.add_observer([log = log_](engine::Trigger<network::events::Event> t) {               \
        log->push_back(m::ServerMessage(static_cast<const m::Message&>(*t)));                     \
    });
        VELMORAN_SERVER_EVENTS(VELMORAN_CAPTURE)
#undef VELMORAN_CAPTURE
    }

    // Returns without waiting for an answer; pair it with await, or use send_and_await.
    void send(m::ClientMessage message) { net.app.world().trigger(sys::SendMessage{std::move(message)}); }

    // Runs frames until a message of kind T arrives after `mark` (an index
    // into the log), and returns it.
    template <class T>
    std::optional<T> await(std::size_t& mark, std::chrono::milliseconds timeout = 5s) {
        // The search starts at `mark` and moves it past everything inspected, including messages
        // of other kinds. With a log of A, B, T and mark 0, asking for T returns it and leaves
        // mark at 3; asking for A with the same mark would then miss it. On timeout the result is
        // empty and the skipped messages stay skipped.
        std::optional<T> found;
        net.update_until(
            [&] {
                for (; mark < log_->size(); ++mark)
                    if (auto* t = std::get_if<T>(&(*log_)[mark])) {
                        // Copied out, because the log can reallocate when later messages arrive.
                        found = *t;
                        ++mark;
                        return true;
                    }
                return false;
            },
            timeout);
        return found;
    }

    template <class T>
    std::optional<T> send_and_await(m::ClientMessage message) {
        // Taken before sending, so a message of the same kind already in the log cannot pass for
        // the answer.
        std::size_t mark = log_->size();
        send(std::move(message));
        return await<T>(mark);
    }

    // The current end of the log: awaiting from here sees only what arrives afterwards.
    std::size_t mark() const { return log_->size(); }

    test_support::NetworkApp net;

private:
    std::shared_ptr<std::vector<m::ServerMessage>> log_;
};

class LocalWorldOverTheWire : public ::testing::Test {
protected:
    test_support::TempDir dir;
    // Wandering is off, so the creatures do not walk about and the merchant can be reached by a
    // fixed route.
    LocalWorld world{{.folder = dir.path(), .assets = assets(), .world = {.seed = 3, .wander = false}}};
    // Loaded from the same assets as the world, so the item ids used in the tests match the
    // server's.
    local_world::Content content = local_world::load_content(assets());
};

// One session carried through from start to end. Each stage relies on the one before: the walk
// ends at the door, the speech is expected from there, and the route to the merchant starts there.
TEST_F(LocalWorldOverTheWire, SignInWalkTalkOpenABagBuyAndLogOut) {
    // Version check and sign-in over HTTPS with the client's routines.
    EXPECT_TRUE(network::version::request_client_version(site_of(world)).is<network::version::VersionCheck::Current>());
    const auto account = local_world::demo_account();
    auto list = network::login::auth_and_get_characters(site_of(world), account.email, account.password);
    ASSERT_TRUE(std::holds_alternative<network::login::CharacterList>(list));
    const auto& characters = std::get<network::login::CharacterList>(list).characters;
    ASSERT_EQ(characters.size(), 2u);
    EXPECT_EQ(characters[0].name, "Aldric");
    // A wrong password comes back as the error alternative of the result.
    EXPECT_TRUE(std::holds_alternative<network::login::ErrorText>(
        network::login::auth_and_get_characters(site_of(world), account.email, "wrong")));
    auto token = network::login::request_game_token(site_of(world), std::get<network::login::CharacterList>(list).session_token,
                                                    characters[0].id);
    ASSERT_TRUE(std::holds_alternative<std::string>(token));

    // In over TLS with the connection layer.
    Client client(world);
    client.net.start_connecting(std::get<std::string>(token));
    // Starting at zero means the whole log is searched, so the description is found wherever it
    // stands among the first messages.
    std::size_t mark = 0;
    auto me = client.await<m::DescribePlayer>(mark);
    ASSERT_TRUE(me);
    const auto& marks = world.landmarks();
    EXPECT_EQ(me->position, marks.start);

    // Walk: confirmed to the tile ahead; into the wall beside the door: denied.
    auto ack = client.send_and_await<m::PlayerWalkAck>(m::MovePlayer{m::WalkDirection::North});
    ASSERT_TRUE(ack);
    // North lowers y by one and leaves x alone.
    EXPECT_EQ(ack->position, (m::Position{marks.start.x, std::uint16_t(marks.start.y - 1), 7}));
    while (ack && !(ack->position == marks.door)) ack = client.send_and_await<m::PlayerWalkAck>(m::MovePlayer{m::WalkDirection::North});
    // The loop above ends in two ways: at the door, or with an empty result when no
    // acknowledgement came in time. A denied step is the second kind, because only PlayerWalkAck
    // is awaited.
    ASSERT_TRUE(ack);
    EXPECT_TRUE(client.send_and_await<m::PlayerWalkDenied>(m::MovePlayer{m::WalkDirection::West}));

    // Say something: it comes back as the player's local speech.
    auto said = client.send_and_await<m::ChatMessage>(m::Say{"hello there", m::ChannelKey::local()});
    ASSERT_TRUE(said);
    EXPECT_EQ(said->author, "Aldric");
    EXPECT_EQ(said->text, "hello there");
    // Speech carries the tile of the speaker, which is still the door because the step west was
    // denied.
    EXPECT_EQ(said->position, marks.door);

    // Open the backpack worn on the back.
    auto bag = client.send_and_await<m::OpenContainer>(
        m::UseItem{m::Position{0xFFFE, 3, 0}, m::ItemId{content.item.backpack}, 0});
    ASSERT_TRUE(bag);
    EXPECT_EQ(bag->title, "backpack");
    // These 100 coins are the money the shop reports further down.
    EXPECT_EQ(bag->items.front(), (m::ItemEntry{m::ItemId{content.item.gold_coin}, 100}));

    // Over to the merchant and buy three apples.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(client.send_and_await<m::PlayerWalkAck>(m::MovePlayer{m::WalkDirection::South}));
    // `ack` still holds the door tile, but the three steps south did not change x, so it serves as
    // the starting column. The loop stops two columns short of the merchant: with the merchant at
    // x = 105 it ends at 103.
    while (ack && ack->position.x + 2 < marks.merchant.x)
        ack = client.send_and_await<m::PlayerWalkAck>(m::MovePlayer{m::WalkDirection::East});
    ASSERT_TRUE(ack);
    auto shop = client.send_and_await<m::Shop>(m::Say{"trade", m::ChannelKey::local()});
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->npc_name, marks.merchant_name);
    EXPECT_EQ(shop->money, 100u);
    // One mark serves the three awaits that follow, so the order is part of the test: first the
    // text, then the changed container, then the shop. A message arriving ahead of its turn would
    // be skipped and its await would time out.
    mark = client.mark();
    client.send(m::ShopBuy{m::ItemId{content.item.apple}, 0, 3});
    auto bought = client.await<m::TextMessage>(mark);
    ASSERT_TRUE(bought);
    EXPECT_EQ(bought->text, "Bought 3x apple for 9 gold.");
    auto coins = client.await<m::UpdateContainer>(mark);
    ASSERT_TRUE(coins);
    // The update must name the backpack opened earlier, since that is where the coins lie.
    EXPECT_EQ(coins->container_id, bag->container_id);
    shop = client.await<m::Shop>(mark);
    ASSERT_TRUE(shop);
    // Three apples for 9 gold out of 100 leave 91.
    EXPECT_EQ(shop->money, 91u);

    // Log out: the server closes the connection cleanly.
    client.send(m::Logout{});
    ASSERT_TRUE(client.net.update_until_event("ConnectionLost"));
    // The client can see the close before the server has updated its record, so the record is
    // waited for, not read at once.
    ASSERT_TRUE(world.wait_for([](const auto& records) { return !records.empty() && !records.front().open; }));
    const auto record = world.connections().front();
    EXPECT_EQ(record.character, "Aldric");
    EXPECT_EQ(record.bad_frames, 0u);
    ASSERT_FALSE(record.received.empty());
    // Login must be the first message the server recorded and Logout the last.
    EXPECT_TRUE(std::holds_alternative<m::Login>(record.received.front()));
    EXPECT_TRUE(std::holds_alternative<m::Logout>(record.received.back()));
    // Exactly one purchase arrived, so the client did not send the request twice.
    EXPECT_EQ(std::count_if(record.received.begin(), record.received.end(),
                            [](const auto& c) { return std::holds_alternative<m::ShopBuy>(c); }),
              1);
}

TEST_F(LocalWorldOverTheWire, TwoPlayersAtOnceSeeAndHearEachOther) {
    Client aldric(world), mira(world);
    aldric.net.start_connecting(game_token(world, 1));
    // Each player has a separate position in a separate log.
    std::size_t a = 0, b = 0;
    // Aldric is in before Mira starts to connect. This makes her arrival a SpawnAgent for him and
    // fixes the order of the connection records used below.
    ASSERT_TRUE(aldric.await<m::DescribePlayer>(a));
    mira.net.start_connecting(game_token(world, 2));
    ASSERT_TRUE(mira.await<m::DescribePlayer>(b));
    // Expects the first SpawnAgent after Aldric's own description to be Mira's.
    auto seen = aldric.await<m::SpawnAgent>(a);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->name, "Mira");
    EXPECT_EQ(seen->kind, m::AgentKind::Player);

    aldric.send(m::Say{"hi Mira", m::ChannelKey::local()});
    auto heard = mira.await<m::ChatMessage>(b);
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->author, "Aldric");
    mira.send(m::Say{"psst", m::ChannelKey::player("Aldric")});
    // Aldric's own local greeting can come back to him before the whisper, so messages of other
    // types are passed over until a private one arrives.
    auto whisper = aldric.await<m::ChatMessage>(a);
    while (whisper && whisper->message_type != m::ChatMessageType::Private) whisper = aldric.await<m::ChatMessage>(a);
    ASSERT_TRUE(whisper);
    EXPECT_EQ(whisper->author, "Mira");

    // One leaves without a word (its connection is lost): the other sees it go.
    const auto records = world.connections();
    ASSERT_EQ(records.size(), 2u);
    // Mira connected second, so the second record is hers.
    ASSERT_TRUE(world.drop(records[1].id));
    auto gone = aldric.await<m::RemoveAgent>(a);
    ASSERT_TRUE(gone);
    // The removal must name the same agent id that her appearance announced.
    EXPECT_EQ(gone->agent_id, seen->agent_id);
    ASSERT_TRUE(mira.net.update_until_event("ConnectionLost"));
}

// A bare TLS client that writes whatever bytes a test wants.
class RawClient {
public:
    // The stream is built from io_ and tls_, so both must stay declared before it. The constructor
    // blocks until the handshake is done and throws if connecting or verifying fails; afterwards
    // the connection is ready for raw frames.
    explicit RawClient(const LocalWorld& world) : tls_(asio::ssl::context::tls_client), stream_(io_, tls_) {
        tls_.load_verify_file(world.ca_file().string());
        stream_.set_verify_mode(asio::ssl::verify_peer);
        asio::ip::tcp::endpoint at(asio::ip::make_address("127.0.0.1"), world.game_port());
        stream_.lowest_layer().connect(at);
        stream_.handshake(asio::ssl::stream_base::client);
    }

    // Blocks until all the bytes are written and throws on an error.
    void write(const std::vector<std::uint8_t>& bytes) { asio::write(stream_, asio::buffer(bytes)); }

    // Reads until the server ends the connection; the bytes read.
    std::vector<std::uint8_t> read_to_end() {
        std::vector<std::uint8_t> all;
        std::array<std::uint8_t, 4096> chunk{};
        std::error_code ec;
        // Any error ends the loop, so an orderly close and a reset look the same to the caller.
        // Bytes delivered together with the error are still appended before the loop condition is
        // tested again.
        while (!ec) {
            const auto n = stream_.read_some(asio::buffer(chunk), ec);
            all.insert(all.end(), chunk.begin(), chunk.begin() + static_cast<long>(n));
        }
        return all;
    }

    // Vanishes: the TCP connection is reset with no TLS close.
    void vanish() {
        std::error_code ignored;
        // Lingering for zero seconds makes the close below send a reset instead of the usual
        // orderly shutdown, and no TLS closing message is sent either.
        stream_.lowest_layer().set_option(asio::socket_base::linger(true, 0), ignored);
        stream_.lowest_layer().close(ignored);
    }

private:
    asio::io_context io_;
    asio::ssl::context tls_;
    asio::ssl::stream<asio::ip::tcp::socket> stream_;
};

// The result is a whole frame with its length in front, ready to be written as it is, cut short or
// altered.
std::vector<std::uint8_t> frame_of(const m::ClientMessage& message) {
    std::vector<std::uint8_t> out;
    m::MessageCodec{}.encode(message, out);
    return out;
}

// Whatever one connection sends, the server ends that connection only and
// goes on serving: a full session afterwards still works.
TEST_F(LocalWorldOverTheWire, BadClientsEndTheirOwnConnectionOnly) {
    // Aldric stays connected through all the bad clients and is asked to walk at the end, which
    // shows that their failures did not reach his session.
    Client aldric(world);
    aldric.net.start_connecting(game_token(world, 1));
    std::size_t a = 0;
    ASSERT_TRUE(aldric.await<m::DescribePlayer>(a));

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        // True when the bytes should meet a session already in the game, false when they are the
        // first thing the server hears.
        bool log_in_first;
    };
    const std::vector<std::uint8_t> unknown_opcode{0x01, 0x00, 0xC8};
    const std::vector<std::uint8_t> short_field{0x02, 0x00, 0x04, 0x01};
    const std::vector<std::uint8_t> empty_payload{0x00, 0x00};
    std::vector<std::uint8_t> trailing = frame_of(m::MovePlayer{m::WalkDirection::North});
    // The length has to grow with the extra byte. The walk's payload is two bytes, so it becomes
    // 3; with the old length the added byte would count as the start of another frame instead of a
    // surplus in this one.
    trailing[0] = 3;
    trailing.push_back(0x07);
    const Case cases[] = {
        {"an opcode no client message has", unknown_opcode, true},
        {"a frame cut inside a field", short_field, true},
        {"an empty payload", empty_payload, true},
        {"a byte after the last field", trailing, true},
        {"a walk before any login", frame_of(m::MovePlayer{m::WalkDirection::North}), false},
        {"a token nobody issued", frame_of(m::Login{"forged"}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawClient raw(world);
        // Each case fetches a new token and opens a new connection, so one case does not depend on
        // what the previous one left behind.
        if (c.log_in_first) raw.write(frame_of(m::Login{game_token(world, 2)}));
        raw.write(c.bytes);
        const auto answer = raw.read_to_end();  // returns once the server has closed
        if (!c.log_in_first) {
            // Refused logins hear why before the close: a LoginError frame.
            const auto decoded = m::MessageCodec{}.decode(answer);
            // Guards the dereference below: an answer that does not decode to a message ends the
            // test here.
            ASSERT_NE(decoded.message(), nullptr);
            EXPECT_TRUE(std::holds_alternative<m::LoginError>(*decoded.message()));
        }
    }
    const auto records = world.connections();
    // The first four cases each count one bad frame. The last two are well-formed messages refused
    // for what they ask, so they do not count, and neither does Aldric's connection.
    EXPECT_EQ(std::count_if(records.begin(), records.end(), [](const auto& r) { return r.bad_frames == 1; }), 4);

    // A client that vanishes in the middle of a frame.
    {
        RawClient raw(world);
        raw.write(frame_of(m::Login{game_token(world, 2)}));
        auto half = frame_of(m::Say{"never finished", m::ChannelKey::local()});
        // The length in front still promises the full message, so the server is left waiting for a
        // remainder that never comes.
        half.resize(half.size() / 2);
        raw.write(half);
        raw.vanish();
    }
    // The server notices the reset in its own time. Exactly one open connection means only
    // Aldric's is left.
    ASSERT_TRUE(world.wait_for([](const auto& records) {
        return std::count_if(records.begin(), records.end(), [](const auto& r) { return r.open; }) == 1;
    }));

    // The first player never noticed, and a new player gets in as before.
    EXPECT_TRUE(aldric.send_and_await<m::PlayerWalkAck>(m::MovePlayer{m::WalkDirection::North}));
    // Mira's character was used by the connections that were cut off, so this also shows that it
    // can log in again.
    Client mira(world);
    mira.net.start_connecting(game_token(world, 2));
    std::size_t b = 0;
    EXPECT_TRUE(mira.await<m::DescribePlayer>(b));
}

TEST_F(LocalWorldOverTheWire, TheSiteRefusesWhatItCannotAnswer) {
    // One HTTP client serves all the cases, so a refusal must not spoil the requests after it.
    network::http::Client http(site_of(world).settings);
    struct Case {
        network::http::Method method;
        std::string path;
        std::vector<network::http::Header> headers;
        int status;
    };
    // The status tells the refusals apart: 401 for a missing or unknown bearer token, 405 for a
    // known path with the wrong method, 400 for a sign-in without a body, and 404 for a path the
    // site does not have.
    const Case cases[] = {
        {network::http::Method::Get, "/api/characters", {}, 401},
        {network::http::Method::Get, "/api/characters", {{"authorization", "Bearer nonsense"}}, 401},
        {network::http::Method::Post, "/api/characters/1/token", {{"authorization", "Bearer nonsense"}}, 401},
        {network::http::Method::Post, "/api/client-version", {}, 405},
        {network::http::Method::Post, "/api/auth", {}, 400},
        {network::http::Method::Get, "/somewhere/else", {}, 404},
    };
    for (const auto& c : cases) {
        auto result = http.send(network::http::Request{c.method, world.site_url() + c.path, c.headers, std::nullopt});
        // ok() only says that an answer arrived. An error status is still an answer, and is
        // compared separately.
        ASSERT_TRUE(result.ok()) << c.path << ": " << result.error();
        EXPECT_EQ(result->status, c.status) << c.path;
    }
}

}  // namespace
