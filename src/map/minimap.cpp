#include "src/map/minimap.hpp"

#include "src/shared/agent/update_elevation.hpp"
#include "src/config/files.hpp"
#include "src/map/storage.hpp"
#include "src/network/events/events.hpp"

#include "engine/log/log.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <utility>

namespace map::minimap {

namespace {

auto logger() { return engine::log::target("velmoran_client::map::minimap"); }

// Writes one chunk file: its folder first (so that the failure can be told
// apart), then the bytes through a temporary sibling. Whether it worked.
bool write_chunk_file(const ChunkJob& job) {
    const std::filesystem::path folder = job.path.parent_path();
    std::error_code error;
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

void ChunkWriter::submit(engine::TaskPool& pool, std::vector<ChunkJob> jobs) {
    if (jobs.empty()) return;
    {
        std::lock_guard lock(state_->mutex);
        std::move(jobs.begin(), jobs.end(), std::back_inserter(state_->queue));
        if (state_->draining) return;  // the running task reaches them
        state_->draining = true;
    }
    // A task that is dropped without running (the pool has shut down) gives
    // its jobs up as failed, so that nobody waits for it.
    struct Guard {
        std::shared_ptr<State> state;
        bool ran = false;
        explicit Guard(std::shared_ptr<State> s) : state(std::move(s)) {}
        Guard(Guard&& other) noexcept : state(std::move(other.state)), ran(other.ran) {}
        Guard(const Guard&) = delete;
        ~Guard() {
            if (state && !ran) abandon(*state);
        }
    };
    pool.spawn([guard = Guard(state_)]() mutable {
        drain(*guard.state);
        guard.ran = true;
    });
}

void ChunkWriter::drain(State& state) {
    for (;;) {
        ChunkJob job;
        {
            std::lock_guard lock(state.mutex);
            if (state.queue.empty()) {
                state.draining = false;
                state.idle.notify_all();
                return;
            }
            job = std::move(state.queue.front());
            state.queue.pop_front();
        }
        if (!write_chunk_file(job)) {
            std::lock_guard lock(state.mutex);
            state.failed.push_back(job.key);
        }
    }
}

void ChunkWriter::abandon(State& state) {
    std::lock_guard lock(state.mutex);
    for (const ChunkJob& job : state.queue) state.failed.push_back(job.key);
    state.queue.clear();
    state.draining = false;
    state.idle.notify_all();
}

std::vector<ChunkKey> ChunkWriter::take_failed() {
    std::lock_guard lock(state_->mutex);
    return std::exchange(state_->failed, {});
}

bool ChunkWriter::wait_idle(std::chrono::milliseconds limit) {
    std::unique_lock lock(state_->mutex);
    return state_->idle.wait_for(lock, limit, [&] { return !state_->draining; });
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
    if (cell == want) return false;
    cell = want;
    chunk.save_dirty = true;
    chunk.ui_dirty = true;
    return true;
}

void MinimapData::save_dirty(engine::TaskPool& pool, const std::filesystem::path& data_dir) {
    for (const ChunkKey& key : writer->take_failed()) {
        auto it = chunks.find(key);
        if (it != chunks.end()) it->second.save_dirty = true;
    }
    std::vector<ChunkJob> jobs;
    for (auto& [key, chunk] : chunks) {
        if (!chunk.save_dirty) continue;
        chunk.save_dirty = false;
        jobs.push_back({key, chunk_file_path(data_dir, key), encode_chunk(chunk.cells)});
    }
    writer->submit(pool, std::move(jobs));
}

void MinimapData::save_dirty(engine::TaskPool& pool) { save_dirty(pool, config::data_dir()); }

void MinimapData::flush_and_wait(engine::TaskPool& pool) {
    save_dirty(pool);
    if (!writer->wait_idle()) logger()->warn("minimap: chunk files still being written");
    for (const ChunkKey& key : writer->take_failed()) {
        auto it = chunks.find(key);
        if (it != chunks.end()) it->second.save_dirty = true;
    }
}

// ---------------------------------------------------------------- recording

CellValues cell_values(const map::storage::TileFacts& facts) {
    const std::uint16_t speed = facts.avoid ? 0 : facts.ground_speed.value_or(0);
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
            items.clear();
            commands.trigger(network::events::ClientOutdated{});
            return false;
        }
        items.push_back(std::move(record));
    }
    map::storage::Tile& tile = map.tiles.try_emplace(position).first->second;
    const std::uint8_t before = map::storage::elevation_of(tile.items);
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
    if (in.bad()) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

}  // namespace

void load_chunks(const std::filesystem::path& minimap_dir, MinimapData& minimap) {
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
            if (!parse_chunk_file_name(file_name) || !file.is_regular_file(error)) {
                logger()->warn("minimap: skipping {}: not a chunk file", file.path().string());
                continue;
            }
            const auto bytes = read_head(file.path());
            if (!bytes) {
                logger()->warn("minimap: skipping {}: cannot be read", file.path().string());
                continue;
            }
            auto chunk = read_chunk_file(floor_name, file_name, *bytes);
            MinimapChunk& slot = minimap.chunks[chunk->key];
            slot.cells = chunk->cells;
            slot.save_dirty = false;
            slot.ui_dirty = true;
        }
    }
}

void load_from_disk(engine::ResMut<MinimapData> minimap) {
    load_chunks(config::data_dir() / "minimap", minimap.edit());
}

void save_dirty_chunks(engine::ResMut<MinimapData> minimap, engine::ResMut<SaveTimer> timer,
                       engine::Res<engine::Time> time, engine::Res<network::IoTaskPool> pool) {
    engine::Timer& t = timer.edit().timer;
    t.tick(time->delta);
    if (t.just_finished()) minimap.edit().save_dirty(*pool->pool);
}

}  // namespace map::minimap
