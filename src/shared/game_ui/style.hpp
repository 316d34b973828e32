#pragma once
// The look the interface toolkit's dialogs, menus, windows and buttons share:
// a one-colour bevel, light on the top and left and dark on the right and
// bottom for raised elements (swapped for sunken ones), grey text, and the
// bold interface font at size 11.
#include "engine/render/color.hpp"
#include "engine/text/components.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/node.hpp"

#include <cstdint>
#include <string>

namespace game_ui::style {

inline const engine::render::Color kLightBevel = engine::render::Color::srgb(0.4588235f, 0.4588235f, 0.4588235f);
inline const engine::render::Color kDarkBevel = engine::render::Color::srgb(0.145098f, 0.145098f, 0.145098f);
inline const engine::render::Color kTextGrey = engine::render::Color::srgb(0.75294f, 0.75294f, 0.75294f);
inline const engine::render::Color kDisabledTextGrey = engine::render::Color::srgb(0.45f, 0.45f, 0.45f);
// Fields, lists and slot-like boxes of the in-game windows lie on it.
inline const engine::render::Color kFieldBackground = engine::render::Color::srgb(0.198f, 0.202f, 0.206f);
// The selected row of a list.
inline const engine::render::Color kSelectedRow = engine::render::Color::srgb(0.25f, 0.32f, 0.45f);
// Slider thumbs and the options window's tabs.
inline const engine::render::Color kThumbGrey = engine::render::Color::srgb(0.34f, 0.34f, 0.34f);
// The dark inside of a sunken well: text fields and lists.
inline const engine::render::Color kWellBackground = engine::render::Color::srgb(0.098f, 0.102f, 0.106f);

// A node as wide and as tall as its parent: backgrounds, bevels, window bodies.
inline engine::ui::Node fill_parent() {
    engine::ui::Node n;
    n.width = engine::ui::Val::percent(100);
    n.height = engine::ui::Val::percent(100);
    return n;
}

inline constexpr float kFontSize = 11.0f;
inline constexpr std::uint16_t kTitleWeight = 700;  // titles and button labels
inline constexpr std::uint16_t kBodyWeight = 400;

inline engine::ui::BorderColor raised_bevel() {
    return {.left = kLightBevel, .right = kDarkBevel, .top = kLightBevel, .bottom = kDarkBevel};
}
inline engine::ui::BorderColor sunken_bevel() {
    return {.left = kDarkBevel, .right = kLightBevel, .top = kDarkBevel, .bottom = kLightBevel};
}

// A panel background: the image repeated in both directions at its own size.
inline engine::ui::ImageNode tiled(engine::asset::Handle<engine::render::Image> image) {
    engine::ui::ImageNode node;
    node.image = std::move(image);
    node.mode = engine::ui::ImageScaleMode::Tiled;
    return node;
}

// One span of interface text.
inline engine::text::Text interface_text(std::string text, engine::text::FontHandle font, float size,
                                         std::uint16_t weight, engine::render::Color color) {
    engine::text::Text t = engine::text::Text::single(std::move(text), std::move(font), size, color);
    t.sections[0].weight = weight;
    return t;
}

}  // namespace game_ui::style
