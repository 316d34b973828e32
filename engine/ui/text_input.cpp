/*
 * Turns keyboard messages, queued edits and pointer presses into changes of one focused text
 * field, then derives what the field shows. In PreUpdate, text_input_system applies queued edits,
 * then typed text, then keys, and works out the caret's blink. In PostUpdate, show_field_text
 * copies the text or placeholder into the node's first span before layout, and place_field_caret
 * reads the finished layout to set scroll, caret and selection offsets. The editing functions
 * share byte offsets into UTF-8 text and call settle first, so they can rely on offsets that lie
 * on character boundaries.
 */
#include "engine/ui/text_input.hpp"

#include "engine/ecs/query.hpp"
#include "engine/hierarchy/components.hpp"
#include "engine/input/button_input.hpp"
#include "engine/text/utf8.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_layout.hpp"
#include "engine/window/window.hpp"

#include <algorithm>
#include <cmath>

namespace engine::ui {
namespace {

// Steps over one lead byte and the continuation bytes behind it: in "éa", where é takes two bytes,
// 0 gives 2 and 2 gives 3. At or past the end it returns the size, so callers need no check of
// their own.
std::size_t next_boundary(std::string_view s, std::size_t i) {
    if (i >= s.size()) return s.size();
    ++i;
    while (i < s.size() && text::is_utf8_continuation(static_cast<unsigned char>(s[i]))) ++i;
    return i;
}
// Mirror of next_boundary: backs up at least one byte, then on to the lead byte, so 2 in "éa"
// gives 0. Expects an offset no larger than the size, which settle ensures for carets.
std::size_t prev_boundary(std::string_view s, std::size_t i) {
    if (i == 0) return 0;
    --i;
    while (i > 0 && text::is_utf8_continuation(static_cast<unsigned char>(s[i]))) --i;
    return i;
}
// Each UTF-8 character has exactly one byte that is not a continuation byte, so counting those
// counts characters: "éa" is three bytes but two characters.
std::size_t char_count(std::string_view s) {
    return static_cast<std::size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return !text::is_utf8_continuation(static_cast<unsigned char>(c)); }));
}
// A caret or anchor that code outside set wrong is put back on the text.
void settle(TextInputField& f) {
    // An offset past the end becomes the end, itself a valid position; one inside a character
    // moves back to its lead byte. With the two-byte text "é", 9 becomes 2 and 1 becomes 0.
    auto fix = [&](std::size_t i) {
        i = std::min(i, f.text.size());
        while (i > 0 && i < f.text.size() && text::is_utf8_continuation(static_cast<unsigned char>(f.text[i]))) --i;
        return i;
    };
    f.caret = fix(f.caret);
    if (f.anchor) f.anchor = fix(*f.anchor);
    // An anchor on the caret selects nothing and is dropped, so after settling a set anchor means
    // a selection of at least one character. move_caret relies on this when it collapses a
    // selection.
    if (f.anchor == f.caret) f.anchor.reset();
}
// Returns whether anything was removed, which lets the delete functions stop there: deleting a
// selection is the whole edit. The range is read before the anchor is reset, since it is derived
// from the anchor.
bool erase_selection(TextInputField& f) {
    auto [a, b] = f.selection();
    f.anchor.reset();
    if (a == b) return false;
    f.text.erase(a, b - a);
    f.caret = a;
    return true;
}

// Read positions in the two message streams, kept as a resource so that each run continues where
// the previous one stopped.
struct UiTextInputState {
    std::uint64_t key_cursor = 0;
    std::uint64_t text_cursor = 0;
};

}  // namespace

// The caret may lie on either side of the anchor, depending on which way the selection was
// extended, so the two are put in order here.
std::pair<std::size_t, std::size_t> TextInputField::selection() const {
    if (!anchor) return {caret, caret};
    return {std::min(caret, *anchor), std::max(caret, *anchor)};
}

void insert_text(TextInputField& f, std::string_view text) {
    settle(f);
    std::string clean;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = next_boundary(text, i);
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Testing the first byte is enough: lead bytes of multi-byte characters are above 0x7F and
        // pass, while tabs, line breaks and DEL are dropped. "a\tb" becomes "ab".
        if (c >= 0x20 && c != 0x7F) clean.append(text.substr(i, n - i));
        i = n;
    }
    // Returns before the selection is touched, so input made only of control characters does not
    // delete the selected text.
    if (clean.empty()) return;
    erase_selection(f);
    // Counted after the selection is gone, so replaced characters make room. With max_chars 5 and
    // "ell" selected in "hello", inserting "abcd" finds 2 characters left and room for 3, giving
    // "habco".
    if (f.max_chars > 0) {
        const std::size_t have = char_count(f.text);
        std::size_t room = f.max_chars > have ? f.max_chars - have : 0;
        std::size_t cut = 0;
        while (cut < clean.size() && room > 0) {
            cut = next_boundary(clean, cut);
            --room;
        }
        // The cut advanced by whole characters, so a text that does not fit never ends in part of
        // one. If the field is already full the cut is 0 and nothing is inserted.
        clean.resize(cut);
    }
    f.text.insert(f.caret, clean);
    f.caret += clean.size();
}

void delete_backward(TextInputField& f) {
    settle(f);
    if (erase_selection(f) || f.caret == 0) return;
    const std::size_t from = prev_boundary(f.text, f.caret);
    f.text.erase(from, f.caret - from);
    f.caret = from;
}

void delete_forward(TextInputField& f) {
    settle(f);
    if (erase_selection(f) || f.caret >= f.text.size()) return;
    f.text.erase(f.caret, next_boundary(f.text, f.caret) - f.caret);
}

// Only the sign of the direction counts: negative moves left, anything else right. Without extend,
// an existing selection is collapsed and that is the whole move, with no further step.
void move_caret(TextInputField& f, int direction, bool extend) {
    settle(f);
    if (!extend && f.anchor) {
        // Collapses the selection to the side moved towards.
        auto [a, b] = f.selection();
        f.caret = direction < 0 ? a : b;
        f.anchor.reset();
        return;
    }
    // The anchor is planted where the caret stands before it moves; afterwards the starting point
    // would be lost.
    if (extend && !f.anchor) f.anchor = f.caret;
    f.caret = direction < 0 ? prev_boundary(f.text, f.caret) : next_boundary(f.text, f.caret);
    // Extending back to the starting point, or against either end of the text, leaves an empty
    // range, so the anchor goes.
    if (f.anchor == f.caret) f.anchor.reset();
}

void apply_edit(TextInputField& f, TextEdit edit) {
    switch (edit) {
        case TextEdit::SelectAll:
            f.anchor = 0;
            f.caret = f.text.size();
            // In an empty field both ends are 0, and settling removes the anchor.
            settle(f);
            break;
        case TextEdit::Delete:
            delete_forward(f);
            break;
    }
}

void text_input_system(World& world) {
    InputFocus& focus = world.init_resource<InputFocus>();
    if (focus.is_set() && !world.has<TextInputField>(focus.entity)) focus.entity = Entity::null();
    UiTextInputState& st = world.init_resource<UiTextInputState>();

    // Fields edited in this run, whether by queue or keyboard; their blink restarts in the last
    // loop.
    std::vector<Entity> edited;
    QueryState qs;
    for (auto [e, field, edits] : Query<Entity, Mut<TextInputField>, Mut<TextInputEdits>>(world, qs, 0, world.change_tick())) {
        if (edits->queue.empty()) continue;
        // Queued edits apply to a field whether or not it is focused or enabled; those two
        // conditions gate only the keyboard below.
        for (TextEdit ed : edits->queue) apply_edit(field.edit(), ed);
        edits.edit().queue.clear();
        edited.push_back(e);
    }

    // Read every message so that nothing typed while unfocused arrives later.
    std::vector<const window::TextInput*> typed;
    std::vector<const window::KeyboardInput*> keys;
    if (const auto* m = world.resource<Messages<window::TextInput>>())
        typed = MessageReader<window::TextInput>(m, &st.text_cursor).read();
    if (const auto* m = world.resource<Messages<window::KeyboardInput>>())
        keys = MessageReader<window::KeyboardInput>(m, &st.key_cursor).read();

    // Marked changed below, only when an edit was made.
    auto field_access = focus.is_set() ? world.get_mut<TextInputField>(focus.entity) : std::nullopt;
    TextInputField* field = field_access ? &field_access->bypass_change_detection() : nullptr;
    if (field && field->enabled && (!typed.empty() || !keys.empty())) {
        const auto* held = world.resource<input::ButtonInput<input::KeyCode>>();
        const bool shift = held && held->any_pressed({input::KeyCode::ShiftLeft, input::KeyCode::ShiftRight});
        const Entity target = focus.entity;
        bool changed = false;
        // Text first: within one frame, Enter (or an editing key) most
        // likely follows what was typed, and the two streams carry no order
        // between them.
        for (const auto* t : typed) {
            insert_text(*field, t->text);
            changed = true;
        }
        for (const auto* k : keys) {
            if (k->state != window::ButtonState::Pressed) continue;
            // Keys that edit nothing (a letter's own press comes with its
            // text) leave what came before as it was.
            bool edits = true;
            switch (k->key) {
                case input::KeyCode::Backspace: delete_backward(*field); break;
                case input::KeyCode::Delete: delete_forward(*field); break;
                case input::KeyCode::Left: move_caret(*field, -1, shift); break;
                case input::KeyCode::Right: move_caret(*field, +1, shift); break;
                case input::KeyCode::Home:
                case input::KeyCode::End:
                    // As in move_caret, the anchor must be set before the caret jumps. The settle
                    // below drops it again when the caret was already at that end.
                    if (shift && !field->anchor) field->anchor = field->caret;
                    if (!shift) field->anchor.reset();
                    field->caret = k->key == input::KeyCode::Home ? 0 : field->text.size();
                    settle(*field);
                    break;
                case input::KeyCode::Enter:
                case input::KeyCode::NumpadEnter:
                    // A held Enter submits once, while repeats of the editing keys above keep
                    // acting.
                    if (k->repeat) break;
                    // Written before the field may be emptied, so the message carries the full
                    // text, including what was typed in this same frame.
                    world.write_message(TextInputSubmit{target, field->text});
                    if (field->clear_on_submit) {
                        field->text.clear();
                        field->caret = 0;
                        field->anchor.reset();
                    }
                    break;
                default: edits = false; break;
            }
            changed = changed || edits;
        }
        if (changed) {
            world.mark_changed<TextInputField>(target);
            edited.push_back(target);
        }
    }

    const Time* time = world.resource<Time>();
    const float dt = time ? static_cast<float>(time->delta_secs()) : 0.0f;
    QueryState cs;
    for (auto [e, caret, style] : Query<Entity, Mut<TextInputCaret>, const TextInputStyle*>(world, cs, 0, world.change_tick())) {
        TextInputCaret now = *caret;
        now.since_edit = std::find(edited.begin(), edited.end(), e) != edited.end() ? 0.0f : now.since_edit + dt;
        const float interval = style ? style->blink_interval : 0.5f;
        // Shown in the first half of each period of two intervals: at 0.5, 0.3 s is on, 0.7 s is
        // off and 1.2 s is on again. An interval that is zero, negative or NaN gives a steady
        // caret and never reaches fmod.
        const bool on = !(interval > 0) || std::fmod(now.since_edit, 2 * interval) < interval;
        now.visible = focus.entity == e && on;
        if (now.visible != caret->visible || now.since_edit != caret->since_edit) caret.set(now);
    }
}

void show_field_text(World& world) {
    QueryState qs;
    for (auto [field, style, shown, settings] :
         Query<const TextInputField&, const TextInputStyle&, Mut<text::Text>, Mut<text::TextLayoutSettings>,
               With<UiText>>(world, qs, 0, world.change_tick())) {
        // One line: a field scrolls sideways rather than wrap.
        if (settings->linebreak != text::LineBreak::NoWrap) settings.edit().linebreak = text::LineBreak::NoWrap;
        const bool empty = field.text.empty();
        const std::string& want = empty ? style.placeholder : field.text;
        const text::Color color = empty ? style.placeholder_color : style.text_color;
        const text::Text& now = shown.get();
        // Leaves an already matching span alone, so the text is not marked changed and laid out
        // again for nothing. Only the first span is compared and written.
        if (!now.sections.empty() && now.sections[0].text == want && now.sections[0].color == color) continue;
        text::Text& out = shown.edit();
        if (out.sections.empty()) out.sections.emplace_back();
        out.sections[0].text = want;
        out.sections[0].color = color;
    }
}

void place_field_caret(World& world) {
    // Only the focused field shows a caret or a selection; another field
    // keeps its scroll but gives it back as its text shortens.
    const InputFocus* focus = world.resource<InputFocus>();
    const Entity focused = focus ? focus->entity : Entity::null();
    std::vector<Entity> fields;
    QueryState qs;
    for (auto [e, caret] : Query<Entity, const TextInputCaret&, With<UiText>, With<TextInputField>>(
             world, qs, 0, world.change_tick()))
        if (e == focused || caret.scroll_x != 0) fields.push_back(e);
    for (Entity e : fields) {
        const TextInputField& field = *world.get<TextInputField>(e);
        const text::TextLayoutInfo* info = world.get<text::TextLayoutInfo>(e);
        const ComputedNode* c = world.get<ComputedNode>(e);
        // Turns physical pixels into logical ones: a layout scale factor of 2 gives 0.5. Without a
        // layout it is 0, which puts every offset at 0.
        const float k = info && info->layout.scale_factor > 0 ? 1.0f / info->layout.scale_factor : 0.0f;
        const auto at = [&](std::size_t byte) { return ui_text_advance(world, e, byte).value_or(0.0f) * k; };
        TextInputCaret now = *world.get<TextInputCaret>(e);
        const TextInputCaret was = now;
        // The caret is one logical pixel wide: it stays whole inside the box.
        const float box = c ? c->inner_size().x * c->inverse_scale_factor : 0.0f;
        const float room = std::max(0.0f, box - 1.0f);
        const float end = field.text.empty() ? 0.0f : at(field.text.size());
        const float caret_x = field.text.empty() ? 0.0f : field.caret >= field.text.size() ? end : at(field.caret);
        float scroll = now.scroll_x;
        if (e == focused) {
            // Scrolls only as far as needed. With room 99 and the caret at 150, a scroll of 0
            // becomes 51; moving the caret to 30 then brings it to 30, while a caret at 80 leaves
            // 51 as it is.
            if (caret_x - scroll > room) scroll = caret_x - room;
            if (caret_x < scroll) scroll = caret_x;
        }
        // Takes back scroll the text no longer needs: with room 99, a text shortened to 120 allows
        // at most 21. The inner max keeps the upper bound from falling below 0, as std::clamp
        // requires.
        now.scroll_x = std::clamp(scroll, 0.0f, std::max(0.0f, end - room));
        if (e == focused) {
            const auto [first, second] = field.selection();
            // One end of the selection is the caret itself, so its measured position is reused and
            // only the other end is looked up.
            const float x0 = first == field.caret ? caret_x : at(first);
            const float x1 = second == first ? x0 : second == field.caret ? caret_x : at(second);
            now.caret_x = caret_x - now.scroll_x;
            now.selection_x0 = x0 - now.scroll_x;
            now.selection_x1 = x1 - now.scroll_x;
        }
        // Writes only on a difference, so a field at rest is not marked changed by this system.
        if (was.caret_x != now.caret_x || was.selection_x0 != now.selection_x0 ||
            was.selection_x1 != now.selection_x1 || was.scroll_x != now.scroll_x) {
            world.get_mut<TextInputCaret>(e)->set(now);
        }
    }
}

void UiTextInputPlugin::build(App& app) const {
    app.init_resource<InputFocus>();
    app.add_message<TextInputSubmit>();
    // Required components let the systems count on them: show_field_text matches only fields with
    // a style, and the blink and caret placement work on TextInputCaret.
    app.register_required<TextInputField, TextInputCaret>();
    app.register_required<TextInputField, TextInputStyle>();
    app.register_required<TextInputField, TextInputEdits>();
    // A despawned (or no longer editable) field loses the focus at once, so
    // nothing that runs before the next frame's input sees a dead focus.
    app.add_observer([](Trigger<OnRemove<TextInputField>> t, ResMut<InputFocus> focus) {
        if (focus->entity == t.target()) focus.edit().entity = Entity::null();
    });
    // Pressing a field, or anything inside it, focuses it. (A global
    // observer hears the event once, at the node that was hit.)
    app.add_observer([](Trigger<Pointer<Pressed>> t, World& world) {
        for (Entity e = t.original_target(); !e.is_null();) {
            if (const TextInputField* f = world.get<TextInputField>(e)) {
                // The climb ends at the nearest field even if it is disabled, so pressing a
                // disabled field leaves the focus where it was. So does a press outside every
                // field.
                if (f->enabled) world.resource_mut<InputFocus>()->edit().entity = e;
                return;
            }
            const Parent* p = world.get<Parent>(e);
            e = p ? p->entity : Entity::null();
        }
    });
    // Runs after the pointer set, so a focus change made there already decides which field gets
    // this frame's typing.
    app.add_systems(PreUpdate, text_input_system).in_set<UiTextInputSet>().after<UiPointerSet>();
    // Field text must reach the span before content is measured, and content must be measured
    // before layout; otherwise a node would be sized to the previous text.
    app.configure_sets(PostUpdate, set<UiFieldTextSet>().before<UiContentSet>(),
                       set<UiContentSet>().before<UiLayoutSet>());
    app.add_systems(PostUpdate, show_field_text).in_set<UiFieldTextSet>();
    // The offsets come from ui_text_advance, which needs the text laid out at its final width.
    app.add_systems(PostUpdate, place_field_caret).after<UiTextLayoutSet>();
}

}  // namespace engine::ui
