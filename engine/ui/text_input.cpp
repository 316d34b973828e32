#include "engine/ui/text_input.hpp"

#include "engine/ecs/query.hpp"
#include "engine/hierarchy/components.hpp"
#include "engine/input/button_input.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/window/window.hpp"

#include <algorithm>
#include <cmath>

namespace engine::ui {
namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

std::size_t next_boundary(std::string_view s, std::size_t i) {
    if (i >= s.size()) return s.size();
    ++i;
    while (i < s.size() && is_continuation(static_cast<unsigned char>(s[i]))) ++i;
    return i;
}
std::size_t prev_boundary(std::string_view s, std::size_t i) {
    if (i == 0) return 0;
    --i;
    while (i > 0 && is_continuation(static_cast<unsigned char>(s[i]))) --i;
    return i;
}
std::size_t char_count(std::string_view s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return !is_continuation(static_cast<unsigned char>(c)); }));
}
// A caret or anchor that code outside set wrong is put back on the text.
void settle(TextInputField& f) {
    auto fix = [&](std::size_t i) {
        i = std::min(i, f.text.size());
        while (i > 0 && i < f.text.size() && is_continuation(static_cast<unsigned char>(f.text[i]))) --i;
        return i;
    };
    f.caret = fix(f.caret);
    if (f.anchor) f.anchor = fix(*f.anchor);
    if (f.anchor == f.caret) f.anchor.reset();
}
bool erase_selection(TextInputField& f) {
    auto [a, b] = f.selection();
    f.anchor.reset();
    if (a == b) return false;
    f.text.erase(a, b - a);
    f.caret = a;
    return true;
}

struct UiTextInputState {
    std::uint64_t key_cursor = 0;
    std::uint64_t text_cursor = 0;
};

}  // namespace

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
        if (c >= 0x20 && c != 0x7F) clean.append(text.substr(i, n - i));
        i = n;
    }
    if (clean.empty()) return;
    erase_selection(f);
    if (f.max_chars > 0) {
        const std::size_t have = char_count(f.text);
        std::size_t room = f.max_chars > have ? f.max_chars - have : 0;
        std::size_t cut = 0;
        while (cut < clean.size() && room > 0) {
            cut = next_boundary(clean, cut);
            --room;
        }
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

void move_caret(TextInputField& f, int direction, bool extend) {
    settle(f);
    if (!extend && f.anchor) {
        // Collapses the selection to the side moved towards.
        auto [a, b] = f.selection();
        f.caret = direction < 0 ? a : b;
        f.anchor.reset();
        return;
    }
    if (extend && !f.anchor) f.anchor = f.caret;
    f.caret = direction < 0 ? prev_boundary(f.text, f.caret) : next_boundary(f.text, f.caret);
    if (f.anchor == f.caret) f.anchor.reset();
}

void apply_edit(TextInputField& f, TextEdit edit) {
    switch (edit) {
        case TextEdit::SelectAll:
            f.anchor = 0;
            f.caret = f.text.size();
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

    std::vector<Entity> edited;
    QueryState qs;
    for (auto [e, field, edits] : Query<Entity, Mut<TextInputField>, Mut<TextInputEdits>>(world, qs, 0, world.change_tick())) {
        if (edits->queue.empty()) continue;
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

    TextInputField* field = focus.is_set() ? world.get<TextInputField>(focus.entity) : nullptr;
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
            changed = true;
            switch (k->key) {
                case input::KeyCode::Backspace: delete_backward(*field); break;
                case input::KeyCode::Delete: delete_forward(*field); break;
                case input::KeyCode::Left: move_caret(*field, -1, shift); break;
                case input::KeyCode::Right: move_caret(*field, +1, shift); break;
                case input::KeyCode::Home:
                case input::KeyCode::End:
                    if (shift && !field->anchor) field->anchor = field->caret;
                    if (!shift) field->anchor.reset();
                    field->caret = k->key == input::KeyCode::Home ? 0 : field->text.size();
                    settle(*field);
                    break;
                case input::KeyCode::Enter:
                case input::KeyCode::NumpadEnter:
                    if (k->repeat) break;
                    world.write_message(TextInputSubmit{target, field->text});
                    if (field->clear_on_submit) {
                        field->text.clear();
                        field->caret = 0;
                        field->anchor.reset();
                    }
                    break;
                default: changed = false; break;
            }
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
        const bool on = !(interval > 0) || std::fmod(now.since_edit, 2 * interval) < interval;
        now.visible = focus.entity == e && on;
        if (now.visible != caret->visible || now.since_edit != caret->since_edit) caret.set(now);
    }
}

void UiTextInputPlugin::build(App& app) const {
    app.init_resource<InputFocus>();
    app.add_message<TextInputSubmit>();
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
                if (f->enabled) world.resource<InputFocus>()->entity = e;
                return;
            }
            const Parent* p = world.get<Parent>(e);
            e = p ? p->entity : Entity::null();
        }
    });
    app.add_systems(PreUpdate, text_input_system).in_set<UiTextInputSet>().after<UiPointerSet>();
}

}  // namespace engine::ui
