#pragma once
// The text-outline library's plugin: registers `TextOutline` and, when the
// app renders, the extraction step that draws the outlines of interface
// text, `extract_ui_text_outlines`, after the interface nodes are extracted
// (their content depths are known) and before the interface glyphs, so the
// text lies over its outline. World text needs no step of its own: the
// engine's world-text extraction gives its glyphs their rim. Without the
// render plugin (a headless app without drawing) only the component is
// registered.
#include "engine/app/app.hpp"

namespace text_outline {

struct TextOutlinePlugin {
    void build(engine::App& app) const;
};

}  // namespace text_outline
