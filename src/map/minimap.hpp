#pragma once
// The explored minimap: one small cell per tile the client was ever told
// about (known, walk cost, colour), grouped in chunks of 64 by 64 tiles per
// floor, kept for the whole run and on disk in the data folder (one file per
// chunk, see chunk_file.hpp), shared by every character of the installation.
//
// Cells are written by record_tile whenever a tile is stored in the Map;
// path search reads single cells with tile_at; the minimap window paints the
// chunks whose ui_dirty is set. Changed chunks are written every 5 seconds of
// game time, at the end of a session and when the client is closed in game.
//
// Writing: all chunk files go through one writer on the I/O pool, one batch
// after another, so a file's newest content always lands last; each file is
// replaced atomically (config::write_atomically), so a crash leaves the old
// or the new chunk, never a torn one. A chunk whose write failed is marked
// save-dirty again at the next flush and so written again. The frame never
// waits for the disk, not even at the end of a session: only the program's
// exit (the writer's destruction) waits for what is still queued, and a
// start-up load takes the queued content of a chunk over its older file.
#include "src/shared/core/item_config.hpp"
#include "src/map/chunk_file.hpp"
#include "src/map/position.hpp"
#include "src/map/storage.hpp"
#include "src/network/io_pool.hpp"
#include "src/network/messages/value_types.hpp"

#include "engine/ecs/ecs.hpp"
#include "engine/time/time.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace map::minimap {

using map::position::Position;

struct MinimapChunk {
    ChunkCells cells{};
    // Changes not yet handed to the writer.
    bool save_dirty = false;
    // Changes not yet painted into the minimap window's image.
    bool ui_dirty = false;
};

// One chunk file to write.
struct ChunkJob {
    ChunkKey key;
    std::filesystem::path path;
    std::string bytes;
    // Order of hand-over among every writer of the process.
    std::uint64_t sequence = 0;
};

// Writes batches of chunk files on a task pool, strictly in the order they
// were handed over: one task of the writer at a time drains the queue front
// to back. Shared by the copies of MinimapData that hold it.
//
// Nothing handed over is lost: jobs whose task the pool drops (it has shut
// down) stay queued for the next task, and the writer's destruction, at the
// program's exit, waits for the job being written and writes what is left
// on its own thread. That is the only wait for the disk outside tests.
class ChunkWriter {
public:
    ChunkWriter();
    ~ChunkWriter();
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

    // Queues the jobs behind everything queued before and makes sure a task
    // drains them. Never waits.
    void submit(engine::TaskPool& pool, std::vector<ChunkJob> jobs);
    // The chunks whose write failed since the last call.
    std::vector<ChunkKey> take_failed();
    // For tests: blocks until no task of the writer runs, at most `limit`;
    // whether it got there.
    bool wait_idle(std::chrono::milliseconds limit = std::chrono::seconds(10));

    // The newest content of each chunk file below `minimap_dir` that some
    // writer of the process has been handed and not yet written.
    static std::vector<ChunkJob> pending_under(const std::filesystem::path& minimap_dir);

private:
    struct State {
        std::mutex mutex;
        std::condition_variable idle;
        std::deque<ChunkJob> queue;
        // The job a drain is writing now.
        std::shared_ptr<const ChunkJob> current;
        // A task to drain the queue is queued or running.
        bool draining = false;
        // The writer's destruction drains the queue itself from now on.
        bool claimed = false;
        std::vector<ChunkKey> failed;
    };
    static void drain(State& state, bool owner);
    static void abandon(State& state);

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

struct MinimapData {
    std::unordered_map<ChunkKey, MinimapChunk, ChunkKeyHash> chunks;
    std::shared_ptr<ChunkWriter> writer = std::make_shared<ChunkWriter>();

    // The cell of a tile (known or not), or nothing when its chunk does not
    // exist.
    std::optional<MinimapCell> tile_at(Position p) const;

    // Makes the tile's cell known with these values, creating its chunk when
    // missing; marks the chunk save- and ui-dirty only when the cell changed.
    // Whether it changed.
    bool record(Position p, std::uint8_t speed, std::uint8_t colour);

    // Hands every save-dirty chunk (and every chunk whose last write failed)
    // to the writer as one batch under `data_dir`, clearing the flags.
    // Nothing is started when no chunk is dirty.
    void save_dirty(engine::TaskPool& pool, const std::filesystem::path& data_dir);
    // The same under the data folder, looked up anew.
    void save_dirty(engine::TaskPool& pool);
};

// Walk cost and colour of a tile's minimap cell: speed 0 when an item is to
// be avoided, else the ground speed of a walkable tile (0 without), capped
// at 254; colour from the top-most item that has one, else 0.
struct CellValues {
    std::uint8_t speed = 0;
    std::uint8_t colour = 0;
    friend bool operator==(const CellValues&, const CellValues&) = default;
};
CellValues cell_values(const map::storage::TileFacts& facts);

// Stores one received tile: resolves its items in the catalogue (up to the
// first empty entry), replaces the tile's item list in the Map (creating the
// tile, keeping its creatures), triggers UpdateElevation when the tile's
// elevation changed, and writes its minimap cell. An item id the catalogue
// lacks triggers ClientOutdated and changes nothing: false. A position on a
// floor above 15 is not stored (a warning) and also answers false.
bool record_tile(const network::messages::TileItems& wire, Position position, map::storage::Map& map,
                 const core::items::ItemConfigs& configs, MinimapData& minimap, engine::Commands& commands);

// Every chunk file below `minimap_dir` ("{z}/{cx}_{cy}.bin"), read into
// `minimap` (replacing chunks already there) with ui_dirty set and
// save_dirty clear. Names the client does not write, and files it cannot
// read, are skipped with a warning; at most 8192 bytes of a file are read.
// A chunk still queued for writing there is taken as queued, not as the
// older file on disk (a client that ended a session or closed a moment ago
// may not have written it yet).
void load_chunks(const std::filesystem::path& minimap_dir, MinimapData& minimap);

// The save period, on the fixed-rate clock while in game.
struct SaveTimer {
    engine::Timer timer{std::chrono::seconds(5), engine::TimerMode::Repeating};
};

// Start-up: loads the minimap folder of the data folder, synchronously.
void load_from_disk(engine::ResMut<MinimapData> minimap);
// Fixed-rate update, in game: advances SaveTimer by the step and flushes each
// time it completes.
void save_dirty_chunks(engine::ResMut<MinimapData> minimap, engine::ResMut<SaveTimer> timer,
                       engine::Res<engine::Time> time, engine::Res<network::IoTaskPool> pool);

}  // namespace map::minimap
