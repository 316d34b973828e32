#pragma once
// Single-line text fields and the interface's one input focus.
//
// A field is a node with `TextInputField`. Keyboard text and editing keys go
// to the field holding `InputFocus`, and only while it is enabled; pressing
// a field with the pointer gives it the focus. Enter writes a
// `TextInputSubmit` message with the field's text (and empties the field when
// it asks for that). Programs edit a field through its `TextInputEdits`
// queue, applied in the next `UiTextInputSet` run.
//
// The focus is cleared as soon as its entity is despawned (or stops being a
// field), so nothing keeps typing into a field that is gone.
#include "engine/app/app.hpp"
#include "engine/render/color.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine::ui {

struct UiTextInputSet {};

// The entity receiving keyboard text, if any.
struct InputFocus {
    Entity entity = Entity::null();
    bool is_set() const { return !entity.is_null(); }
};

struct TextInputField {
    std::string text;  // UTF-8
    // Byte offset of the caret, always on a character boundary.
    std::size_t caret = 0;
    // The other end of the selection, when text is selected (byte offset).
    std::optional<std::size_t> anchor;
    // The most characters (not bytes) the field holds; 0 for no limit.
    std::size_t max_chars = 0;
    bool enabled = true;
    bool clear_on_submit = false;

    // The selected byte range [first, second); empty without a selection.
    std::pair<std::size_t, std::size_t> selection() const;
};

// How a field is drawn. The caret shows for `blink_interval` seconds, hides
// for as long, and restarts visible after every edit.
struct TextInputStyle {
    render::Color text_color = render::Color::white();
    render::Color caret_color = render::Color::white();
    render::Color selection_color = render::Color::linear(0.2f, 0.4f, 0.8f, 0.5f);
    float blink_interval = 0.5f;
    std::string placeholder;  // shown while the text is empty
    render::Color placeholder_color = render::Color::linear(0.5f, 0.5f, 0.5f);
};

// Drawing state of a field, written by the text-input system.
struct TextInputCaret {
    bool visible = false;  // the field has the focus and the blink is on
    float since_edit = 0;  // seconds
};

enum class TextEdit : std::uint8_t {
    SelectAll,
    // Deletes the selection, or else the character after the caret.
    Delete,
};
struct TextInputEdits {
    std::vector<TextEdit> queue;
};

// Enter in a focused, enabled field.
struct TextInputSubmit {
    Entity entity;
    std::string text;
};

// Editing primitives, exposed for the system and tests. Each keeps the caret
// on a character boundary and the field within `max_chars`; `insert_text`
// drops control characters and whatever does not fit.
void insert_text(TextInputField& field, std::string_view text);
void delete_backward(TextInputField& field);
void delete_forward(TextInputField& field);
void move_caret(TextInputField& field, int direction, bool extend);  // -1 / +1 character
void apply_edit(TextInputField& field, TextEdit edit);

// Reads the window's text and key messages for the focused field, applies
// queued edits, clears a stale focus, and advances the caret blink.
void text_input_system(World& world);

struct UiTextInputPlugin {
    void build(App& app) const;
};

}  // namespace engine::ui
