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
//
// A field that is also a `UiText` node shows what it holds: in post-update,
// before the interface's content systems, its text (or, while empty, its
// style's placeholder) and the matching colour go into the first span of
// its `text::Text`; the span's font and size stay the program's. Its text
// is one line that never wraps: wider than the content box, it scrolls
// sideways to keep the caret in view, and is cut at the box's edges.
#include "engine/app/app.hpp"
#include "engine/render/color.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine::ui {

struct UiTextInputSet {};
// Post-update, before `UiContentSet`: fields' texts copied to their spans.
struct UiFieldTextSet {};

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

// Drawing state of a field, written by the text-input system; for a
// focused `UiText` field the offsets are placed after its text is laid out.
struct TextInputCaret {
    bool visible = false;  // the field has the focus and the blink is on
    float since_edit = 0;  // seconds
    // Logical pixels from the content box's left edge, as shown (the scroll
    // taken off): the caret, and the selection's two ends (equal without a
    // selection).
    float caret_x = 0;
    float selection_x0 = 0, selection_x1 = 0;
    // Logical pixels the text, selection and caret are moved left so that
    // a caret past the content box's right edge stays in view; never more
    // than the text's end needs.
    float scroll_x = 0;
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
// Writes each `UiText` field's shown text and colour into its first span,
// and keeps its text from wrapping, only where they differ.
void show_field_text(World& world);
// Places the caret and selection offsets of the focused `UiText` field from
// its laid out text (post-update, after `UiTextLayoutSet`), scrolling its
// text by the least amount that keeps the caret inside the content box; a
// scrolled field's scroll shrinks as its text does, focused or not. The interface draws the
// selection under a focused field's text and the visible caret over it, in
// the style's colours, one logical pixel wide, over the content box's height.
void place_field_caret(World& world);

struct UiTextInputPlugin {
    void build(App& app) const;
};

}  // namespace engine::ui
