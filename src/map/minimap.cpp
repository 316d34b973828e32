/*
 * Turns received tiles into minimap cells and carries the cells to and from the chunk files.
 * record_tile replaces a tile's items in the Map and passes the derived speed and colour to
 * MinimapData::record, which marks the chunk dirty. save_dirty_chunks later has the dirty chunks
 * encoded and queued, and ChunkWriter::drain writes them on a pool task; failed keys travel back
 * through take_failed into the next flush. The chunks have no lock: tasks see encoded bytes, and
 * what they share with the game sits in State under its mutex. load_chunks reads the files, then
 * lays the still queued jobs over them.
 */
#include "src/map/minimap.hpp"

#include "src/shared/agent/update_elevation.hpp"
#include "src/config/files.hpp"
#include "src/map/storage.hpp"
#include "src/network/events/events.hpp"

#include "src/logging/target.hpp"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <utility>

namespace map::minimap {

namespace {

auto logger() { return logging::target<"map::minimap">(); }

// Writes one chunk file: its folder first (so that the failure can be told
// apart), then the bytes through a temporary sibling. Whether it worked.
bool write_chunk_file(const ChunkJob& job) {
    const std::filesystem::path folder = job.path.parent_path();
    std::error_code error;
    // An existing folder is no error here, so the call can precede each write.
    std::filesystem::create_directories(folder, error);
    if (error) {
        logger()->warn("minimap: failed to create dir {}: {}", folder.string(), error.message());
        return false;
    }
    error = config::write_atomically(job.path, job.bytes);
    if (error) {
        logger()->warn("minimap: failed to write {}: {}", job.path.string(), error.message());
        return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- the writer

namespace {

// Every writer's state, for start-up loads that must see what is queued.
struct Registry {
    std::mutex mutex;
    // Weak, so that the list does not keep a destroyed writer's state alive; void, because State
    // is private to ChunkWriter. pending_under casts back.
    std::vector<std::weak_ptr<void>> states;
};
Registry& registry() {
    static Registry r;
    return r;
}
// One counter for the whole process, because pending_under compares jobs of different writers.
std::atomic<std::uint64_t> next_sequence{1};

}  // namespace

ChunkWriter::ChunkWriter() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Entries of writers that are gone are dropped here, so the list does not grow with each new
    // store.
    std::erase_if(r.states, [](const std::weak_ptr<void>& s) { return s.expired(); });
    r.states.push_back(state_);
}

ChunkWriter::~ChunkWriter() {
    // The program is ending (or the last copy of the store is gone): no task
    // may start another job; the one being written finishes, and this thread
    // writes the rest in order.
    {
        std::unique_lock lock(state_->mutex);
        // Set under the mutex that drain holds when it takes a job: a task has either published
        // its job in current, which the wait below sees, or finds claimed set and leaves the queue
        // alone.
        state_->claimed = true;
        state_->idle.wait(lock, [&] { return !state_->current; });
    }
    drain(*state_, true);
}

void ChunkWriter::submit(engine::TaskPool& pool, std::vector<ChunkJob> jobs) {
    if (jobs.empty()) return;
    {
        std::lock_guard lock(state_->mutex);
        for (ChunkJob& job : jobs) {
            // Numbered under the lock, so that within one queue the sequence rises from front to
            // back.
            job.sequence = next_sequence.fetch_add(1);
            state_->queue.push_back(std::move(job));
        }
        if (state_->draining) return;  // the running task reaches them
        state_->draining = true;
    }
    // A task that is dropped without running (the pool has shut down) leaves
    // its jobs queued for the next task or the writer's destruction.
    struct Guard {
        std::shared_ptr<State> state;
        bool ran = false;
        explicit Guard(std::shared_ptr<State> s) : state(std::move(s)) {}
        // Moving empties the source's state, so a moved-from guard abandons nothing when it is
        // destroyed.
        Guard(Guard&& other) noexcept : state(std::move(other.state)), ran(other.ran) {}
        Guard(const Guard&) = delete;
        ~Guard() {
            if (state && !ran) abandon(*state);
        }
    };
    pool.spawn([guard = Guard(state_)]() mutable {
        drain(*guard.state, false);
        // By now drain has cleared draining itself, and a new submit may already have set it again
        // for its own task. Without this mark the guard would clear that newer flag, and a further
        // submit could start a second task beside the first, breaking the write order.
        guard.ran = true;
    });
}

void ChunkWriter::drain(State& state, bool owner) {
    for (;;) {
        std::shared_ptr<const ChunkJob> job;
        {
            std::lock_guard lock(state.mutex);
            if (state.queue.empty() || (state.claimed && !owner)) {
                // Cleared in the same locked step that found nothing to take, so a concurrent
                // submit either queues its jobs before this check, or sees the flag down and
                // spawns a new task. The owner leaves the flag alone, since it speaks for pool
                // tasks.
                if (!owner) state.draining = false;
                state.idle.notify_all();
                return;
            }
            // Shared and const, so that the job can be written without the lock while
            // pending_under copies it through current.
            job = std::make_shared<const ChunkJob>(std::move(state.queue.front()));
            state.queue.pop_front();
            state.current = job;
        }
        // The disk work happens outside the lock; otherwise submit, and with it the frame, would
        // wait for the file.
        const bool written = write_chunk_file(*job);
        std::lock_guard lock(state.mutex);
        // Reset after the write has ended, so a job is visible in the queue, in current or on disk
        // at each moment, with no gap for a start-up load.
        state.current.reset();
        if (!written) state.failed.push_back(job->key);
        state.idle.notify_all();
    }
}

void ChunkWriter::abandon(State& state) {
    std::lock_guard lock(state.mutex);
    // The queue stays as it is; the next non-empty submit spawns a task that starts with the
    // oldest job.
    state.draining = false;
    state.idle.notify_all();
}

std::vector<ChunkKey> ChunkWriter::take_failed() {
    std::lock_guard lock(state_->mutex);
    return std::exchange(state_->failed, {});
}

bool ChunkWriter::wait_idle(std::chrono::milliseconds limit) {
    std::unique_lock lock(state_->mutex);
    // The queue itself is not looked at, so jobs left behind by a dropped task do not hold up the
    // wait.
    return state_->idle.wait_for(lock, limit, [&] { return !state_->draining && !state_->current; });
}

std::vector<ChunkJob> ChunkWriter::pending_under(const std::filesystem::path& minimap_dir) {
    const std::filesystem::path folder = minimap_dir.lexically_normal();
    const auto below = [&](const ChunkJob& job) {
        // Two levels up from the file: for minimap/7/3_4.bin the first parent is minimap/7 and the
        // second minimap. The comparison is on the path text and does not touch the disk.
        return job.path.parent_path().parent_path().lexically_normal() == folder;
    };
    std::unordered_map<ChunkKey, ChunkJob, ChunkKeyHash> newest;
    const auto take = [&](const ChunkJob& job) {
        if (!below(job)) return;
        auto [it, added] = newest.try_emplace(job.key, job);
        // A chunk can be queued several times, also by different writers; with sequences 5 and 9
        // the job numbered 9 stays.
        if (!added && it->second.sequence < job.sequence) it->second = job;
    };
    Registry& r = registry();
    // Lock order is registry first, then one state at a time. Code that holds a state's mutex must
    // not ask for the registry, or the two could deadlock.
    std::lock_guard registry_lock(r.mutex);
    for (const std::weak_ptr<void>& weak : r.states) {
        const auto state = std::static_pointer_cast<State>(weak.lock());
        if (!state) continue;
        std::lock_guard lock(state->mutex);
        if (state->current) take(*state->current);
        for (const ChunkJob& job : state->queue) take(job);
    }
    std::vector<ChunkJob> jobs;
    jobs.reserve(newest.size());
    for (auto& [key, job] : newest) jobs.push_back(std::move(job));
    return jobs;
}

// ---------------------------------------------------------------- the store

std::optional<MinimapCell> MinimapData::tile_at(Position p) const {
    auto it = chunks.find(chunk_of(p));
    if (it == chunks.end()) return std::nullopt;
    return it->second.cells[cell_index(p)];
}

bool MinimapData::record(Position p, std::uint8_t speed, std::uint8_t colour) {
    MinimapChunk& chunk = chunks[chunk_of(p)];
    MinimapCell& cell = chunk.cells[cell_index(p)];
    const MinimapCell want{1, speed, colour};
    // A tile sent again unchanged stops here and causes neither a write nor a repaint.
    if (cell == want) return false;
    cell = want;
    chunk.save_dirty = true;
    chunk.ui_dirty = true;
    return true;
}

void MinimapData::save_dirty(engine::TaskPool& pool, const std::filesystem::path& data_dir) {
    // Failures are collected before the loop so that they join this batch. What gets written is
    // the chunk's present content, not the bytes that failed.
    for (const ChunkKey& key : writer->take_failed()) {
        auto it = chunks.find(key);
        if (it != chunks.end()) it->second.save_dirty = true;
    }
    std::vector<ChunkJob> jobs;
    for (auto& [key, chunk] : chunks) {
        if (!chunk.save_dirty) continue;
        // Cleared at hand-over, not after the write: encode_chunk takes a snapshot, and a later
        // change sets the flag again and queues a newer job behind this one.
        chunk.save_dirty = false;
        jobs.push_back({key, chunk_file_path(data_dir, key), encode_chunk(chunk.cells)});
    }
    writer->submit(pool, std::move(jobs));
}

void MinimapData::save_dirty(engine::TaskPool& pool) { save_dirty(pool, config::data_dir()); }

// ---------------------------------------------------------------- recording

CellValues cell_values(const map::storage::TileFacts& facts) {
    const std::uint16_t speed = facts.avoid ? 0 : facts.ground_speed.value_or(0);
    // The cap comes before the cast; a speed of 300 cast directly to eight bits would wrap to 44.
    return {static_cast<std::uint8_t>(std::min<std::uint16_t>(speed, kMaxSpeed)), facts.colour.value_or(0)};
}

bool record_tile(const network::messages::TileItems& wire, Position position, map::storage::Map& map,
                 const core::items::ItemConfigs& configs, MinimapData& minimap, engine::Commands& commands) {
    if (position.z > kMaxFloor) {
        logger()->warn("tile {} lies on no floor the client keeps; dropped", map::position::tile_form(position));
        return false;
    }
    // The new list is built aside, so that an unknown item leaves the tile
    // as it was; its buffer is kept from tile to tile.
    thread_local std::vector<core::items::SharedTileItem> items;
    items.clear();
    for (const auto& entry : wire.items) {
        if (!entry) break;
        auto record = map.item_record(configs, entry->id.value, entry->subtype);
        if (!record) {
            // The buffer outlives the call, so it is emptied to let go of the item records
            // gathered so far.
            items.clear();
            commands.trigger(network::events::ClientOutdated{});
            return false;
        }
        items.push_back(std::move(record));
    }
    map::storage::Tile& tile = map.tiles.try_emplace(position).first->second;
    // Must be read before the swap, while the tile still holds its old items.
    const std::uint8_t before = map::storage::elevation_of(tile.items);
    // The swap hands the tile's old list to the buffer; clearing it then releases the old records
    // but keeps the capacity for the next tile.
    tile.items.swap(items);
    items.clear();
    const map::storage::TileFacts facts = map::storage::tile_facts(tile.items);
    if (facts.elevation != before) commands.trigger(agent::movement::UpdateElevation{position});
    const CellValues v = cell_values(facts);
    minimap.record(position, v.speed, v.colour);
    return true;
}

// ---------------------------------------------------------------- loading

namespace {

// At most one chunk file's worth of bytes; nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> read_head(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes(kChunkFileSize);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer sets eofbit and failbit but not badbit, so it is accepted and
    // cut to the bytes read: 100 bytes on disk give a vector of 100.
    if (in.bad()) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// A loaded chunk replaces the one in memory; it is on disk (or on its way
// there) and still to be painted.
void put_loaded(MinimapData& minimap, ChunkKey key, const ChunkCells& cells) {
    MinimapChunk& slot = minimap.chunks[key];
    slot.cells = cells;
    slot.save_dirty = false;
    slot.ui_dirty = true;
}

void read_chunk_files(const std::filesystem::path& minimap_dir, MinimapData& minimap) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator floors(minimap_dir, error);
    if (error) return;  // no minimap yet
    for (const fs::directory_entry& floor : floors) {
        const std::string floor_name = floor.path().filename().string();
        if (!parse_floor_name(floor_name)) {
            logger()->warn("minimap: skipping {}: not a floor folder", floor.path().string());
            continue;
        }
        fs::directory_iterator files(floor.path(), error);
        if (error) {
            logger()->warn("minimap: skipping {}: {}", floor.path().string(), error.message());
            continue;
        }
        for (const fs::directory_entry& file : files) {
            const std::string file_name = file.path().filename().string();
            // A foreign name is rejected before the file type is asked for; a folder that carries
            // a valid chunk name is skipped as well.
            if (!parse_chunk_file_name(file_name) || !file.is_regular_file(error)) {
                logger()->warn("minimap: skipping {}: not a chunk file", file.path().string());
                continue;
            }
            const auto bytes = read_head(file.path());
            if (!bytes) {
                logger()->warn("minimap: skipping {}: cannot be read", file.path().string());
                continue;
            }
            const auto chunk = read_chunk_file(floor_name, file_name, *bytes);
            put_loaded(minimap, chunk->key, chunk->cells);
        }
    }
}

}  // namespace

void load_chunks(const std::filesystem::path& minimap_dir, MinimapData& minimap) {
    // Taken before the files are read: a job that finishes in between is
    // then on disk and also here, with the same content.
    const std::vector<ChunkJob> queued = ChunkWriter::pending_under(minimap_dir);
    read_chunk_files(minimap_dir, minimap);
    // Laid over the files last, so the queued content wins. There is one job per chunk, so their
    // order does not matter.
    for (const ChunkJob& job : queued)
        put_loaded(minimap, job.key,
                   decode_chunk({reinterpret_cast<const std::uint8_t*>(job.bytes.data()), job.bytes.size()}));
}

void load_from_disk(engine::ResMut<MinimapData> minimap) {
    load_chunks(config::data_dir() / "minimap", minimap.edit());
}

void save_dirty_chunks(engine::ResMut<MinimapData> minimap, engine::ResMut<SaveTimer> timer,
                       engine::Res<engine::Time> time, engine::Res<network::IoTaskPool> pool) {
    engine::Timer& t = timer.edit().timer;
    t.tick(time->delta);
    // However often a chunk changed during the period, it goes out as one job.
    if (t.just_finished()) minimap.edit().save_dirty(*pool->pool);
}

}  // namespace map::minimap
