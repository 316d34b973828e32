// What the local world shows of a fight, as a player sees it: the world's
// own messages for a fire bolt, a poison cloud, a heal, a goblin's blows
// and growls and a look, encoded by the server side and decoded and
// dispatched by the client's network code, then drawn offscreen by the map,
// item, creature, effect, missile and text modules under the three cameras.
// Pictures are written to $VELMORAN_SHOT_DIR (or a temporary folder) for a
// look.
#include "tools/local_world/world.hpp"

#include "src/shared/agent/components.hpp"
#include "src/agent/plugin.hpp"
#include "src/camera/cameras.hpp"
#include "src/core/animation/tick.hpp"
#include "src/core/assets/catalogue_json.hpp"
#include "src/core/effects/effects.hpp"
#include "src/core/floating_text/floating_text.hpp"
#include "src/shared/core/item_config.hpp"
#include "src/core/missiles/missiles.hpp"
#include "src/core/sprite/appearances.hpp"
#include "src/core/text/text.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/game_ui/game_overlay/viewport.hpp"
#include "src/items/plugin.hpp"
#include "src/map/plugin.hpp"
#include "src/map/storage.hpp"
#include "src/map/tile_agents.hpp"
#include "src/network/messages/codec.hpp"
#include "src/network/systems/systems.hpp"
#include "src/overlay/plugin.hpp"
#include "src/shared/player/components.hpp"
#include "src/player/events.hpp"
#include "tests/engine/support/offscreen.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"
#include "text_outline/plugin.hpp"
#include "tools/server_kit/server_codec.hpp"

#include "engine/asset/plugin.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/text/plugin.hpp"
#include "engine/transform/plugin.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/plugin.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <thread>

namespace {

namespace fs = std::filesystem;
namespace m = network::messages;
using namespace std::chrono_literals;
using map::position::Position;
using Rgba = engine::test::Rgba;

const fs::path kAssets = fs::path(VELMORAN_SOURCE_DIR) / "assets";
constexpr local_world::SessionId kAldric = 1;
constexpr int kWidth = 960, kHeight = 704;

class SpellsShown : public testing::Test {
protected:
    void SetUp() override {
        engine::test::add_offscreen_window(app, kWidth, kHeight);
        app.add_plugin(engine::asset::AssetPlugin{kAssets});
        app.add_plugin(engine::TransformPlugin{});
        app.add_plugin(engine::render::RenderPlugin{});
        app.add_plugin(engine::text::TextPlugin{});
        app.add_plugin(engine::ui::UiPlugin{});
        app.add_plugin(engine::ui::UiRenderPlugin{});
        app.add_plugin(text_outline::TextOutlinePlugin{});
        app.add_systems(engine::Startup, &camera::spawn_ui_camera);
        app.add_systems(engine::Startup, &camera::spawn_game_camera);
        app.add_plugin(map::MapPlugin{});
        app.add_plugin(items::ItemsPlugin{});
        app.add_plugin(agent::AgentPlugin{});
        app.add_plugin(core::effects::EffectsPlugin{});
        app.add_plugin(core::missiles::MissilesPlugin{});
        app.add_plugin(core::floating_text::FloatingTextPlugin{});
        app.add_plugin(core::text::TextMessagesPlugin{});
        app.add_plugin(overlay::OverlayPlugin{});
        app.add_systems(engine::Update, &core::animation::tick_sprite_animators)
            .in_set<core::animation::AnimationSet>()
            .run_if(engine::in_state(core::GameState::InGame));
        // The client's receiving end: each decoded message becomes its event.
        app.add_systems(engine::PreUpdate, [this](engine::Commands commands) {
            while (!inbox.empty()) {
                network::systems::dispatch_server_message(std::move(inbox.front()), commands);
                inbox.pop_front();
            }
        });
        app.init_state(core::GameState::InGame);
        auto read = [](const char* path) { return core::assets::read_whole_file(kAssets / path).value_or(""); };
        auto* server = w().resource_unmarked<engine::asset::AssetServer>();
        app.insert_resource(core::sprite::Appearances(core::sprite::parse_sheets(read("configs/sheets.json")),
                                                      core::sprite::parse_sprites(read("configs/sprite.json")), server));
        app.insert_resource(core::items::parse_items(read("configs/items.json")));
        game_ui::assets::GameUiAssets ui;
        ui.font = server->load<engine::asset::FontAsset>("fonts/Verdana.ttf");
        ui.font_bold = server->load<engine::asset::FontAsset>("fonts/VerdanaBd.ttf");
        app.insert_resource(std::move(ui));
        app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{0.0}});
        // The player's description becomes the player's own creature, as
        // player control makes it.
        app.add_observer(&player::events::spawn_player);
        app.update();
        if (!engine::test::has_renderer(app)) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen renderer here");

        // The game image fills the window, the HUD image over it.
        engine::ui::Node full;
        full.position_type = engine::ui::PositionType::Absolute;
        full.width = engine::ui::Val::px(kWidth);
        full.height = engine::ui::Val::px(kHeight);
        engine::ui::ImageNode game_image;
        game_image.image = w().resource<camera::GameRenderTexture>()->image;
        const engine::Entity viewport = w().spawn(full, game_image, game_ui::game_overlay::GameViewport{});
        engine::ui::Node over;
        over.width = engine::ui::Val::percent(100);
        over.height = engine::ui::Val::percent(100);
        engine::ui::ImageNode hud_image;
        hud_image.image = w().resource<camera::HudRenderTexture>()->image;
        engine::add_child(w(), viewport, w().spawn(over, hud_image));
    }

    engine::World& w() { return app.world(); }

    // Every message the world sent Aldric since the last call, through the
    // wire format both ways, into the client's inbox.
    void deliver() {
        for (auto& [session, message] : out.messages) {
            if (session != kAldric) continue;
            std::vector<std::uint8_t> bytes;
            ASSERT_TRUE(server_kit::encode_server(message, bytes));
            auto decoded = m::MessageCodec{}.decode(bytes);
            ASSERT_TRUE(decoded.message()) << "undecodable server frame";
            inbox.push_back(std::move(*decoded.message()));
        }
        out = {};
    }
    void drop() { out = {}; }
    // What the chat raises for a line a player says on the local channel.
    void ev_say(std::string text, Position at, std::string speaker = "Aldric") {
        network::events::ShowFloatingText said;
        said.text = std::move(text);
        said.position = at;
        said.text_type = m::FloatingTextType::PlayerMessage;
        said.speaker = std::move(speaker);
        w().trigger(said);
    }

    // Steps towards `target` through the world alone (the client is not
    // told), diagonally where it can, else along either axis.
    void walk_to(Position target) {
        for (int guard = 0; guard < 80 && !(*world.player_position(kAldric) == target); ++guard) {
            const Position p = *world.player_position(kAldric);
            const int dx = (target.x > p.x) - (target.x < p.x), dy = (target.y > p.y) - (target.y < p.y);
            for (auto [x, y] : {std::pair{dx, dy}, std::pair{dx, 0}, std::pair{0, dy}}) {
                if (x == 0 && y == 0) continue;
                using W = m::WalkDirection;
                const W d = y < 0 ? (x < 0 ? W::NorthWest : x > 0 ? W::NorthEast : W::North)
                            : y > 0 ? (x < 0 ? W::SouthWest : x > 0 ? W::SouthEast : W::South)
                                    : (x < 0 ? W::West : W::East);
                world.handle(kAldric, m::MovePlayer{d}, out);
                world.tick(1s, out);
                if (!(*world.player_position(kAldric) == p)) break;
            }
            drop();
        }
        ASSERT_EQ(*world.player_position(kAldric), target);
    }

    // The player's creature (once the world's description of the player is
    // dispatched) and the game camera on `p`.
    void stand_at(Position p) {
        for (int i = 0; i < 2 && !inbox.empty(); ++i) app.update();
        const auto* me = w().query<const player::components::Player&>().single();
        ASSERT_NE(me, nullptr) << "the player's creature";
        me_id = me->id;
        camera_at = {32.0f * p.x + 16 - (224 - 32 * p.z), (224 - 32 * p.z) - 32.0f * p.y - 16};
        engine::QueryState qs;
        const engine::Entity cam =
            *engine::Query<engine::Entity, engine::With<camera::GameCamera>>(w(), qs, 0, w().change_tick()).single();
        w().get_mut<engine::Transform>(cam)->edit().translation = {camera_at.x, camera_at.y, 0};
    }

    // Aldric enters, walks to the tile north-west of a goblin and enters
    // anew there, so that the client's map is described around him; the
    // client stands there, every load finished. The goblin's id and tile,
    // and Aldric's tile.
    struct Beside {
        std::uint16_t goblin;
        Position at, me;
    };
    Beside beside_a_goblin() {
        const auto account = local_world::demo_account();
        world.enter(kAldric, account.characters.at(0), out);
        drop();
        const auto [goblin, at] = *world.creatures().begin();
        walk_to(Position{std::uint16_t(at.x - 1), std::uint16_t(at.y - 1), at.z});
        world.leave(kAldric, out);
        world.enter(kAldric, account.characters.at(0), out);
        const Position me = *world.player_position(kAldric);
        deliver();
        stand_at(me);
        settle();
        return {goblin, at, me};
    }

    // Frames with the clock stopped until every load has finished.
    void settle() {
        app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{0.0}});
        auto* server = w().resource_unmarked<engine::asset::AssetServer>();
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        do {
            app.update();
            std::this_thread::sleep_for(1ms);
        } while (server->pending() != 0 && std::chrono::steady_clock::now() < deadline);
        for (int i = 0; i < 3; ++i) app.update();
    }
    void run(int frames, double step) {
        app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{step}});
        for (int i = 0; i < frames; ++i) app.update();
    }

    engine::render::CapturedImage shot(const char* name) {
        auto r = engine::render::capture(w(), engine::render::CameraTarget::window());
        EXPECT_TRUE(r) << r.error;
        const char* dir = std::getenv("VELMORAN_SHOT_DIR");
        const fs::path folder = dir ? fs::path(dir) : fs::temp_directory_path() / "velmoran-effect-shots";
        fs::create_directories(folder);
        EXPECT_TRUE(engine::render::write_png(folder / name, r.image.width, r.image.height, r.image.pixels).ok());
        return r.image;
    }
    // The window pixel of world point (x, y): two pixels per unit.
    std::pair<int, int> screen(float x, float y) const {
        return {static_cast<int>((x - camera_at.x) * 2 + kWidth / 2.0f), static_cast<int>((camera_at.y - y) * 2 + kHeight / 2.0f)};
    }
    // How many pixels of the box of `half` pixels around (x, y) differ
    // between two pictures.
    static int changed(const engine::render::CapturedImage& a, const engine::render::CapturedImage& b,
                       std::pair<int, int> at, int half) {
        int n = 0;
        for (int y = at.second - half; y < at.second + half; ++y)
            for (int x = at.first - half; x < at.first + half; ++x)
                if (engine::test::pixel_at(a, x, y) != engine::test::pixel_at(b, x, y)) ++n;
        return n;
    }
    template <class T>
    std::vector<engine::Entity> all() {
        std::vector<engine::Entity> out_;
        for (auto e : w().query<engine::Entity, engine::With<T>>()) out_.push_back(e);
        return out_;
    }

    engine::App app;
    test_support::TempDir data;
    test_support::ScopedEnv appdata{"APPDATA", data.path().string()};
    std::deque<m::ServerMessage> inbox;
    local_world::Content content = local_world::load_content(kAssets);
    local_world::World world{content, {.seed = 11, .wander = false}};
    local_world::Outbox out;
    engine::Vec2 camera_at;
    m::AgentId me_id{0};
};

TEST_F(SpellsShown, AFightDrawsEffectsAMissileInFlightNumbersSpeechAndALook) {
    const auto [goblin, at, me] = beside_a_goblin();
    const auto before = shot("before_the_fight.png");

    // The fight, as the world answers it, within one tenth of a second of
    // the client's time: a fire bolt and a heal, the goblin's blows while
    // the spells cool down, a poison cloud, then a look at the goblin.
    world.handle(kAldric, m::CastSpell{m::SpellId{2}, m::SpellTarget::at_agent(m::AgentId{goblin}), {}}, out);
    world.handle(kAldric, m::CastSpell{m::SpellId{1}, {}, {}}, out);
    deliver();
    run(1, 0.02);
    world.tick(2100ms, out);
    world.handle(kAldric, m::CastSpell{m::SpellId{3}, {}, {}}, out);
    world.handle(kAldric, m::Look{at}, out);
    deliver();
    run(1, 0.02);
    // What the chat would raise for a line Aldric says.
    ev_say("Have at thee!", me);
    run(1, 0.02);
    ev_say("Behind you!", me, "Mira");
    settle();
    run(3, 0.02);

    // The bolt flies south-east from Aldric to the goblin, not yet there.
    const auto missiles = all<core::missiles::Missile>();
    ASSERT_EQ(missiles.size(), 1u);
    const auto* missile = w().get<core::missiles::Missile>(missiles[0]);
    EXPECT_EQ(missile->from, me);
    EXPECT_EQ(missile->to, at);
    EXPECT_LT(missile->elapsed, missile->duration);
    // The cloud over Aldric's tile and the eight around it, and the blood
    // of the bolt's hit on the goblin.
    EXPECT_GE(all<core::effects::Effect>().size(), 9u);
    // The goblin's tile shows the bolt's and the cloud's damage merged into
    // one red number; Aldric's the green heal and a red blow stacked.
    std::vector<std::pair<Position, float>> numbers;
    for (auto [f, hp] : w().query<const core::floating_text::FloatingText&, const core::floating_text::HitPointsText&>())
        numbers.emplace_back(f.position, f.offset);
    EXPECT_TRUE(std::any_of(numbers.begin(), numbers.end(), [&](auto& n) { return n.first == at; }));
    // Mira spoke after Aldric on his tile: her bubble is lifted until its
    // bottom is 2 pixels above the top of his.
    std::map<std::string, std::pair<float, float>> bubbles;  // speaker: offset, laid-out height
    for (auto [f, info] : w().query<const core::floating_text::FloatingText&, const engine::text::TextLayoutInfo&,
                                    engine::With<core::floating_text::SpeechBlock>>())
        bubbles[f.author.value_or("")] = {f.offset, info.layout.size.y};
    ASSERT_EQ(bubbles.size(), 2u);
    EXPECT_EQ(bubbles["Aldric"].first, 0.0f);
    EXPECT_GT(bubbles["Aldric"].second, 20.0f) << "two lines of 11-pixel text";
    EXPECT_FLOAT_EQ(bubbles["Mira"].first, bubbles["Aldric"].second + 2);
    ASSERT_EQ(all<core::text::TextMessage>().size(), 1u);

    const auto during = shot("fight_effects_missile_numbers_look.png");
    // The cloud covers Aldric's tile and its neighbours.
    for (auto [dx, dy] : {std::pair{-1, -1}, std::pair{1, 0}, std::pair{0, 1}}) {
        const auto p = screen(32.0f * (me.x + dx) + 16 - (224 - 32 * me.z), (224 - 32 * me.z) - 32.0f * (me.y + dy) - 16);
        EXPECT_GT(changed(before, during, p, 12), 50) << "cloud on " << dx << "," << dy;
    }
    // The missile's own place on screen differs from the ground there.
    const engine::Vec3 m_at = w().get<engine::Transform>(missiles[0])->translation;
    EXPECT_GT(changed(before, during, screen(m_at.x, m_at.y), 8), 20);
    // The look text hangs green from the centre line of the view.
    int green = 0;
    for (int y = kHeight / 2; y < kHeight / 2 + 20; ++y)
        for (int x = kWidth / 2 - 100; x < kWidth / 2 + 100; ++x) {
            const Rgba c = engine::test::pixel_at(during, x, y);
            if (c[1] > 120 && c[0] < 60 && c[2] < 60) ++green;
        }
    EXPECT_GT(green, 20);
}

// Speech of creatures in the local world: a goblin beside Aldric growls as
// it strikes, and Aldric answers; each bubble stands over its speaker's
// tile. The goblin then steps on and growls again: the new line opens a
// bubble over its new tile, while the first keeps its place over the tile it
// was said on until its line's three seconds are up.
TEST_F(SpellsShown, SpeechStandsOverItsSpeakersTileUntilItsLinesExpire) {
    using core::floating_text::SpeechBlock;
    const auto [goblin, at, me] = beside_a_goblin();
    // Where the client holds a creature.
    const auto tile_of = [&](m::AgentId id) {
        const auto& positions = w().resource<map::storage::Map>()->agent_positions;
        const auto it = positions.find(id);
        return it == positions.end() ? Position{} : it->second;
    };

    struct Bubble {
        Position tile;
        m::FloatingTextType kind;
        std::optional<std::string> author;
        std::string text;
        engine::Vec3 root;
    };
    const auto bubbles = [&] {
        std::vector<Bubble> found;
        for (auto [f, block, parent] :
             w().query<const core::floating_text::FloatingText&, const SpeechBlock&, const engine::Parent&>())
            found.push_back({f.position, f.kind, f.author, core::floating_text::speech_text(block),
                             w().get<engine::Transform>(parent.get())->translation});
        std::sort(found.begin(), found.end(), [](const Bubble& a, const Bubble& b) { return a.text < b.text; });
        return found;
    };
    // The centre of a tile, lifted 24 units, in world units: where a bubble
    // of that tile stands.
    const auto over = [](Position p) {
        const float o = 224.0f - 32.0f * p.z;
        return engine::Vec2{32.0f * p.x - o + 16, o - 32.0f * p.y - 16 + 24};
    };
    // Pixels of the speech colour in the band just above a bubble's anchor.
    const auto coloured_above = [&](const engine::render::CapturedImage& image, engine::Vec2 anchor, auto is_colour) {
        const auto [cx, cy] = screen(anchor.x, anchor.y);
        int n = 0;
        for (int y = cy - 16; y < cy; ++y)
            for (int x = cx - 40; x < cx + 40; ++x) n += is_colour(engine::test::pixel_at(image, x, y));
        return n;
    };
    const auto orange = [](Rgba c) { return c[0] > 200 && c[1] > 60 && c[1] < 150 && c[2] < 60; };
    const auto yellow = [](Rgba c) { return c[0] > 200 && c[1] > 200 && c[2] < 60; };

    // The world's welcome, a centred message over the view, fades first.
    run(55, 0.1);
    ASSERT_TRUE(all<core::text::TextMessage>().empty());

    // The goblin strikes and growls (it growled last as Aldric came near,
    // and growls at most every 12 s); a tenth of a second later Aldric
    // speaks. The clock runs in tenths from the growl.
    world.tick(12100ms, out);
    deliver();
    run(1, 0.1);
    ev_say("Have at thee!", me);
    run(4, 0.1);
    auto now = bubbles();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0].text, "Aldric says:\nHave at thee!");
    EXPECT_EQ(now[0].tile, tile_of(me_id));
    EXPECT_EQ(now[1].text, "Grrr!") << "a creature's line has no header";
    EXPECT_EQ(now[1].kind, m::FloatingTextType::CreatureSay);
    EXPECT_FALSE(now[1].author);
    EXPECT_EQ(now[1].tile, tile_of(m::AgentId{goblin}));
    for (const Bubble& b : now) {
        EXPECT_FLOAT_EQ(b.root.x, over(b.tile).x) << b.text;
        EXPECT_FLOAT_EQ(b.root.y, over(b.tile).y) << b.text;
    }
    const auto speaking = shot("creatures_speak.png");
    EXPECT_GT(coloured_above(speaking, over(at), orange), 15) << "the growl drawn over the goblin";
    EXPECT_GT(coloured_above(speaking, over(me), yellow), 15) << "Aldric's words drawn over him";

    // At 0.5 s the server moves the goblin a tile east; at 1.0 s it growls
    // there.
    const Position east{std::uint16_t(at.x + 1), at.y, at.z};
    const auto& agents = w().resource<map::storage::Map>()->agent_entities;
    ASSERT_TRUE(agents.contains(m::AgentId{goblin}));
    const auto* stack = w().get<map::tile_agents::StackSlot>(agents.at(m::AgentId{goblin}));
    ASSERT_NE(stack, nullptr);
    inbox.push_back(m::MoveAgent{m::AgentId{goblin}, m::WalkDirection::East, at, std::uint8_t(stack->value)});
    run(5, 0.1);
    inbox.push_back(m::FloatingText{"Grrr!", east, m::FloatingTextType::CreatureSay, std::nullopt});
    run(1, 0.1);
    EXPECT_EQ(tile_of(m::AgentId{goblin}), east);
    now = bubbles();
    ASSERT_EQ(now.size(), 3u);
    std::vector<Position> growled;
    for (const Bubble& b : now)
        if (b.kind == m::FloatingTextType::CreatureSay) {
            growled.push_back(b.tile);
            EXPECT_FLOAT_EQ(b.root.x, over(b.tile).x);
        }
    EXPECT_EQ(growled, (std::vector<Position>{at, east}));
    const auto moved = shot("goblin_moved_and_growled_again.png");
    EXPECT_GT(coloured_above(moved, over(east), orange), 15) << "the new growl over the goblin's new tile";
    EXPECT_GT(coloured_above(moved, over(at), orange), 15) << "the first growl stays where it was said";

    // A line lives 3 s (60 ms a character, at least 3 s): at 2.8 s all three
    // bubbles are up; by 3.2 s the first growl and Aldric's words are gone;
    // by 4.2 s the second growl too.
    run(17, 0.1);
    EXPECT_EQ(bubbles().size(), 3u);
    run(4, 0.1);
    now = bubbles();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].tile, east);
    run(10, 0.1);
    EXPECT_TRUE(bubbles().empty());
}

}  // namespace
