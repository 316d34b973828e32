#pragma once
// The text-outline library's plugin: registers `TextOutline` and, when the
// app renders, the two extraction steps that draw outlines:
//   extract_ui_text_outlines   after the interface nodes are extracted (their
//                              content depths are known) and before the
//                              interface glyphs;
//   extract_text2d_outlines    in the world-text hook, after the sprites and
//                              before the world-text glyphs.
// Both push before the text itself, so the text lies over its outline.
// Without the render plugin (a headless app without drawing) only the
// component is registered.
#include "engine/app/app.hpp"

namespace text_outline {

struct TextOutlinePlugin {
    void build(engine::App& app) const;
};

}  // namespace text_outline
