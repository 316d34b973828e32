#pragma once
// Shared helpers of the text suites: the regular stand-in font from the asset
// folder (scripts/prepare-assets.sh puts it there) and small layout builders.
#include "engine/text/font.hpp"
#include "engine/text/layout.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace text_test {

inline std::shared_ptr<engine::text::Font> regular_font() {
    static std::shared_ptr<engine::text::Font> font = [] {
        auto result = engine::text::Font::from_file(std::string(VELMORAN_SOURCE_DIR) + "/assets/fonts/Verdana.ttf");
        if (!result) ADD_FAILURE() << result.error << " (run scripts/prepare-assets.sh)";
        return result.font;
    }();
    return font;
}

inline engine::text::TextSection section(std::string text, float size = 11.0f) {
    engine::text::TextSection s;
    s.text = std::move(text);
    s.font = regular_font();
    s.size = size;
    return s;
}

inline engine::text::TextBlock block(std::string text, std::optional<float> max_width = std::nullopt,
                                     engine::text::Justify justify = engine::text::Justify::Left) {
    engine::text::TextBlock b;
    b.sections.push_back(section(std::move(text)));
    b.max_width = max_width;
    b.justify = justify;
    return b;
}

}  // namespace text_test
