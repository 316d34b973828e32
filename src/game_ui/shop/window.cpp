/*
 * Builds the trade dialog and keeps it in step with the open trade. Clicks on tabs and rows change
 * the tab and selection in ShopWindow, read_search copies the search text there, and
 * refresh_window derives the offers from these and from money, goods and capacity, then updates
 * rows, icon, highlights, slider and readouts. ShopWindow also remembers what was last drawn, so
 * that only differences are redrawn. The systems must run in the order open or close, read search,
 * refresh, place thumb. Ok sends the selection with the slider's amount; closing sends CloseShop
 * and empties ShopState.
 */
#include "src/game_ui/shop/window.hpp"

#include "src/game_ui/button.hpp"
#include "src/game_ui/format.hpp"
#include "src/logging/target.hpp"
#include "src/shared/game_ui/style.hpp"
#include "src/items/ui_item.hpp"
#include "src/network/messages/client_message.hpp"
#include "src/shared/network/send_message.hpp"

#include "engine/text/utf8.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <locale.h>
#include <memory>
#include <wctype.h>

namespace game_ui::shop::window {

using engine::Entity;
using engine::render::Color;
using engine::ui::AlignItems;
using engine::ui::FlexDirection;
using engine::ui::JustifyContent;
using engine::ui::Node;
using engine::ui::Pointer;
using engine::ui::Sides;
using engine::ui::Val;

namespace {

auto logger() { return logging::target<"game_ui::shop::window">(); }

const Color kPromptGrey = Color::srgb(128.0f / 255, 128.0f / 255, 128.0f / 255);
constexpr float kPriceFontSize = 10;
constexpr float kLineHeight = 36;
// Equal to kLineHeight, so a wheel turn of one line moves the list by one offer row.
constexpr float kWheelLine = 36;

// The position carries the meaning: fluid_name looks up subtype minus one, so entries may not be
// reordered or dropped.
constexpr std::array<std::string_view, 20> kFluids{
    "water", "manafluid", "beer",        "oil",          "blood", "slime", "mud",  "lemonade", "milk",       "wine",
    "lifefluid", "urine", "rum", "fruit juice", "coconut milk", "tea", "mead", "ink", "candyfluid", "chocolate"};

// ---- text: Unicode lower case and white space -------------------------------

// The C library's Unicode character classes, whatever the program's locale.
locale_t utf8_ctype() {
    // Made once, on the first call, and kept for the life of the program. It is null where the
    // system has no "C.UTF-8" locale, and the callers then fall back to ASCII rules. Handing it to
    // the *_l functions leaves the program's global locale untouched.
    static const locale_t ctype = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return ctype;
}

// Maps one code point to one code point. With the locale, U+00C9 becomes U+00E9; without it, only
// ASCII letters change and U+00C9 stays as it is. The test against 0x80 also keeps the argument
// within the range std::tolower accepts.
char32_t lower(char32_t c) {
    if (const locale_t l = utf8_ctype()) return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), l));
    return c < 0x80 ? static_cast<char32_t>(std::tolower(static_cast<int>(c))) : c;
}

bool is_space(char32_t c) {
    if (const locale_t l = utf8_ctype()) return iswspace_l(static_cast<wint_t>(c), l) != 0;
    // The range from tab to carriage return takes in line feed, vertical tab and form feed as
    // well.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The lead byte holds the length mark and the highest bits, each following byte six more bits
// under the mark 0x80. U+00E9 takes the second branch: 0xC0 | 3 is 0xC3, and 0x80 | 0x29 is 0xA9.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The lower-case form of the code points of `text` from `first` to `last`.
std::string lower_case(const std::vector<engine::text::DecodedCodePoint>& text, std::size_t first, std::size_t last) {
    std::string out;
    for (std::size_t i = first; i < last; ++i) append_utf8(out, lower(text[i].code_point));
    return out;
}

// Decodes before lowering, because a letter outside ASCII spans several bytes and could not be
// mapped byte by byte.
std::string lower_case(std::string_view text) {
    const auto decoded = engine::text::decode_utf8(text);
    return lower_case(decoded, 0, decoded.size());
}

// ---- building blocks ----------------------------------------------------------

engine::ui::ImageNode tiled(const assets::ImageHandle& image) {
    engine::ui::ImageNode node;
    node.image = image;
    node.mode = engine::ui::ImageScaleMode::Tiled;
    return node;
}

Entity spawn_text(engine::Commands& commands, const assets::GameUiAssets& assets, std::string text, Color color,
                  float size = style::kFontSize, Node node = {}) {
    return commands
        .spawn(engine::ui::UiText{}, std::move(node),
               style::interface_text(std::move(text), assets.font_bold, size, style::kTitleWeight, color))
        .id();
}

// A single-line text that is cut, not wrapped, at its box's edge.
Entity spawn_line_text(engine::Commands& commands, const assets::GameUiAssets& assets, std::string text, Color color,
                       float size) {
    const Entity e = spawn_text(commands, assets, std::move(text), color, size);
    engine::text::TextLayoutSettings settings;
    settings.linebreak = engine::text::LineBreak::NoWrap;
    commands.entity(e).insert(settings);
    return e;
}

Node column(float gap = 0) {
    Node n;
    n.flex_direction = FlexDirection::Column;
    n.row_gap = Val::px(gap);
    return n;
}

Node full_width_row() {
    Node n;
    n.width = Val::percent(100);
    n.flex_direction = FlexDirection::Row;
    n.align_items = AlignItems::Center;
    return n;
}

// A bevelled box of `width` × `height` filled by the window-close picture.
Entity spawn_close_picture_button(engine::Commands& commands, const assets::GameUiAssets& assets, float size) {
    Node node;
    node.width = Val::px(size);
    node.height = Val::px(size);
    node.border = Sides::all(Val::px(1));
    Node fill;
    fill.width = Val::percent(100);
    fill.height = Val::percent(100);
    engine::ui::ImageNode picture;
    picture.image = assets.window_buttons.close;
    const Entity button = commands.spawn(node, style::raised_bevel()).id();
    // The picture ignores the pointer, so a click lands on the button itself, to which the caller
    // attaches its observer.
    commands.entity(button).with_children(
        [&](engine::ChildSpawner& c) { c.spawn(fill, std::move(picture), engine::ui::Pickable::ignore()); });
    return button;
}

// ---- the dialog's parts ---------------------------------------------------------

Entity spawn_tab(engine::Commands& commands, const assets::GameUiAssets& assets, Entity root, ShopTab tab) {
    Node node;
    node.width = Val::px(44);
    node.height = Val::px(18);
    node.border = Sides::all(Val::px(1));
    node.align_items = AlignItems::Center;
    node.justify_content = JustifyContent::Center;
    const Entity button =
        commands.spawn(TabButton{tab}, node, style::raised_bevel(), tiled(assets.background_light)).id();
    commands.entity(button).add_child(
        spawn_text(commands, assets, tab == ShopTab::Buy ? "Buy" : "Sell", style::kTextGrey));
    // Root and tab are captured by value because the observer outlives this call. Only ShopWindow
    // is written here; refresh_window then swaps the rows and the tab borders.
    commands.entity(button).observe([root, tab](engine::Trigger<Pointer<engine::ui::Click>>,
                                                engine::Query<engine::Mut<ShopWindow>> windows) {
        auto window = windows.get(root);
        // A click on the tab already chosen must not get as far as the reset below, or it would
        // drop the selection.
        if (!window || window->get().tab == tab) return;
        ShopWindow& w = window->edit();
        w.tab = tab;
        // A selection belongs to its tab: the same item may have another price on the other side,
        // or none. With it gone, refresh_window also empties the icon box and takes the slider
        // back to 1.
        w.selected.reset();
    });
    return button;
}

Entity spawn_header(engine::Commands& commands, const assets::GameUiAssets& assets, const IconSources& sources,
                    Entity root) {
    Node row = full_width_row();
    row.margin.bottom = Val::px(4);
    const Entity header = commands.spawn(row).id();

    Node currency = column(4);
    // Takes the spare width, which pushes the coin icon and the tabs to the right end of the
    // header.
    currency.flex_grow = 1;
    const Entity names = commands.spawn(currency).id();
    commands.entity(names)
        .add_child(spawn_text(commands, assets, "Currency:", style::kTextGrey))
        .add_child(spawn_text(commands, assets, "Gold Coin", style::kTextGrey));

    Node tabs_node = column(2);
    tabs_node.margin.left = Val::px(4);
    const Entity tabs = commands.spawn(tabs_node).id();
    commands.entity(tabs)
        .add_child(spawn_tab(commands, assets, root, ShopTab::Buy))
        .add_child(spawn_tab(commands, assets, root, ShopTab::Sell));

    commands.entity(header)
        .add_child(names)
        .add_child(spawn_shop_icon(commands, sources, kGoldCoinId, 100))
        .add_child(tabs);
    return header;
}

Entity spawn_list_frame(engine::Commands& commands) {
    Node frame = full_width_row();
    // Three rows of kLineHeight (108) plus the two 1 px borders.
    frame.height = Val::px(110);
    frame.align_items = AlignItems::Stretch;
    frame.border = Sides::all(Val::px(1));
    frame.overflow = engine::ui::Overflow::both(engine::ui::OverflowAxis::Clip);
    const Entity list_frame =
        commands.spawn(frame, style::sunken_bevel(), engine::ui::BackgroundColor{style::kFieldBackground}).id();

    Node list_node = column();
    list_node.flex_grow = 1;
    // A basis of 0 with growth makes the list as wide as the space the scrollbar leaves, whatever
    // the length of its texts.
    list_node.flex_basis = Val::px(0);
    list_node.overflow = {engine::ui::OverflowAxis::Clip, engine::ui::OverflowAxis::Scroll};
    const Entity list = commands.spawn(ShopList{}, list_node, engine::ui::ScrollPosition{}).id();
    commands.entity(list).observe([list](engine::Trigger<Pointer<engine::ui::Scroll>> t,
                                         engine::Query<engine::Mut<engine::ui::ScrollPosition>,
                                                       const engine::ui::ComputedNode&>
                                             lists) {
        // Keeps the turn from also reaching whatever lies around the list.
        t.propagate(false);
        auto found = lists.get(list);
        if (!found) return;
        auto& [scroll, computed] = *found;
        // The computed sizes are multiplied by this to bring them into the logical pixels of the
        // scroll offset: at a scale factor of 2, a content height of 360 becomes 180.
        const float inv = computed.inverse_scale_factor;
        // The requested position, not the laid-out one: several turns may
        // come in one frame, before layout has applied the first.
        const float y = scrolled(scroll->offset.y, t->event, computed.content_size.y * inv, computed.size.y * inv);
        // At either end of the list the clamped position equals the old one, and then nothing is
        // marked as changed. The horizontal offset is passed through.
        scroll.set_if_neq({{scroll.get().offset.x, y}});
    });

    Node bar;
    bar.height = Val::percent(100);
    bar.min_width = Val::px(10);
    Node thumb;
    thumb.width = Val::percent(100);
    thumb.border = Sides::all(Val::px(1));
    const Entity scrollbar = commands
                                 .spawn(bar, engine::ui::BackgroundColor{style::kFieldBackground},
                                        engine::ui::Scrollbar{list, 10})
                                 .id();
    commands.entity(scrollbar).with_children([&](engine::ChildSpawner& c) {
        c.spawn(engine::ui::ScrollbarThumb{}, thumb, style::raised_bevel(),
                engine::ui::BackgroundColor{style::kThumbGrey});
    });
    commands.entity(list_frame).add_child(list).add_child(scrollbar);
    return list_frame;
}

Entity spawn_search_row(engine::Commands& commands, const assets::GameUiAssets& assets) {
    Node row = full_width_row();
    row.margin.top = Val::px(4);
    row.margin.bottom = Val::px(4);
    const Entity search_row = commands.spawn(row).id();

    Node box_node;
    box_node.height = Val::px(20);
    box_node.flex_grow = 1;
    box_node.padding = {Val::px(3), Val::px(3), Val::px(2), Val::px(2)};
    box_node.border = Sides::all(Val::px(1));
    box_node.overflow = engine::ui::Overflow::both(engine::ui::OverflowAxis::Clip);
    const Entity box =
        commands.spawn(box_node, style::sunken_bevel(), engine::ui::BackgroundColor{style::kFieldBackground}).id();

    engine::ui::TextInputStyle field_style;
    field_style.text_color = Color::white();
    field_style.caret_color = Color::white();
    field_style.placeholder = "Type to search";
    field_style.placeholder_color = kPromptGrey;
    Node field_node;
    field_node.width = Val::percent(100);
    field_node.height = Val::percent(100);
    const Entity field = spawn_text(commands, assets, "", Color::white(), style::kFontSize, field_node);
    // ShopSearch is the mark by which read_search and the clear button below find this field.
    commands.entity(field).insert(ShopSearch{}, engine::ui::TextInputField{}, std::move(field_style));
    commands.entity(box).add_child(field);

    const Entity clear = spawn_close_picture_button(commands, assets, 20);
    // Takes the place of the Node that spawn_close_picture_button has set, so size and border are
    // repeated here and only the left margin is new.
    commands.entity(clear).insert(Node{[] {
        Node n;
        n.width = Val::px(20);
        n.height = Val::px(20);
        n.margin.left = Val::px(3);
        n.border = Sides::all(Val::px(1));
        return n;
    }()});
    commands.entity(clear).observe(
        [](engine::Trigger<Pointer<engine::ui::Click>>,
           engine::Query<engine::Mut<engine::ui::TextInputEdits>, engine::With<ShopSearch>> fields) {
            auto edits = fields.single();
            if (!edits) return;
            auto& queue = edits->edit().queue;
            // The edits are queued on the field, not made on ShopWindow: the field empties itself,
            // and read_search picks up the new text as it would after typing. SelectAll must come
            // first, since Delete works on what is selected.
            queue.push_back(engine::ui::TextEdit::SelectAll);
            queue.push_back(engine::ui::TextEdit::Delete);
        });
    commands.entity(search_row).add_child(box).add_child(clear);
    return search_row;
}

// Starts with the range 1 to 1, which allows no choice; refresh_window sets the real end once an
// offer is selected. The observer below writes only the slider's value, from which refresh_window
// takes amount and price.
Entity spawn_amount_slider(engine::Commands& commands) {
    Node node;
    node.width = Val::percent(100);
    node.height = Val::px(12);
    node.margin.bottom = Val::px(4);
    engine::ui::Slider slider;
    slider.value = 1;
    slider.start = 1;
    slider.end = 1;
    slider.step = 1;
    slider.precision = 0;
    slider.track_click = engine::ui::TrackClick::Snap;
    const Entity e = game_ui::slider::spawn_slider(commands, slider, node, game_ui::slider::ThumbLook::Raised);
    commands.entity(e).insert(ShopSlider{});
    // The value the pointer asks for, kept within the range.
    commands.entity(e).observe([e](engine::Trigger<engine::ui::SliderValueChange> t,
                                   engine::Query<engine::Mut<engine::ui::Slider>> sliders) {
        auto slider = sliders.get(e);
        if (!slider) return;
        const engine::ui::Slider& s = slider->get();
        // std::clamp needs its lower bound not to exceed the upper one, so the ends are put in
        // order first. A value that is no number, or is infinite, goes to the lower end.
        const float lo = std::min(s.start, s.end), hi = std::max(s.start, s.end);
        const float v = std::isfinite(t->value) ? std::clamp(t->value, lo, hi) : lo;
        if (s.value != v) slider->edit().value = v;
    });
    return e;
}

Entity spawn_readout(engine::Commands& commands, const assets::GameUiAssets& assets, std::string label,
                     ReadoutKind kind) {
    const Entity row = commands.spawn(full_width_row()).id();
    Node label_node;
    // The same fixed width in each readout row makes the three values line up.
    label_node.width = Val::px(52);
    label_node.flex_shrink = 0;
    const Entity value = spawn_line_text(commands, assets, "", Color::white(), style::kFontSize);
    // Starts empty; refresh_window fills it, choosing the text by this kind.
    commands.entity(value).insert(Readout{kind});
    const Entity label_text = spawn_line_text(commands, assets, std::move(label), style::kTextGrey, style::kFontSize);
    commands.entity(label_text).insert(label_node);
    commands.entity(row).add_child(label_text).add_child(value);
    return row;
}

// Sends what ShopWindow and the slider hold at the moment of the click, and nothing while no offer
// is selected. Money and goods are not touched here: they change when the server's next Shop
// message replaces ShopState.
void send_trade(Entity root, engine::Query<const ShopWindow&>& windows,
                engine::Query<const engine::ui::Slider&, engine::With<ShopSlider>>& sliders, engine::Commands& commands) {
    const ShopWindow* window = windows.get(root);
    const engine::ui::Slider* slider = sliders.single();
    if (!window || !slider || !window->selected) return;
    // The slider's value is a float that may be out of range or not finite; ok_amount turns it
    // into a byte of at least 1.
    const std::uint8_t amount = ok_amount(*slider);
    const network::messages::ItemId item{window->selected->item_id};
    const std::uint8_t subtype = window->selected->subtype;
    if (window->tab == ShopTab::Buy)
        commands.trigger(network::systems::SendMessage{network::messages::ShopBuy{item, subtype, amount}});
    else
        commands.trigger(network::systems::SendMessage{network::messages::ShopSell{item, subtype, amount}});
}

Entity spawn_bottom_row(engine::Commands& commands, const assets::GameUiAssets& assets, Entity root) {
    const Entity row = commands.spawn(full_width_row()).id();
    Node readouts_node = column(3);
    readouts_node.flex_grow = 1;
    const Entity readouts = commands.spawn(readouts_node).id();
    commands.entity(readouts)
        .add_child(spawn_readout(commands, assets, "Amount:", ReadoutKind::Amount))
        .add_child(spawn_readout(commands, assets, "Price:", ReadoutKind::Price))
        .add_child(spawn_readout(commands, assets, "Gold:", ReadoutKind::Gold));

    Node right = column(4);
    right.align_items = AlignItems::End;
    const Entity right_column = commands.spawn(right).id();
    Node icon_box;
    icon_box.width = Val::px(34);
    icon_box.height = Val::px(34);
    icon_box.border = Sides::all(Val::px(1));
    const Entity icon = commands
                            .spawn(SelectedIcon{}, icon_box, style::sunken_bevel(),
                                   engine::ui::BackgroundColor{style::kFieldBackground})
                            .id();
    const Entity ok = button::spawn_panel_button(commands, "Ok", std::nullopt, assets, button::ButtonSize{40, 20});
    // An observer has its own queries, so they are handed on to send_trade by reference; root
    // tells it which window's selection to use.
    commands.entity(ok).observe([root](engine::Trigger<Pointer<engine::ui::Click>>,
                                       engine::Query<const ShopWindow&> windows,
                                       engine::Query<const engine::ui::Slider&, engine::With<ShopSlider>> sliders,
                                       engine::Commands c) { send_trade(root, windows, sliders, c); });
    commands.entity(right_column).add_child(icon).add_child(ok);
    commands.entity(row).add_child(readouts).add_child(right_column);
    return row;
}

// One offer's row; `selected` gives it the highlight at once.
Entity spawn_line(engine::Commands& commands, const assets::GameUiAssets& assets, const IconSources& sources,
                  Entity root, const VisibleOffer& offer, bool selected) {
    Node node = full_width_row();
    node.height = Val::px(kLineHeight);
    // Without this the column would squeeze the rows into the frame's height instead of
    // overflowing it, and there would be nothing to scroll.
    node.flex_shrink = 0;
    node.padding = Sides::all(Val::px(2));
    node.column_gap = Val::px(4);
    // Fixed when the row is built and captured by its observer. A row cannot learn later that it
    // has become affordable, which is why refresh_window keeps the same test in the line signature
    // and rebuilds the rows when it flips.
    const bool enabled = offer.max_amount != 0;
    const OfferKey key{offer.item_id, offer.subtype};
    const Entity row = commands
                           .spawn(OfferLine{offer.item_id, offer.subtype}, node,
                                  engine::ui::BackgroundColor{selected ? style::kSelectedRow : Color::transparent()})
                           .id();

    Node texts_node = column();
    texts_node.flex_grow = 1;
    // Lets the text column take what the icon leaves; a long name is then clipped instead of
    // widening the row.
    texts_node.flex_basis = Val::px(0);
    texts_node.justify_content = JustifyContent::Center;
    texts_node.overflow = engine::ui::Overflow::both(engine::ui::OverflowAxis::Clip);
    const Entity texts = commands.spawn(texts_node).id();
    const Color color = enabled ? Color::white() : style::kDisabledTextGrey;
    // The weight is in hundredths of an ounce: 1805 gives "18.05 oz", and the two-digit padding
    // makes 5 come out as "0.05 oz", not "0.5 oz".
    const std::string price = fmt::format("Price {}, {}.{:02} oz", format_thousands(offer.price), offer.weight / 100,
                                          offer.weight % 100);
    commands.entity(texts)
        .add_child(spawn_line_text(commands, assets, offer.name, color, style::kFontSize))
        .add_child(spawn_line_text(commands, assets, price, color, kPriceFontSize));

    commands.entity(row)
        .add_child(spawn_offer_icon(commands, sources, offer.item_id, offer.subtype))
        .add_child(texts);
    commands.entity(row).observe([root, key, enabled](engine::Trigger<Pointer<engine::ui::Click>> t,
                                                      engine::Query<engine::Mut<ShopWindow>> windows) {
        // A greyed row can be neither selected nor traded; other mouse buttons do nothing on any
        // row.
        if (t->event.button != engine::input::MouseButton::Left || !enabled) return;
        auto window = windows.get(root);
        if (!window || window->get().selected == key) return;
        window->edit().selected = key;
    });
    return row;
}

void despawn_children(engine::Commands& commands, const engine::Children* children) {
    // Null means that the container has no children yet, as in a list that has not been filled.
    if (!children) return;
    for (Entity child : *children) commands.despawn(child);
}

bool same_bevel(const engine::ui::BorderColor& a, const engine::ui::BorderColor& b) {
    return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom;
}

// Compares before writing, because refresh_window calls this every frame and an unchanged text
// must not count as changed. A text without sections gets one first.
void write_text(engine::Mut<engine::text::Text>& text, const std::string& value) {
    const auto& sections = text.get().sections;
    if (!sections.empty() && sections[0].text == value) return;
    auto& t = text.edit();
    if (t.sections.empty()) t.sections.emplace_back();
    t.sections[0].text = value;
}

}  // namespace

// ---- the offers ---------------------------------------------------------------------

std::string_view fluid_name(std::uint8_t subtype) {
    // Subtype 1 is "water" and 20 is "chocolate". 0 and anything above 20 give an empty view,
    // which offer_name takes as "no fluid".
    return subtype >= 1 && subtype <= kFluids.size() ? kFluids[subtype - 1] : std::string_view{};
}

// Falls back to the number when the configs are not loaded, the item is unknown or it has no name:
// id 7 becomes "item 7". A config named "vial" with subtype 1 becomes "vial of water".
std::string offer_name(const core::items::ItemConfigs* items, std::uint16_t item_id, std::uint8_t subtype) {
    const core::items::SharedItemConfig config = items ? items->get(item_id) : nullptr;
    std::string name = config && config->name ? *config->name : fmt::format("item {}", item_id);
    if (const std::string_view fluid = fluid_name(subtype); !fluid.empty()) name = fmt::format("{} of {}", name, fluid);
    return name;
}

// Trims by code point, not by byte, and keeps white space between words: "  Magic Sword " becomes
// "magic sword". A search of nothing but white space becomes empty, which collect_visible_offers
// treats as no filter.
std::string normalise_search(std::string_view search) {
    const auto decoded = engine::text::decode_utf8(search);
    std::size_t first = 0, last = decoded.size();
    while (first < last && is_space(decoded[first].code_point)) ++first;
    while (last > first && is_space(decoded[last - 1].code_point)) --last;
    return lower_case(decoded, first, last);
}

// Keeps the order of the server's list, duplicates included. An offer that is traded on this tab
// and matches the search is listed even if none of it can be traded now; its max_amount is then 0
// and spawn_line greys it.
std::vector<VisibleOffer> collect_visible_offers(const state::OpenShop& shop, ShopTab tab, std::string_view search,
                                                 const core::items::ItemConfigs* items, std::uint32_t capacity) {
    const std::string needle = normalise_search(search);
    std::vector<VisibleOffer> visible;
    for (const state::ShopOffer& offer : shop.offers) {
        const std::uint32_t price = tab == ShopTab::Buy ? offer.buy : offer.sell;
        // A price of 0 means that the merchant does not trade the item on this side. Skipping it
        // here also protects the division by price below.
        if (price == 0) continue;
        std::string name = offer_name(items, offer.item_id.value, offer.subtype);
        // Matches anywhere in the name, and the fluid is part of the name, so "wat" finds "vial of
        // water". Both sides have gone through the same lowering.
        if (!needle.empty() && lower_case(name).find(needle) == std::string::npos) continue;
        std::uint64_t most = 0;
        if (tab == ShopTab::Sell) {
            const auto held = shop.goods.find({offer.item_id.value, offer.subtype});
            // An item missing from the goods counts as none held.
            most = held == shop.goods.end() ? 0 : held->second;
        } else {
            // With 250 money, a price of 100, a weight of 1800 and a capacity of 10000, money
            // allows 2 and capacity 5, so most is 2. Capacity must be in the same unit as weight.
            // A weightless item is bounded by money alone.
            most = shop.money / price;
            if (offer.weight != 0) most = std::min<std::uint64_t>(most, capacity / offer.weight);
        }
        // The limit is applied in 64 bits before narrowing; a bare cast would wrap 70000 round to
        // 4464.
        visible.push_back({std::move(name), offer.item_id.value, offer.subtype, price, offer.weight,
                           static_cast<std::uint16_t>(std::min<std::uint64_t>(most, kMaxAmount))});
    }
    return visible;
}

// ---- the amount ---------------------------------------------------------------------

SliderSetting slider_setting(std::optional<std::uint16_t> most, bool new_selection, ShopTab tab, float current) {
    const float end = most ? std::max<float>(*most, 1) : 1;
    float wanted = new_selection ? (tab == ShopTab::Sell ? end : 1) : current;
    if (!std::isfinite(wanted)) wanted = 1;
    return {end, std::clamp(wanted, 1.0f, end)};
}

// Gives a whole amount from 1 to 255, whatever the slider holds. An end of 300 limits it to 255;
// an end that is NaN or below 1 limits it to 1. Then 2.5 sends 3 if the limit allows, 0.2 sends 1,
// and a value that is not finite sends the limit itself.
std::uint8_t ok_amount(const engine::ui::Slider& slider) {
    const float end = std::isnan(slider.end) ? 0.0f : slider.end;
    const float upper = std::max(std::min(std::clamp(std::trunc(end), 0.0f, 65535.0f), 255.0f), 1.0f);
    if (!std::isfinite(slider.value)) return static_cast<std::uint8_t>(upper);
    return static_cast<std::uint8_t>(std::clamp(std::round(slider.value), 1.0f, upper));
}

// A positive dy moves towards the top. For content 180 and visible 108 the furthest position is
// 72, so from 36 a dy of -36 gives 72 and another leaves it there. The old position is clamped
// first, so that after the list has grown shorter the turn counts from the real end. Content that
// fits gives 0.
float scrolled(float position, const engine::ui::Scroll& turn, float content, float visible) {
    const float max = std::max(content - visible, 0.0f);
    const float dy = turn.pixels(kWheelLine).y;
    return std::clamp(std::clamp(position, 0.0f, max) - dy, 0.0f, max);
}

// ---- icons and the dialog ---------------------------------------------------------------

Entity spawn_shop_icon(engine::Commands& commands, const IconSources& sources, std::uint16_t item_id,
                       std::uint32_t count) {
    // Every path returns an entity, so callers can add it as a child without a test. If the
    // configs, appearances or layouts are absent, or the item is unknown, the result is an empty
    // box of icon size, which keeps the row's layout. An item that is known but has no appearance
    // is logged too.
    const core::items::SharedItemConfig config = sources.items ? sources.items->get(item_id) : nullptr;
    if (config && sources.appearances && sources.layouts) {
        if (sources.appearances->items.contains(item_id)) {
            auto item = std::make_shared<const core::items::TileItem>(
                core::items::TileItem{config, static_cast<std::uint8_t>(std::min<std::uint32_t>(count, 255))});
            const Entity icon =
                items::ui_item::spawn_item_icon(commands, item, *sources.appearances, *sources.layouts, sources.font);
            // Leaves clicks to the row or box beneath, whose observer does the selecting.
            commands.entity(icon).insert(engine::ui::Pickable::ignore());
            return icon;
        }
        logger()->error("item {} has no sprite; its shop icon stays empty", item_id);
    }
    Node empty;
    empty.width = Val::px(items::ui_item::kIconSize);
    empty.height = Val::px(items::ui_item::kIconSize);
    empty.flex_shrink = 0;
    return commands.spawn(empty, engine::ui::Pickable::ignore()).id();
}

Entity spawn_offer_icon(engine::Commands& commands, const IconSources& sources, std::uint16_t item_id,
                        std::uint8_t subtype) {
    const core::items::SharedItemConfig config = sources.items ? sources.items->get(item_id) : nullptr;
    const bool fluid_container = config && config->has(core::items::ItemFlag::LiquidContainer);
    // For a liquid container the subtype goes in as the count, so that the icon depends on the
    // fluid; other items are drawn as a single piece.
    return spawn_shop_icon(commands, sources, item_id, fluid_container ? subtype : 1);
}

// The marker component is inserted on the frame, and that same entity is the root which the tab,
// row and Ok observers look up. The parts are added in the order in which they stand from top to
// bottom.
Entity spawn_window(engine::Commands& commands, const assets::GameUiAssets& assets, const IconSources& sources,
                    std::string npc_name, float left) {
    Node frame;
    frame.position_type = engine::ui::PositionType::Absolute;
    frame.left = Val::px(left);
    frame.top = Val::px(kDialogTop);
    frame.width = Val::px(kDialogWidth);
    frame.border = Sides::all(Val::px(2));
    frame.flex_direction = FlexDirection::Column;
    const modal::DialogPanel panel = floating::FloatingDialog::spawn(commands, assets, "NPC Trade", frame);
    const Entity root = panel.frame;
    ShopWindow window;
    // Kept to tell later trades apart: open_or_close_window compares it with the name in
    // ShopState.
    window.npc_name = std::move(npc_name);
    commands.entity(root).insert(std::move(window));
    commands.entity(panel.content)
        .add_child(spawn_header(commands, assets, sources, root))
        .add_child(spawn_list_frame(commands))
        .add_child(spawn_search_row(commands, assets))
        .add_child(spawn_amount_slider(commands))
        .add_child(spawn_bottom_row(commands, assets, root));
    return root;
}

// ---- systems ---------------------------------------------------------------------------

void open_or_close_window(engine::Res<state::ShopState> state, engine::Query<Entity, const ShopWindow&> windows,
                          engine::Res<assets::GameUiAssets> assets, engine::OptRes<core::items::ItemConfigs> items,
                          engine::OptRes<core::sprite::Appearances> appearances,
                          engine::OptResMut<AtlasLayouts> layouts,
                          engine::OptRes<engine::window::PrimaryWindow> window, engine::Commands commands) {
    if (!state.is_changed()) return;
    const auto& shop = state->shop;
    bool open = false;
    for (auto [e, w] : windows) {
        // A new message from the same merchant, as after a purchase, keeps the dialog with its
        // tab, search and selection; refresh_window brings in the new offers. For another
        // merchant, or no trade at all, the dialog goes, and a new one is spawned below if a trade
        // is open.
        if (shop && shop->npc_name == w.npc_name) {
            open = true;
        } else {
            commands.despawn(e);
        }
        break;  // the first window found decides
    }
    if (open || !shop) return;
    // Without a primary window the width counts as 0. The dialog is centred, and where the game
    // window is narrower than the dialog its left edge stays at 0 instead of going negative.
    const float width = window ? static_cast<float>(window->width) : 0.0f;
    IconSources sources{items.get(), appearances.get(), nullptr, assets->font_bold};
    if (layouts) sources.layouts = &layouts->bypass_change_detection();
    spawn_window(commands, *assets, sources, shop->npc_name, std::max((width - kDialogWidth) / 2, 0.0f));
}

void read_search(engine::Query<engine::Mut<ShopWindow>> windows,
                 engine::Query<const engine::ui::TextInputField&, engine::With<ShopSearch>,
                               engine::Changed<engine::ui::TextInputField>>
                     fields) {
    auto window = windows.single();
    const engine::ui::TextInputField* field = fields.single();
    // The query yields the field only after a change to it. The texts are still compared, since
    // the component may be marked as changed while its text is the same.
    if (!window || !field || window->get().search == field->text) return;
    window->edit().search = field->text;
}

// Runs each frame while the player is in the game, and does nothing without both a dialog and a
// trade. The offers come first and the selection is checked against them, since rows, icon,
// highlights, slider and readouts all depend on both. ShopWindow is written last, because the
// steps before compare with what it remembers of the last drawing.
void refresh_window(engine::Res<state::ShopState> state, engine::OptRes<player::components::PlayerInventory> inventory,
                    engine::OptRes<core::items::ItemConfigs> items,
                    engine::OptRes<core::sprite::Appearances> appearances, engine::OptResMut<AtlasLayouts> layouts,
                    engine::Res<assets::GameUiAssets> assets, engine::Query<Entity, engine::Mut<ShopWindow>> windows,
                    engine::Query<Entity, const engine::Children*, engine::With<ShopList>> lists,
                    engine::Query<Entity, const engine::Children*, engine::With<SelectedIcon>> icon_boxes,
                    RowLooks rows, TabLooks tabs, ReadoutTexts readouts, ShopSliders sliders,
                    engine::Commands commands) {
    auto found = windows.single();
    if (!found || !state->shop) return;
    auto& [root, window] = *found;
    const state::OpenShop& shop = *state->shop;
    const ShopWindow& w = window.get();

    const std::vector<VisibleOffer> offers =
        collect_visible_offers(shop, w.tab, w.search, items.get(), inventory ? inventory->capacity : 0);
    // A merchant may list one item more than once (at other prices): the
    // selected offer is the first listed one of its key that can be traded.
    const auto tradable = [&](const std::optional<OfferKey>& key) -> const VisibleOffer* {
        if (!key) return nullptr;
        for (const VisibleOffer& o : offers)
            if (o.item_id == key->item_id && o.subtype == key->subtype && o.max_amount != 0) return &o;
        return nullptr;
    };
    // A selection goes once no offer of its key is listed and can be traded.
    std::optional<OfferKey> selected = w.selected;
    const VisibleOffer* chosen = tradable(selected);
    // This happens when the search hides the offer, the money no longer reaches, or the last piece
    // has been sold. The steps below then treat it as nothing selected.
    if (!chosen) selected.reset();
    const auto is_selected = [&](std::uint16_t item_id, std::uint8_t subtype) {
        return selected && selected->item_id == item_id && selected->subtype == subtype;
    };

    // The atlas store versions each asset it holds; nothing watches the
    // store itself, so adding an icon's layout marks nothing.
    IconSources sources{items.get(), appearances.get(), nullptr, assets->font_bold};
    if (layouts) sources.layouts = &layouts->bypass_change_detection();

    // Rows: rebuilt only when which offers show, or which can be traded, changed.
    std::vector<LineSignature> signature;
    signature.reserve(offers.size());
    // The third value is the test that spawn_line uses for `enabled`, so a row that turns
    // affordable is built again with an observer that accepts clicks.
    for (const VisibleOffer& o : offers) signature.push_back({o.item_id, o.subtype, o.max_amount != 0});
    std::optional<std::vector<LineSignature>> rebuilt;
    if (signature != w.shown_lines) {
        // `rebuilt` is set only if the list was found; otherwise shown_lines stays old and the
        // next frame tries again.
        if (auto list = lists.single()) {
            auto [list_entity, children] = *list;
            despawn_children(commands, children);
            // The new rows exist only once the commands are applied, so the highlight loop below
            // cannot reach them in this frame. That is why spawn_line is told whether its row is
            // selected.
            for (const VisibleOffer& o : offers)
                commands.entity(list_entity)
                    .add_child(spawn_line(commands, *assets, sources, root, o, is_selected(o.item_id, o.subtype)));
            rebuilt = std::move(signature);
        }
    }

    // The selected offer's icon.
    bool icon_replaced = false;
    // The box is emptied when the selection goes and refilled when it changes. As with the rows,
    // icon_for is updated only if the box was found.
    if (w.icon_for != selected) {
        if (auto box = icon_boxes.single()) {
            auto [box_entity, children] = *box;
            despawn_children(commands, children);
            if (selected)
                commands.entity(box_entity)
                    .add_child(spawn_offer_icon(commands, sources, selected->item_id, selected->subtype));
            icon_replaced = true;
        }
    }

    // Highlights: the selected row, the chosen tab pressed in.
    for (auto [line, background] : rows) {
        const Color want = is_selected(line.item_id, line.subtype) ? style::kSelectedRow : Color::transparent();
        if (background.get().color != want) background.edit().color = want;
    }
    for (auto [tab, border] : tabs) {
        const engine::ui::BorderColor want = tab.tab == w.tab ? style::sunken_bevel() : style::raised_bevel();
        if (!same_bevel(border.get(), want)) border.set(want);
    }

    // The amount: a new selection starts the slider afresh.
    const bool new_selection = selected != w.slider_for;
    std::uint32_t amount = 1;
    if (auto slider = sliders.single()) {
        const engine::ui::Slider& now = slider->get();
        const SliderSetting want = slider_setting(chosen ? std::optional(chosen->max_amount) : std::nullopt,
                                                  new_selection, w.tab, now.value);
        // Compared field by field, so a slider that already fits is not marked as changed every
        // frame.
        if (now.start != 1 || now.end != want.end || now.value != want.value) {
            engine::ui::Slider& s = slider->edit();
            s.start = 1;
            s.end = want.end;
            s.value = want.value;
        }
        // Taken from the wanted value, so that the readouts match the corrected slider in the same
        // frame. Rounds as ok_amount does: 2.5 with an end of 10 is shown as 3 and sent as 3.
        amount = static_cast<std::uint32_t>(std::lround(want.value));
    }

    const std::string amount_text = chosen ? std::to_string(amount) : std::string();
    // Widened before multiplying: 50,000,000 times 100 is 5,000,000,000, which does not fit in 32
    // bits.
    const std::string price_text =
        chosen ? format_thousands(static_cast<std::uint64_t>(chosen->price) * amount) : std::string();
    const std::string gold_text = format_thousands(shop.money);
    for (auto [readout, text] : readouts) {
        switch (readout.kind) {
            case ReadoutKind::Amount: write_text(text, amount_text); break;
            case ReadoutKind::Price: write_text(text, price_text); break;
            case ReadoutKind::Gold: write_text(text, gold_text); break;
        }
    }

    // From here on `w` shows the new values, as it refers to the same component. The guard keeps
    // ShopWindow from counting as changed in frames in which nothing was redrawn or deselected.
    if (selected != w.selected || rebuilt || icon_replaced || new_selection) {
        ShopWindow& out = window.edit();
        out.selected = selected;
        if (rebuilt) out.shown_lines = std::move(*rebuilt);
        if (icon_replaced) out.icon_for = selected;
        out.slider_for = selected;
    }
}

void sync_shop_slider(
    engine::Query<const engine::ui::Slider&, const engine::ui::ComputedNode&, const engine::Children&,
                  engine::With<ShopSlider>>
        sliders,
    game_ui::slider::ThumbNodes thumbs) {
    // Comes after refresh_window in the chain, so the thumb is placed by the range and value just
    // settled there.
    for (auto [s, track, children] : sliders) game_ui::slider::place_thumbs(s, track, children, thumbs);
}

void on_close_clicked(engine::Trigger<floating::FloatingDialogClosed> event,
                      engine::Query<Entity, engine::With<ShopWindow>> windows, engine::ResMut<state::ShopState> state,
                      engine::Commands commands) {
    // Other floating dialogs raise the same event; closing one of them must not end the trade.
    if (!windows.contains(event->dialog)) return;
    // The player ends the trade here, so the server has to be told; when the server ends it,
    // on_shop_closed sends nothing.
    commands.trigger(network::systems::SendMessage{network::messages::CloseShop{}});
    // Without this the state would still hold a trade with no dialog, and its next change could
    // open the window again. Once open_or_close_window sees the change, it finds no trade and
    // spawns nothing.
    state.edit().shop.reset();
    commands.despawn(event->dialog);
}

}  // namespace game_ui::shop::window
