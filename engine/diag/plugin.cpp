/*
 * Stores the diagnostics as a resource and feeds them the real-time delta in the First stage.
 */
#include "engine/diag/plugin.hpp"

namespace engine::diag {

void FrameTimeDiagnosticsPlugin::build(App& app) const {
    app.insert_resource(FrameTimeDiagnostics(history_length));
    app.add_systems(First, named<&record_frame_time>());
}

void record_frame_time(Res<RealTime> time, ResMut<FrameTimeDiagnostics> diagnostics, Local<bool> started) {
    // The first call's delta is dropped, so it cannot seed the averages.
    if (!*started) {
        *started = true;
        return;
    }
    diagnostics.edit().add_frame(time->delta);
}

}  // namespace engine::diag
