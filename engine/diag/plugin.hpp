#pragma once
// Frame-time diagnostics as a resource, fed with each frame's real duration.
#include "engine/app/app.hpp"
#include "engine/diag/frame_time.hpp"

#include <cstddef>

namespace engine::diag {

struct FrameTimeDiagnosticsPlugin {
    std::size_t history_length = FrameTimeDiagnostics::default_history_length;

    void build(App& app) const;
};

// Records the frame's real-time delta. The first frame is skipped: it has no
// predecessor to measure from.
void record_frame_time(Res<RealTime> time, ResMut<FrameTimeDiagnostics> diagnostics, Local<bool> started);

}  // namespace engine::diag
