// Start-up loading of the catalogues: background tasks, the two pollers on
// the fixed-rate update, the move to LoginScreen and the stop on failure.
#include "src/core/assets/load_tasks.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/core/plugin.hpp"
#include "tests/core/assets/catalogue_text.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_dir.hpp"

#include "engine/app/app.hpp"
#include "engine/asset/plugin.hpp"
#include "engine/render/assets_plugin.hpp"
#include "engine/render/image.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace {

using catalogue_text::group;
using catalogue_text::item;
using core::GameState;
using core::assets::CatalogueSource;
using core::assets::GameAssetsLoaded;
using core::assets::LoadTasks;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

// Item 1 and both sprites of outfit 2 use sheet group "a", the one group in kSheets, and kItems
// lists only item 1. The three files thus pass the cross-check until a test spoils one.
const std::string kSprites = R"({"items": [)" + group(1, "a") + R"(], "outfits": [{"id": 2, "still_sprite": )" +
                             group(0, "a") + R"(, "moving_sprite": )" + group(0, "a") + "}]}";
const std::string kItems = "[" + item(1) + "]";

// A folder holding assets/configs with the three catalogues, any of which a
// test may replace or remove before the app starts.
struct CatalogueFolder {
    CatalogueFolder() {
        write("sprite.json", kSprites);
        write("sheets.json", catalogue_text::kSheets);
        write("items.json", kItems);
    }
    void write(const char* name, std::string_view text) { test_support::write_file(configs() / name, text); }
    void remove(const char* name) { std::filesystem::remove(configs() / name); }
    std::filesystem::path configs() const { return dir / "assets/configs"; }

    test_support::TempDir dir;
};

// Runs the app one fixed-rate step per frame.
class LoadingApp {
public:
    // The asset server is rooted at the assets folder, while CatalogueSource gets the folder above
    // it, because the catalogue readers add assets/configs themselves.
    explicit LoadingApp(const std::filesystem::path& folder) {
        app.add_plugin(engine::asset::AssetPlugin{folder / "assets"});
        app.add_plugin(engine::render::RenderAssetsPlugin{});
        app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{1.0 / 64.0}});
        // With this handler a failure is recorded and the program goes on. The handler holds its
        // own share of the vector, so the vector stays alive as long as the app does, even though
        // the failures member is destroyed before app.
        app.insert_resource(CatalogueSource{folder, [f = failures](const std::string& m) { f->push_back(m); }});
        app.init_state(GameState::LoadingAssets);
        app.insert_resource(GameAssetsLoaded{});
    }

    engine::World& world() { return app.world(); }
    GameState state() { return world().resource<engine::State<GameState>>()->value; }
    // Only the pending state is written. The change shows in state() after a later update, so
    // callers have to run frames before they check it.
    void set_state(GameState s) { world().resource_mut<engine::PendingState<GameState>>()->edit().value = s; }
    template <class T>
    bool has() {
        return world().has_resource<T>();
    }
    // Frames until `done` holds or ten seconds pass; the tasks run meanwhile.
    bool run_until(const std::function<bool()>& done) {
        // The limit is real time rather than a number of frames, because the tasks run on other
        // threads and don't follow the app's simulated clock. At least one update runs before done
        // is first asked, and false means the time ran out.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            app.update();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    void run_frames(int n) {
        for (int i = 0; i < n; ++i) app.update();
    }

    engine::App app;
    std::shared_ptr<std::vector<std::string>> failures = std::make_shared<std::vector<std::string>>();
};

// The client's own loading: CorePlugin's start-up task and pollers.
struct ClientLoading : LoadingApp {
    // The base constructor has already put the source, the state and the flags in place when
    // CorePlugin is added, so its loading uses the test's folder and failure handler.
    explicit ClientLoading(const std::filesystem::path& folder) : LoadingApp(folder) {
        app.insert_resource(network::IoTaskPool{});
        app.add_plugin(core::CorePlugin{});
    }
};

// Other modules log too. Keeping only the lines of this log target lets the tests below count and
// compare lines exactly.
std::vector<std::string> asset_lines(const test_support::LogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& line : log.lines())
        if (line.find(" velmoran_client::core::assets: ") != std::string::npos) lines.push_back(line);
    return lines;
}
// Compared with whole log lines, so it has to match the logged spelling letter for letter.
constexpr const char* kPolling = "info velmoran_client::core::assets: pooling load tasks";

TEST(CatalogueLoading, BothCataloguesAppearAndTheGameMovesToTheLoginScreen) {
    CatalogueFolder folder;
    test_support::LogCapture log;
    ClientLoading client(folder.dir.path());

    // An ASSERT, because the resources dereferenced below exist only once loading has succeeded.
    ASSERT_TRUE(client.run_until([&] { return client.state() == GameState::LoginScreen; }));
    EXPECT_TRUE(client.failures->empty());
    const auto* appearances = client.world().resource<core::sprite::Appearances>();
    ASSERT_NE(appearances, nullptr);
    EXPECT_TRUE(appearances->items.contains(1));
    EXPECT_TRUE(appearances->sheets.contains("a"));
    EXPECT_EQ(appearances->loader, client.world().resource<engine::asset::AssetServer>());
    ASSERT_TRUE(client.has<core::items::ItemConfigs>());
    EXPECT_NE(client.world().resource<core::items::ItemConfigs>()->get(1), nullptr);
    // The pollers run only while these resources exist, so their removal is what ends the polling.
    EXPECT_FALSE(client.has<LoadTasks>());
    EXPECT_FALSE(client.has<GameAssetsLoaded>());

    // One polling line per fixed-rate step, each result announced once in
    // the order taken (sprites before items when taken in one step).
    auto lines = asset_lines(log);
    // How many steps the loading takes depends on thread timing, so the polling lines are taken
    // out before the rest is compared.
    lines.erase(std::remove(lines.begin(), lines.end(), kPolling), lines.end());
    EXPECT_TRUE(lines == std::vector<std::string>({"info velmoran_client::core::assets: Sprites loaded",
                                                   "info velmoran_client::core::assets: Items loaded"}) ||
                lines == std::vector<std::string>({"info velmoran_client::core::assets: Items loaded",
                                                   "info velmoran_client::core::assets: Sprites loaded"}))
        << testing::PrintToString(lines);
}

TEST(CatalogueLoading, LogsOnePollingLinePerFixedStepWhileLoading) {
    CatalogueFolder folder;
    test_support::LogCapture log;
    ClientLoading client(folder.dir.path());
    client.run_frames(1);  // start-up queues the tasks; this frame's step already polls
    int steps = 1;
    // The step limit keeps a load that never finishes from hanging the test. The ASSERT after the
    // loop then reports it.
    while (client.has<LoadTasks>() && steps < 5000) {
        // The log only grows, so the lines past this count are the ones written by the next frame.
        const auto before = asset_lines(log).size();
        client.run_frames(1);
        ++steps;
        auto lines = asset_lines(log);
        const auto polled = std::count(lines.begin() + before, lines.end(), kPolling);
        // The step that removes LoadTasks may run the poller before or after
        // the removal is queued.
        if (client.has<LoadTasks>()) EXPECT_EQ(polled, 1) << "step " << steps;
        else EXPECT_LE(polled, 1);
    }
    ASSERT_FALSE(client.has<LoadTasks>());
    const auto lines = asset_lines(log);
    // The polling line comes before any result line, even if a task has finished by the first
    // step.
    EXPECT_EQ(lines.front(), kPolling);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "info velmoran_client::core::assets: Sprites loaded"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "info velmoran_client::core::assets: Items loaded"), 1);
}

TEST(CatalogueLoading, NothingIsReadAgainAfterTheLoginScreenIsEntered) {
    CatalogueFolder folder;
    test_support::LogCapture log;
    ClientLoading client(folder.dir.path());
    ASSERT_TRUE(client.run_until([&] { return client.state() == GameState::LoginScreen; }));
    const auto* appearances = client.world().resource<core::sprite::Appearances>();
    // Taken as the baseline: any later poll or load would add lines and raise the count.
    const auto polled = asset_lines(log).size();

    // A session and a return to the login screen, with the files gone.
    for (const char* name : {"sprite.json", "sheets.json", "items.json"}) folder.remove(name);
    // Entering the login screen a second time is the point here: it must not set the loading off
    // again.
    client.set_state(GameState::InGame);
    client.run_frames(3);
    client.set_state(GameState::LoginScreen);
    client.run_frames(3);
    EXPECT_EQ(client.state(), GameState::LoginScreen);
    EXPECT_TRUE(client.failures->empty());
    EXPECT_EQ(asset_lines(log).size(), polled);
    EXPECT_FALSE(client.has<LoadTasks>());
    EXPECT_FALSE(client.has<GameAssetsLoaded>());
    EXPECT_EQ(client.world().resource<core::sprite::Appearances>(), appearances);
}

TEST(CatalogueLoading, TheSamplePackLoadsAndEachOfItsSheetsDecodes) {
    ClientLoading client(VELMORAN_SOURCE_DIR);
    ASSERT_TRUE(client.run_until([&] { return client.state() == GameState::LoginScreen; }))
        << "run scripts/prepare-assets.sh";
    ASSERT_TRUE(client.failures->empty()) << client.failures->front();

    const auto& appearances = *client.world().resource<core::sprite::Appearances>();
    ASSERT_FALSE(appearances.sheets.empty());
    // Asks for each sheet once so that its image starts to load; the result isn't needed here.
    for (const auto& [group, sheet] : appearances.sheets) appearances.get_sheet(group);
    auto& server = *client.world().resource<engine::asset::AssetServer>();
    // Nothing pending means that each load has ended, not that it went well. The null check below
    // catches the failed ones and prints the server's error.
    ASSERT_TRUE(client.run_until([&] { return server.pending() == 0; }));
    const auto& images = *client.world().resource<engine::asset::Assets<engine::render::Image>>();
    for (const auto& [group, sheet] : appearances.sheets) {
        const engine::render::Image* image = images.get(sheet.texture());
        ASSERT_NE(image, nullptr) << sheet.sheet_name << ": " << server.load_state(sheet.texture()).error;
        // The catalogue and the picture have to agree on the size. A grid of 4 cells of 32 pixels,
        // for example, needs an image 128 pixels wide.
        EXPECT_EQ(image->width(), int(sheet.grid_size[0] * sheet.sprite_size[0])) << group;
        EXPECT_EQ(image->height(), int(sheet.grid_size[1] * sheet.sprite_size[1])) << group;
    }
}

struct FailureCase {
    const char* name;
    // Runs on a complete, valid folder before the app is built, so what it changes is the only
    // fault in the case.
    std::function<void(CatalogueFolder&)> spoil;
    std::string message;
};

class CatalogueLoadingFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(CatalogueLoadingFailure, StopsWithTheFailingCataloguesMessage) {
    CatalogueFolder folder;
    GetParam().spoil(folder);
    ClientLoading client(folder.dir.path());
    ASSERT_TRUE(client.run_until([&] { return !client.failures->empty(); }));
    // Exactly one failure may be reported by now. Only the start of its text is compared, since a
    // JSON parser's message goes on with details of the position.
    EXPECT_THAT(*client.failures, ElementsAre(StartsWith(GetParam().message)));
    // Further frames must not carry a failed load on to the login screen.
    client.run_frames(5);
    EXPECT_EQ(client.state(), GameState::LoadingAssets);
}

// The cases fail at different stages: a file that can't be read, text that isn't JSON ("[{" breaks
// off), valid JSON of the wrong shape, and files that are each valid but disagree. The last kind
// shows that loading includes the cross-check.
INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogueLoadingFailure,
    testing::Values(
        FailureCase{"sprites_missing", [](auto& f) { f.remove("sprite.json"); }, "Could not read sprites file"},
        FailureCase{"sheets_missing_with_valid_sprites", [](auto& f) { f.remove("sheets.json"); },
                    "Could not read sheets file"},
        FailureCase{"items_missing", [](auto& f) { f.remove("items.json"); }, "Could not read items file"},
        FailureCase{"sheets_not_json", [](auto& f) { f.write("sheets.json", "[{"); }, "[json.exception.parse_error"},
        FailureCase{"sprite_entry_of_wrong_type", [](auto& f) { f.write("sprite.json", R"({"items": 1})"); },
                    "sprite.json: "},
        FailureCase{"item_without_sprite_group",
                    [](auto& f) { f.write("items.json", "[" + item(1) + "," + item(9) + "]"); },
                    "item 9 is in items.json but missing from sprite.json"},
        FailureCase{"sprite_group_on_missing_sheet",
                    [](auto& f) { f.write("sprite.json", R"({"items": [)" + group(1, "b") + R"(], "outfits": []})"); },
                    "item 1 in sprite.json names sheet group \"b\", which is missing from sheets.json"}),
    [](const auto& info) { return info.param.name; });

// The pollers alone, fed with tasks whose ends the test controls.
class Pollers : public testing::Test {
protected:
    // CorePlugin is left out, so no start-up task competes with the test's own. The run conditions
    // hold pool_load_task back until start() inserts LoadTasks. The folder member has to be
    // declared before client, whose constructor takes its path.
    Pollers() : client(folder.dir.path()) {
        client.app.add_systems(engine::FixedUpdate, &core::assets::pool_load_task)
            .run_if(engine::resource_exists<LoadTasks>());
        client.app.add_systems(engine::FixedUpdate, &core::assets::pool_all_assets_loaded)
            .run_if(engine::resource_exists<GameAssetsLoaded>());
    }
    // A test that stops early may leave gates shut. The pool is joined after this body, and a
    // worker still waiting at a gate would block that join for good.
    ~Pollers() override {
        for (auto& gate : gates)
            if (!gate.opened) gate.open();
    }

    // A gate opens once: setting the promise a second time would throw, and the opened flag lets
    // the destructor skip gates already open. The shared future can be copied into a task and
    // waited on there.
    struct Gate {
        std::promise<void> promise;
        std::shared_future<void> future = promise.get_future().share();
        bool opened = false;
        void open() {
            opened = true;
            promise.set_value();
        }
    };
    // A task that runs `body` once its gate opens.
    template <class F>
    auto gated(Gate& gate, F body) {
        return pool.spawn([wait = gate.future, body] {
            wait.wait();
            return body();
        });
    }
    // Gates 0, 1 and 2 belong to the sprite, sheet and item tasks. Each task really reads its
    // file, but only after its gate opens, so the test decides the order in which they can finish.
    void start(bool sprites_open, bool sheets_open, bool items_open) {
        const auto base = folder.dir.path();
        LoadTasks tasks;
        tasks.sprites = gated(gates[0], [base] { return core::sprite::load_sprites_file(base); });
        tasks.sheets = gated(gates[1], [base] { return core::sprite::load_sheets_file(base); });
        tasks.items = gated(gates[2], [base] { return core::items::load_items_file(base); });
        if (sprites_open) gates[0].open();
        if (sheets_open) gates[1].open();
        if (items_open) gates[2].open();
        client.world().insert_resource(std::move(tasks));
    }
    // Valid only while LoadTasks exists, that is after start() and before the last result is
    // taken. The same goes for flags(), whose resource is gone once loading is complete.
    LoadTasks& tasks() { return client.world().resource_mut<LoadTasks>()->edit(); }
    const GameAssetsLoaded& flags() { return *client.world().resource<GameAssetsLoaded>(); }

    CatalogueFolder folder;
    LoadingApp client;
    std::array<Gate, 3> gates;
    // Three workers, one for each gated task. A task waiting at a shut gate occupies its worker,
    // so with fewer an open task could be stuck behind a shut one.
    engine::TaskPool pool{3};  // last: joined before the gates go
};

TEST_F(Pollers, AnItemTaskFinishedFirstIsTakenAloneAndLoadingGoesOn) {
    // The sprite gate stays shut, so the item result is the only one that can be taken.
    start(false, true, true);
    ASSERT_TRUE(client.run_until([&] { return client.has<core::items::ItemConfigs>(); }));
    EXPECT_TRUE(flags().items_loaded);
    EXPECT_FALSE(flags().sprites_loaded);
    // Ten more frames give a wrong early move to the login screen time to show.
    client.run_frames(10);
    EXPECT_EQ(client.state(), GameState::LoadingAssets);
    EXPECT_FALSE(client.has<core::sprite::Appearances>());

    gates[0].open();
    ASSERT_TRUE(client.run_until([&] { return client.state() == GameState::LoginScreen; }));
    EXPECT_TRUE(client.has<core::sprite::Appearances>());
    EXPECT_TRUE(client.failures->empty());
}

TEST_F(Pollers, AFinishedSpriteTaskWaitsForItsSheetTask) {
    start(true, false, true);
    // Waits for the items as well, which shows that the poller has been running and taking
    // results. A sprite result left in its task is then left on purpose.
    ASSERT_TRUE(client.run_until([&] { return tasks().sprites.is_ready() && flags().items_loaded; }));
    client.run_frames(10);
    EXPECT_FALSE(flags().sprites_loaded);
    EXPECT_FALSE(client.has<core::sprite::Appearances>());

    gates[1].open();
    ASSERT_TRUE(client.run_until([&] { return client.has<core::sprite::Appearances>(); }));
    // The sprite result must survive the wait inside its task, so item 1 is still there when the
    // sheets arrive.
    EXPECT_TRUE(client.world().resource<core::sprite::Appearances>()->items.contains(1)) << "the waiting result";
}

TEST_F(Pollers, ATaskEndedWithoutAResultStopsWithTheGenericMessage) {
    struct Case {
        int cancelled;  // which of sprites, sheets, items
        const char* message;
    };
    // Sprites and sheets are taken as a pair, so losing either gives the same message. The item
    // task has a message of its own.
    for (const Case c : {Case{0, "Failed to load sprites"}, Case{1, "Failed to load sprites"},
                         Case{2, "Failed to load map"}}) {
        // The cases share one app, so the recorded failures and the loaded flags of the case
        // before are reset first.
        client.failures->clear();
        client.world().insert_resource(GameAssetsLoaded{});
        engine::TaskPool stopped(1);
        stopped.shutdown();  // anything spawned now ends cancelled
        const auto base = folder.dir.path();
        LoadTasks t;
        t.sprites = c.cancelled == 0 ? stopped.spawn([base] { return core::sprite::load_sprites_file(base); })
                                     : pool.spawn([base] { return core::sprite::load_sprites_file(base); });
        t.sheets = c.cancelled == 1 ? stopped.spawn([base] { return core::sprite::load_sheets_file(base); })
                                    : pool.spawn([base] { return core::sprite::load_sheets_file(base); });
        t.items = c.cancelled == 2 ? stopped.spawn([base] { return core::items::load_items_file(base); })
                                   : pool.spawn([] { return core::items::ItemConfigs{}; });
        // Replaces the whole set at once, so the poller never sees tasks from two cases mixed.
        client.world().insert_resource(std::move(t));
        ASSERT_TRUE(client.run_until([&] { return !client.failures->empty(); })) << c.message;
        EXPECT_THAT(*client.failures, ElementsAre(c.message));
        client.world().remove_resource<LoadTasks>();
    }
}

TEST(CatalogueLoadingDeathTest, AFailureEndsTheProgramWithItsMessage) {
    // In this style the child process runs the test binary afresh instead of going on from a fork,
    // which matters because the statement starts worker threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Clearing on_failure removes the recording handler, so the failure takes its default course
    // and ends the process. The condition in run_until never holds; if the process lived on, the
    // call would return after ten seconds and the death test would fail.
    EXPECT_DEATH(
        {
            CatalogueFolder folder;
            folder.remove("sheets.json");
            ClientLoading client(folder.dir.path());
            client.world().resource_mut<CatalogueSource>()->edit().on_failure = nullptr;
            client.run_until([] { return false; });
        },
        "Could not read sheets file");
}

}  // namespace
