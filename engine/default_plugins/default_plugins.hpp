#pragma once
// The engine's default module set, added once by a program's entry with its
// own settings: logging, the window and input layer, and the default sampler
// of images (the render module's `DefaultImageSampler`).
#include "engine/app/app.hpp"
#include "engine/render/gl/sampler.hpp"
#include "engine/window/settings.hpp"

#include <spdlog/common.h>

#include <functional>

namespace engine {

struct LogSettings {
    spdlog::level::level_enum level = spdlog::level::info;
    // Makes one extra output layer at start-up; null (or a null layer) means
    // none.
    std::function<spdlog::sink_ptr()> custom_layer;
};

struct DefaultPlugins {
    LogSettings log;
    window::WindowSettings window;
    render::gl::SamplerDesc image_sampling = render::gl::SamplerDesc::nearest();
    // When no window can be opened (no display), the app still runs its
    // frames this long, headless, then ends.
    Seconds headless_run_time{5.0};

    void build(App& app) const;
};

}  // namespace engine
