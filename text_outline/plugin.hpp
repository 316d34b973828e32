#pragma once
// The text-outline library's plugin: the outline component and the render
// extraction steps for interface and world text.
#include "engine/app/app.hpp"

namespace text_outline {

struct TextOutlinePlugin {
    // Nothing is registered until the module's systems exist.
    void build(engine::App&) const {}
};

}  // namespace text_outline
