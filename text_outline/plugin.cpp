/*
 * Registers the outline component, then schedules the extraction step if the world already holds
 * an `ExtractedFrame`. The check runs once, during build, so that resource must be added before
 * this plugin is built.
 */
#include "text_outline/plugin.hpp"

#include "engine/render/plugin.hpp"
#include "text_outline/component.hpp"
#include "text_outline/extract.hpp"

namespace text_outline {

void TextOutlinePlugin::build(engine::App& app) const {
    app.world().register_component<component::TextOutline>();
    if (!app.world().has_resource<engine::render::ExtractedFrame>()) return;

    using namespace engine;
    app.add_systems(Extract, named<&extract::extract_ui_text_outlines>())
        .in_set<RenderExtractSet>()
        .after<render::ExtractUiNodes>()
        .before<render::ExtractUiGlyphs>();
}

}  // namespace text_outline
