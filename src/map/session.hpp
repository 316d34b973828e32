#pragma once
// The map module's share of the end of a game session, and the save when the
// client is closed during one.
#include "src/map/minimap.hpp"
#include "src/network/io_pool.hpp"

#include "engine/ecs/ecs.hpp"
#include "engine/window/window.hpp"

namespace map::session {

// On leaving InGame, in SessionCleanup: hands the dirty minimap chunks to
// the writer without waiting for it, then queues a fresh Map, an empty
// ViewportCenter, a new SaveTimer and the removal of the minimap window's
// resources. MinimapData (the explored map) and DrawOrigin stay.
void cleanup_session(engine::ResMut<map::minimap::MinimapData> minimap, engine::Res<network::IoTaskPool> pool,
                     engine::Commands commands);

// Last stage, in game: when the window is being closed, hands the dirty
// minimap chunks to the writer; the program's exit waits for them (the
// writer's destruction finishes what is queued, whatever the I/O pool
// dropped when it shut down).
void flush_minimap_on_close(engine::MessageReader<engine::window::WindowCloseRequested> closing,
                            engine::ResMut<map::minimap::MinimapData> minimap,
                            engine::Res<network::IoTaskPool> pool);

}  // namespace map::session
