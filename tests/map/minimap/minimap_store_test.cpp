// The explored minimap in memory and on disk: recording cells, writing the
// changed chunks through the ordered writer (and again after a failure),
// loading the chunk files at start, the periodic save and the end of a
// session.
#include "src/map/minimap.hpp"
#include "src/network/events/events.hpp"
#include "src/map/storage.hpp"
#include "src/map/viewport.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/map_world.hpp"

#include "engine/state/state.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using map::minimap::ChunkKey;
using map::minimap::MinimapCell;
using map::minimap::MinimapData;
using map::position::Position;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// The span points into the string, which has to stay alive while it is used.
std::span<const std::uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Each test gets an empty data folder, a pool and an empty minimap, and works on the store
// directly, without the game around it.
class MinimapStore : public testing::Test {
protected:
    // Hands the changed chunks to the writer and waits until they are done, so files can be
    // checked right after. A failed wait is reported, but it only leaves this function, not the
    // test.
    void save() {
        minimap.save_dirty(pool, data.path());
        ASSERT_TRUE(minimap.writer->wait_idle());
    }
    fs::path file(ChunkKey key) const { return map::minimap::chunk_file_path(data.path(), key); }
    // The cell of `p` as the chunk file on disk holds it.
    std::optional<MinimapCell> on_disk(Position p) const {
        const std::string bytes = read_file(file(map::minimap::chunk_of(p)));
        // Also covers a missing file and one cut short: neither has the full size, so the caller
        // sees no cell.
        if (bytes.size() != map::minimap::kChunkFileSize) return std::nullopt;
        return map::minimap::decode_chunk(bytes_of(bytes))[map::minimap::cell_index(p)];
    }

    // The order matters at the end of a test: members go in reverse, so the minimap with its
    // writer goes first, then the pool, and the folder they write to last.
    TempDir data;
    // Two workers, so that writes could overtake each other if the writer did not keep them in
    // order.
    engine::TaskPool pool{2};
    MinimapData minimap;
};

// tile_at tells two kinds of unknown apart: no value when the chunk does not exist, a default cell
// when it does but the tile was never recorded.
TEST_F(MinimapStore, RecordingMarksAChunkOnlyWhenACellChanges) {
    const Position p{130, 70, 7};
    EXPECT_EQ(minimap.tile_at(p), std::nullopt);
    EXPECT_TRUE(minimap.record(p, 150, 12));
    // Tile (130, 70) divided by 64 gives chunk (2, 1). The records below go to this same chunk, so
    // the reference stays good.
    auto& chunk = minimap.chunks.at({2, 1, 7});
    EXPECT_TRUE(chunk.save_dirty && chunk.ui_dirty);
    EXPECT_EQ(minimap.tile_at(p), (MinimapCell{1, 150, 12}));
    EXPECT_EQ(minimap.tile_at({131, 70, 7}), MinimapCell{}) << "an unrecorded cell of an existing chunk";
    EXPECT_EQ(minimap.tile_at({130, 70, 6}), std::nullopt);

    // Cleared by hand, in place of a save and a redraw, so that the next record shows whether it
    // sets them again.
    chunk.save_dirty = chunk.ui_dirty = false;
    EXPECT_FALSE(minimap.record(p, 150, 12));
    EXPECT_FALSE(chunk.save_dirty || chunk.ui_dirty);
    // A change of the speed alone is enough to mark the chunk.
    EXPECT_TRUE(minimap.record(p, 0, 12));
    EXPECT_TRUE(chunk.save_dirty && chunk.ui_dirty);
}

TEST_F(MinimapStore, OnlyChangedChunksAreWrittenAndEachOnce) {
    minimap.record({1, 1, 7}, 150, 12);
    minimap.record({100, 1, 7}, 0, 129);
    // operator[] creates the chunk with its default flags, which do not ask for a save.
    minimap.chunks[{5, 5, 7}];  // exists, never changed
    save();
    EXPECT_EQ(on_disk({1, 1, 7}), (MinimapCell{1, 150, 12}));
    EXPECT_EQ(on_disk({100, 1, 7}), (MinimapCell{1, 0, 129})) << "a blocked tile reads back known";
    EXPECT_EQ(on_disk({2, 1, 7}), (MinimapCell{0, 255, 0}));
    EXPECT_FALSE(fs::exists(file({5, 5, 7})));
    for (const auto& [key, chunk] : minimap.chunks) EXPECT_FALSE(chunk.save_dirty);

    // Removed behind the store's back: a second write would bring the file back.
    fs::remove(file({0, 0, 7}));
    save();
    EXPECT_FALSE(fs::exists(file({0, 0, 7}))) << "nothing changed, nothing written";
}

// Sixty versions of one chunk are handed over without waiting in between, while two workers run.
// The last one, with speed 60, has to be what stays on disk.
TEST_F(MinimapStore, TheNewestContentOfAChunkLandsLast) {
    const Position p{10, 10, 7};
    for (std::uint8_t speed = 1; speed <= 60; ++speed) {
        minimap.record(p, speed, 3);
        minimap.save_dirty(pool, data.path());
    }
    ASSERT_TRUE(minimap.writer->wait_idle());
    EXPECT_EQ(on_disk(p), (MinimapCell{1, 60, 3}));
}

// Walks through two ways a write can fail, first no folder, then a file that can't be replaced.
// After each, a later save must bring the content to disk without a new record.
TEST_F(MinimapStore, AFailedWriteIsLoggedAndTheChunkWrittenAgainLater) {
    test_support::LogCapture log;
    // The two tiles are on different floors, so they are two chunks and give two messages.
    minimap.record({1, 1, 7}, 150, 12);
    minimap.record({1, 1, 8}, 150, 12);
    write_file(data / "minimap", "a file where the folder should be");
    save();
    auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.starts_with("warning velmoran_client::map::minimap: minimap: failed to create dir");
                            }),
              2);

    fs::remove(data / "minimap");
    save();  // the failed chunks are dirty again and go with this flush
    EXPECT_EQ(on_disk({1, 1, 7}), (MinimapCell{1, 150, 12}));
    EXPECT_EQ(on_disk({1, 1, 8}), (MinimapCell{1, 150, 12}));

    // A file that cannot be replaced (a folder stands at its path).
    minimap.record({2, 1, 7}, 90, 1);
    // The file goes first to make room for a folder of the same name; with an entry inside, that
    // folder can't be replaced by a file.
    fs::remove(file({0, 0, 7}));
    fs::create_directories(file({0, 0, 7}) / "x");
    save();
    lines = log.lines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.find("minimap: failed to write") != std::string::npos; }),
              lines.end());
    fs::remove_all(file({0, 0, 7}));
    // Nothing was recorded since the failure, so only the failed write can have marked the chunk
    // again.
    save();
    EXPECT_EQ(on_disk({2, 1, 7}), (MinimapCell{1, 90, 1}));
}

// A writer's pool busy with a slow write until the test lets it go (also
// when the test fails early: the pool could not be joined otherwise).
struct SlowDisk {
    SlowDisk() {
        // The pool has one worker, so everything spawned after this task waits until let_go().
        pool->spawn([held = back.get_future().share()] { held.wait(); });
    }
    ~SlowDisk() { let_go(); }
    // May be called more than once, as the destructor calls it again. Setting a promise twice
    // throws, hence the flag.
    void let_go() {
        if (!gone) back.set_value();
        gone = true;
    }
    std::promise<void> back;
    bool gone = false;
    // Ready before the constructor's body spawns on it. let_go() in the destructor's body runs
    // before the members go, so the worker is free when the pool is joined.
    std::shared_ptr<engine::TaskPool> pool = std::make_shared<engine::TaskPool>(1);
};

// Whatever the pool has not written must be written when the store is destroyed, both when the
// pool dropped the tasks and when it never got to them.
TEST_F(MinimapStore, NothingHandedOverIsLostWhenThePoolStopsOrIsBusyAtTheEnd) {
    for (const bool stopped : {true, false}) {
        SCOPED_TRACE(stopped ? "the pool has shut down" : "the pool is busy");
        // Clears the files of the first round, which would otherwise satisfy the checks of the
        // second.
        fs::remove_all(data / "minimap");
        SlowDisk disk;
        if (stopped) {
            disk.let_go();
            // The worker is released first so that shutting down can finish. Tasks handed over
            // afterwards are never run.
            disk.pool->shutdown();
        }
        {
            // The inner scope ends the store's life before the files are checked; its destruction
            // is what is being tested.
            MinimapData store;
            for (std::uint8_t speed = 1; speed <= 5; ++speed) {
                store.record({10, 10, 7}, speed, 3);
                store.record({100, 10, 7}, speed, 4);
                store.save_dirty(*disk.pool, data.path());
            }
            // Limited to half a second, and only for the stopped pool: a busy one stays busy here,
            // so waiting for it would only run out of time.
            if (stopped) EXPECT_TRUE(store.writer->wait_idle(std::chrono::milliseconds(500))) << "nobody hangs";
            // No file before the store goes, so the ones found afterwards come from its
            // destruction.
            EXPECT_FALSE(fs::exists(file({0, 0, 7})));
            EXPECT_TRUE(store.writer->take_failed().empty()) << "dropped tasks fail no chunk";
        }  // the program's exit: the store and its writer go
        // In the busy round the worker is still held at this point, so the files can't be the
        // pool's work.
        EXPECT_EQ(on_disk({10, 10, 7}), (MinimapCell{1, 5, 3})) << "the newest content, written last";
        EXPECT_EQ(on_disk({100, 10, 7}), (MinimapCell{1, 5, 4}));
    }
}

// Loading has to see chunks that another store has handed over but not yet written, and must pick
// them by data folder.
TEST_F(MinimapStore, LoadingTakesAChunkStillQueuedOverItsOlderFile) {
    const Position seen_before{10, 10, 7}, seen_now{200, 10, 7};
    // Puts the older version of chunk (0, 0, 7) on disk: speed 100, colour 5.
    MinimapData earlier;
    earlier.record(seen_before, 100, 5);
    earlier.save_dirty(pool, data.path());
    ASSERT_TRUE(earlier.writer->wait_idle());
    ASSERT_EQ(on_disk(seen_before), (MinimapCell{1, 100, 5}));

    // The session ends while the disk is slow: both chunks are still queued
    // when the client starts again on the same data folder.
    SlowDisk disk;
    earlier.record(seen_before, 120, 6);
    // Tile 200 is in chunk 3, which has no file yet, so it can only be found in the queue.
    earlier.record(seen_now, 90, 1);
    earlier.save_dirty(*disk.pool, data.path());
    // Declared before the store that writes to it, so the folder is still there when that store is
    // destroyed.
    TempDir elsewhere;
    MinimapData other_user;
    other_user.record({10, 10, 8}, 1, 1);
    other_user.save_dirty(*disk.pool, elsewhere.path());

    MinimapData next;
    map::minimap::load_chunks(data / "minimap", next);
    EXPECT_EQ(next.tile_at(seen_before), (MinimapCell{1, 120, 6})) << "not the older file";
    EXPECT_EQ(next.tile_at(seen_now), (MinimapCell{1, 90, 1})) << "not on disk yet";
    EXPECT_EQ(next.tile_at({10, 10, 8}), std::nullopt) << "another data folder's chunk";
    for (const ChunkKey key : {ChunkKey{0, 0, 7}, ChunkKey{3, 0, 7}}) {
        // Loaded chunks have to be drawn, so the UI flag is set although nothing needs saving.
        EXPECT_TRUE(next.chunks.at(key).ui_dirty);
        EXPECT_FALSE(next.chunks.at(key).save_dirty) << "on its way to disk already";
    }

    // Has to come before the wait, which could not succeed while the worker is held.
    disk.let_go();
    ASSERT_TRUE(earlier.writer->wait_idle());
    EXPECT_EQ(on_disk(seen_before), (MinimapCell{1, 120, 6}));
    EXPECT_EQ(on_disk(seen_now), (MinimapCell{1, 90, 1}));
}

// Mixes good files with a short one, a long one, wrong names and a folder. The good ones must load
// and each of the others must be skipped with a message.
TEST_F(MinimapStore, LoadingReadsTheClientsChunkFilesAndSkipsEverythingElse) {
    test_support::LogCapture log;
    MinimapData written;
    written.record({12 * 64 + 5, 13 * 64 + 6, 7}, 150, 12);
    written.record({64 + 1, 64, 15}, 0, 9);
    written.save_dirty(pool, data.path());
    ASSERT_TRUE(written.writer->wait_idle());
    const fs::path dir = data / "minimap";
    std::string full(8192, '\0');
    full[1] = static_cast<char>(255);  // cell 0 unknown, every other cell known with speed 0
    // Too short for a chunk but still used: its 100 bytes fill the first 50 cells.
    write_file(dir / "7" / "40_40.bin", std::string(100, '\x05'));  // 50 cells of (5, 5)
    write_file(dir / "7" / "41_41.bin", full + "extra bytes past the chunk");
    for (const char* name : {"300/1_1.bin", "07/1_1.bin", "7/12_x.bin", "7/12_13.dat", "7/12_13.tmp", "7/012_13.bin"})
        write_file(dir / name, full);
    fs::create_directories(dir / "7" / "3_3.bin");  // a folder, not a file

    // The chunk in memory is replaced as a whole and not merged, so this cell is unknown again
    // after loading.
    minimap.record({12 * 64, 13 * 64, 7}, 1, 1);  // replaced by the file's chunk
    map::minimap::load_chunks(dir, minimap);

    std::vector<ChunkKey> keys;
    for (const auto& [key, chunk] : minimap.chunks) {
        keys.push_back(key);
        EXPECT_TRUE(chunk.ui_dirty);
        EXPECT_FALSE(chunk.save_dirty);
    }
    // Makes the comparison independent of the order in which the store holds its chunks. The four
    // expected cx differ, so cx alone is enough to sort by.
    std::sort(keys.begin(), keys.end(), [](ChunkKey a, ChunkKey b) { return a.cx < b.cx; });
    EXPECT_EQ(keys, (std::vector<ChunkKey>{{1, 1, 15}, {12, 13, 7}, {40, 40, 7}, {41, 41, 7}}));
    EXPECT_EQ(minimap.tile_at({12 * 64 + 5, 13 * 64 + 6, 7}), (MinimapCell{1, 150, 12}));
    EXPECT_EQ(minimap.tile_at({12 * 64, 13 * 64, 7}), (MinimapCell{0, 255, 0}));
    EXPECT_EQ(minimap.tile_at({64 + 1, 64, 15}), (MinimapCell{1, 0, 9}));
    // Column 49 of row 0 is the last cell the short file holds; column 50 is the first it does
    // not.
    EXPECT_EQ(minimap.tile_at({40 * 64 + 49, 40 * 64, 7}), (MinimapCell{1, 5, 5}));
    EXPECT_EQ(minimap.tile_at({40 * 64 + 50, 40 * 64, 7}), MinimapCell{});
    EXPECT_EQ(minimap.tile_at({41 * 64, 41 * 64, 7}), (MinimapCell{0, 255, 0}));
    EXPECT_EQ(minimap.tile_at({41 * 64 + 1, 41 * 64, 7}), (MinimapCell{1, 0, 0}));
    const auto lines = log.lines();
    const auto skipped = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("minimap: skipping") != std::string::npos;
    });
    // The six files with refused names and the folder 3_3.bin.
    EXPECT_EQ(skipped, 7);

    map::minimap::load_chunks(data / "nothing here", minimap);  // no minimap folder yet: nothing happens
}

// The map module in game: the save every 5 seconds of game time, and the end
// of a session.
class MinimapInGame : public testing::Test {
protected:
    // The catalogue has one item, a ground tile with speed 150 and colour 24, which are the values
    // the minimap is expected to record.
    MinimapInGame() : map_app(test_support::item_catalogue({{1, {test_support::ItemFlag::IsGround}, {}, 150, 24}})) {
        // Each update moves game time on by a quarter of a second, whatever the real clock does,
        // so five seconds pass in a few updates.
        map_app.app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{0.25}});
        map_app.app.update();
    }
    // Takes the path of a server message: the event carries item 1, and the map module turns it
    // into a recorded cell.
    void see_tile(Position p) {
        network::events::TileChanged t;
        t.position = p;
        t.items = test_support::wire_tile({{1, 0}});
        map_app.world().trigger(t);
    }
    fs::path file(ChunkKey key) { return map::minimap::chunk_file_path(map_app.data_dir(), key); }
    MinimapData& minimap() { return map_app.res<MinimapData>(); }
    double now() { return map_app.world().resource<engine::Time>()->elapsed_secs(); }

    test_support::MapApp map_app;
};

TEST_F(MinimapInGame, ChangedChunksAreSavedEveryFiveSecondsOfGameTime) {
    see_tile({1, 1, 7});
    while (now() < 4.7) map_app.app.update();
    // In steps of 0.25 the loop above stops at 4.75. The wait makes sure that a missing file means
    // no save was started, not that one is still running.
    ASSERT_TRUE(minimap().writer->wait_idle());
    EXPECT_FALSE(fs::exists(file({0, 0, 7})));
    while (now() < 5.3) map_app.app.update();
    // The loop has gone on to 5.5, so the save due at five seconds is behind it.
    ASSERT_TRUE(minimap().writer->wait_idle());
    EXPECT_TRUE(fs::exists(file({0, 0, 7})));
}

// Leaving the game must hand the changed chunks to the writer and return at once, clear the map
// and the view, and keep the explored minimap.
TEST_F(MinimapInGame, TheEndOfASessionHandsTheChunksOverWithoutWaitingAndKeepsTheMinimap) {
    // The I/O pool is busy with a slow write for as long as the test likes.
    SlowDisk disk;
    // Replaces the app's I/O pool before a save has been started, so the chunk goes to the held
    // worker.
    map_app.world().insert_resource(network::IoTaskPool{disk.pool});
    see_tile({1, 1, 7});
    map_app.world().insert_resource(map::viewport::ViewportCenter{Position{1, 1, 7}});
    map_app.app.update();
    // Only asks for the change of state; the update that follows carries it out.
    map_app.world().resource_mut<engine::PendingState<core::GameState>>()->edit().value = core::GameState::LoginScreen;
    map_app.app.update();  // returns while the disk is still busy

    EXPECT_FALSE(fs::exists(file({0, 0, 7}))) << "the session's end did not wait for the disk";
    EXPECT_TRUE(map_app.res<map::storage::Map>().tiles.empty());
    EXPECT_EQ(map_app.res<map::viewport::ViewportCenter>().center, std::nullopt);
    EXPECT_EQ(minimap().tile_at({1, 1, 7}), (MinimapCell{1, 150, 24})) << "the next session sees it";
    EXPECT_FALSE(minimap().chunks.at({0, 0, 7}).save_dirty) << "handed to the writer";

    // A client started again on the same data folder meanwhile sees it too.
    test_support::MapApp next_run(core::items::ItemConfigs{});
    // Set after the second app is built and before its first update, because that update loads the
    // minimap from the folder named here.
    test_support::ScopedEnv same_folder("APPDATA", map_app.data.path().string());
    next_run.app.update();
    // The disk is still held, so this cell comes from the writer's queue and not from a file.
    EXPECT_EQ(next_run.res<MinimapData>().tile_at({1, 1, 7}), (MinimapCell{1, 150, 24}));

    disk.let_go();
    ASSERT_TRUE(minimap().writer->wait_idle());
    EXPECT_TRUE(fs::exists(file({0, 0, 7})));
}

TEST_F(MinimapInGame, StartUpLoadsTheDataFoldersMinimap) {
    MinimapData earlier;
    earlier.record({70, 70, 8}, 100, 50);
    earlier.save_dirty(*map_app.res<network::IoTaskPool>().pool, map_app.data_dir());
    // Waits until the file is complete, so that this time the start-up load reads it from disk.
    ASSERT_TRUE(earlier.writer->wait_idle());

    test_support::MapApp next_run(core::items::ItemConfigs{});
    test_support::ScopedEnv same_folder("APPDATA", map_app.data.path().string());
    next_run.app.update();
    EXPECT_EQ(next_run.res<MinimapData>().tile_at({70, 70, 8}), (MinimapCell{1, 100, 50}));
    // Tile (70, 70) lies in chunk (1, 1), which has to be marked for drawing after the load.
    EXPECT_TRUE(next_run.res<MinimapData>().chunks.at({1, 1, 8}).ui_dirty);
}

}  // namespace
