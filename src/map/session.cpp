#include "src/map/session.hpp"

#include "src/map/minimap_ui.hpp"
#include "src/map/storage.hpp"
#include "src/map/viewport.hpp"

namespace map::session {

void cleanup_session(engine::ResMut<map::minimap::MinimapData> minimap, engine::Res<network::IoTaskPool> pool,
                     engine::Commands commands) {
    // Handed to the writer, not awaited: the next session reads the store in
    // memory, and the program's exit waits for what is still queued.
    minimap.edit().save_dirty(*pool->pool);
    commands.insert_resource(map::storage::Map{});
    commands.insert_resource(map::viewport::ViewportCenter{});
    commands.insert_resource(map::minimap::SaveTimer{});
    commands.remove_resource<map::minimap_ui::MinimapImageHandle>();
    commands.remove_resource<map::minimap_ui::MinimapZoom>();
    commands.remove_resource<map::minimap_ui::MinimapWindow>();
}

void flush_minimap_on_close(engine::MessageReader<engine::window::WindowCloseRequested> closing,
                            engine::ResMut<map::minimap::MinimapData> minimap,
                            engine::Res<network::IoTaskPool> pool) {
    if (closing.read().empty()) return;
    minimap.edit().save_dirty(*pool->pool);
}

}  // namespace map::session
