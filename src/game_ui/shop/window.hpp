#pragma once
// The "NPC Trade" dialog: a floating dialog that exists while the server
// keeps a trade open. Two tabs ("Buy", "Sell"), a search field, a scrolling
// list of the chosen tab's offers, an amount slider, the "Amount:", "Price:"
// and "Gold:" readouts, the selected offer's icon and "Ok", which sends a
// purchase or a sale and leaves the dialog open for whatever the server
// sends next.
//
// Four chained update systems keep it: open_or_close_window spawns or drops
// the dialog when ShopState changes, read_search copies the typed search,
// refresh_window rebuilds what changed (rows only when their signature
// changed, the icon only when the selection did, texts, borders and the
// slider only where they differ) and sync_shop_slider places the thumb. The
// dialog's own choices (tab, search, selection, amount) live on its
// ShopWindow and survive every update of the same merchant's trade.
#include "engine/asset/assets.hpp"
#include "engine/asset/types.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/text/components.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text_input.hpp"
#include "engine/window/window.hpp"
#include "src/shared/core/item_config.hpp"
#include "src/core/sprite/appearances.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/game_ui/floating.hpp"
#include "src/shared/game_ui/slider.hpp"
#include "src/game_ui/shop/state.hpp"
#include "src/shared/player/components.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game_ui::shop::window {

using state::OfferKey;

enum class ShopTab : std::uint8_t { Buy = 0, Sell = 1 };

// A row as it was built: its offer and whether it could be traded.
struct LineSignature {
    std::uint16_t item_id = 0;
    std::uint8_t subtype = 0;
    bool enabled = false;
    friend bool operator==(const LineSignature&, const LineSignature&) = default;
};

// On the dialog's root; one dialog at most.
struct ShopWindow {
    std::string npc_name;
    std::string search;  // as typed, untrimmed
    std::vector<LineSignature> shown_lines;
    std::optional<OfferKey> selected;
    std::optional<OfferKey> slider_for;  // the selection the slider was last set up for
    std::optional<OfferKey> icon_for;    // the selection the icon box shows
    ShopTab tab = ShopTab::Buy;
};

// Markers of the dialog's parts.
struct ShopList {};
struct ShopSearch {};
struct ShopSlider {};
struct SelectedIcon {};
struct TabButton {
    ShopTab tab = ShopTab::Buy;
};
struct OfferLine {
    std::uint16_t item_id = 0;
    std::uint8_t subtype = 0;
};
enum class ReadoutKind : std::uint8_t { Amount = 0, Price = 1, Gold = 2 };
struct Readout {
    ReadoutKind kind = ReadoutKind::Amount;
};

inline constexpr float kDialogWidth = 190;
inline constexpr float kDialogTop = 60;
inline constexpr float kRowHeight = 36;
inline constexpr std::uint16_t kMaxAmount = 100;
// The header's currency icon: a pile of gold coins.
inline constexpr std::uint16_t kGoldCoinId = 3031;

// ---- the offers a tab shows --------------------------------------------------

// An offer as the list shows it, computed every frame.
struct VisibleOffer {
    std::string name;
    std::uint16_t item_id = 0;
    std::uint8_t subtype = 0;
    std::uint32_t price = 0;
    std::uint32_t weight = 0;
    std::uint16_t max_amount = 0;  // 0..100; 0 cannot be traded
    friend bool operator==(const VisibleOffer&, const VisibleOffer&) = default;
};

// The fluid of subtypes 1..20 ("water" .. "chocolate"); empty otherwise.
std::string_view fluid_name(std::uint8_t subtype);

// The catalogue name ("item {id}" when the catalogue lacks one), with
// " of {fluid}" for subtypes 1..20 whatever the item is.
std::string offer_name(const core::items::ItemConfigs* items, std::uint16_t item_id, std::uint8_t subtype);

// The search as it is matched: surrounding white space removed, lower case.
std::string normalise_search(std::string_view search);

// The offers of `tab` in stored order: priced on that tab, matching the
// search, each with how many can be traded: on Sell what the goods hold, on
// Buy what the money pays for and (for a weight) `capacity` carries; at
// most 100.
std::vector<VisibleOffer> collect_visible_offers(const state::OpenShop& shop, ShopTab tab, std::string_view search,
                                                 const core::items::ItemConfigs* items, std::uint32_t capacity);

// ---- the amount ----------------------------------------------------------------

// The range's end and the value the slider is set to for a selection whose
// `max_amount` is `most` (none without a selection): a new selection starts
// at everything (Sell) or 1 (Buy), an old one keeps `current` within 1..end.
struct SliderSetting {
    float end = 1;
    float value = 1;
    friend bool operator==(const SliderSetting&, const SliderSetting&) = default;
};
SliderSetting slider_setting(std::optional<std::uint16_t> most, bool new_selection, ShopTab tab, float current);

// The amount "Ok" sends for a slider: its value rounded, within 1 and the
// range's end limited to 1..255 (the end when the value is not a number).
std::uint8_t ok_amount(const engine::ui::Slider& slider);

// A list's scroll position after a wheel turn (positive away from the
// user): 36 px a line, pixels as they came, within 0..max(content − visible, 0).
// `position` is the requested one, which lies past the end once the list
// got shorter; the turn moves from where layout shows the list.
float scrolled(float position, const engine::ui::Scroll& turn, float content, float visible);

// ---- icons and the dialog -------------------------------------------------------

// What building an item icon needs; a missing piece gives empty icons.
struct IconSources {
    const core::items::ItemConfigs* items = nullptr;
    const core::sprite::Appearances* appearances = nullptr;
    engine::asset::Assets<engine::asset::TextureAtlasLayout>* layouts = nullptr;
    engine::text::FontHandle font;
};

// The item icon of `count` pieces of the item, transparent to the pointer;
// an empty 32 × 32 node when the catalogue lacks the item or its sprite.
engine::Entity spawn_shop_icon(engine::Commands& commands, const IconSources& sources, std::uint16_t item_id,
                               std::uint32_t count);
// An offer's icon: a fluid container shows its fluid (the subtype), any
// other item one piece.
engine::Entity spawn_offer_icon(engine::Commands& commands, const IconSources& sources, std::uint16_t item_id,
                                std::uint8_t subtype);

// Queues the dialog for `npc_name` at (left, 60) and returns its root.
engine::Entity spawn_window(engine::Commands& commands, const assets::GameUiAssets& assets,
                            const IconSources& sources, std::string npc_name, float left);

// ---- systems, in their chain's order --------------------------------------------

using AtlasLayouts = engine::asset::Assets<engine::asset::TextureAtlasLayout>;

// In frames in which ShopState changed: no shop drops the dialog, another
// merchant replaces it, a new trade spawns one centred on the window.
void open_or_close_window(engine::Res<state::ShopState> state, engine::Query<engine::Entity, const ShopWindow&> windows,
                          engine::Res<assets::GameUiAssets> assets, engine::OptRes<core::items::ItemConfigs> items,
                          engine::OptRes<core::sprite::Appearances> appearances,
                          engine::OptResMut<AtlasLayouts> layouts,
                          engine::OptRes<engine::window::PrimaryWindow> window, engine::Commands commands);

void read_search(engine::Query<engine::Mut<ShopWindow>> windows,
                 engine::Query<const engine::ui::TextInputField&, engine::With<ShopSearch>,
                               engine::Changed<engine::ui::TextInputField>>
                     fields);

// The dialog's parts refresh_window writes.
using RowLooks = engine::Query<const OfferLine&, engine::Mut<engine::ui::BackgroundColor>>;
using TabLooks = engine::Query<const TabButton&, engine::Mut<engine::ui::BorderColor>>;
using ReadoutTexts = engine::Query<const Readout&, engine::Mut<engine::text::Text>>;
using ShopSliders = engine::Query<engine::Mut<engine::ui::Slider>, engine::With<ShopSlider>>;

void refresh_window(engine::Res<state::ShopState> state,
                    engine::OptRes<player::components::PlayerInventory> inventory,
                    engine::OptRes<core::items::ItemConfigs> items,
                    engine::OptRes<core::sprite::Appearances> appearances, engine::OptResMut<AtlasLayouts> layouts,
                    engine::Res<assets::GameUiAssets> assets,
                    engine::Query<engine::Entity, engine::Mut<ShopWindow>> windows,
                    engine::Query<engine::Entity, const engine::Children*, engine::With<ShopList>> lists,
                    engine::Query<engine::Entity, const engine::Children*, engine::With<SelectedIcon>> icon_boxes,
                    RowLooks rows, TabLooks tabs, ReadoutTexts readouts, ShopSliders sliders,
                    engine::Commands commands);

void sync_shop_slider(
    engine::Query<const engine::ui::Slider&, const engine::ui::ComputedNode&, const engine::Children&,
                  engine::With<ShopSlider>>
        sliders,
    game_ui::slider::ThumbNodes thumbs);

// The close button of the shop dialog (and of no other): tells the server,
// forgets the trade and drops the dialog.
void on_close_clicked(engine::Trigger<floating::FloatingDialogClosed> event,
                      engine::Query<engine::Entity, engine::With<ShopWindow>> windows,
                      engine::ResMut<state::ShopState> state, engine::Commands commands);

}  // namespace game_ui::shop::window
