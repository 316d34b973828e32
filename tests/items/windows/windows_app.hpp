/*
 * Builds a client app, headless unless told otherwise, with the item data loaded and the item
 * windows installed, and lets tests act on it and look at the result. Events go in through
 * `server`, which also steps the frames that lay out the answer; intents, sent messages and
 * outdated notices come out through recorders. The lookups search the entity world afresh on each
 * call and mostly answer a missing entity with null, an empty value or 0. An entity kept from an
 * earlier call may be gone after more frames, so look it up again after a step that closes or
 * rebuilds a window.
 */
#pragma once
// The game interface with the item windows over the sample pack, driven as a
// player drives it: the pointer through the window layer, frames stepped.
// Player control is not part of the app: the hover and mode resources stand
// as it leaves them, and tests set them where a gesture would.
#include "src/shared/core/item_config.hpp"
#include "src/core/sprite/appearances.hpp"
#include "src/core/sprite/catalogue.hpp"
#include "src/game_ui/main_ui.hpp"
#include "src/items/container.hpp"
#include "src/shared/items/events.hpp"
#include "src/items/instancing.hpp"
#include "src/items/plugin.hpp"
#include "src/items/inventory.hpp"
#include "src/items/split_dialog.hpp"
#include "src/items/ui_item.hpp"
#include "src/network/events/events.hpp"
#include "src/network/systems/systems.hpp"
#include "src/shared/player/components.hpp"
#include "src/player/interaction/hover.hpp"
#include "src/player/interaction/intent.hpp"
#include "src/player/interaction/mode.hpp"
#include "tests/game_ui/toolkit_app.hpp"

#include "engine/state/state.hpp"
#include "engine/text/components.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace items_test {

namespace msg = network::messages;
using core::items::SharedTileItem;
using core::items::TileItem;
using engine::Entity;
using game_ui_test::Recorder;
using player::interaction::hover::MouseHoverState;
using player::interaction::intent::InteractionIntent;
using player::interaction::mode::InteractionMode;

// The build has to define this macro as a string; the loaders in the constructor take the path as
// their root.
inline const std::filesystem::path kSource = VELMORAN_SOURCE_DIR;

// Sample pack ids.
inline constexpr std::uint16_t kCoins = 200, kFlask = 210, kBackpack = 220, kRune = 230, kApple = 240,
                               kSword = 250;

// The order in the constructor matters: the base creates the app and its asset server, the
// recorders attach next as members, and then the body inserts the resources, adds the item windows
// and loads.
class WindowsApp : public game_ui_test::ToolkitApp {
public:
    // `inventory`: what the player wears when the game is entered; none: the
    // player is not described (no inventory window).
    explicit WindowsApp(std::optional<player::components::PlayerInventory> inventory =
                            player::components::PlayerInventory{{}, 0},
                        engine::window::WindowMode mode = engine::window::WindowMode::Headless)
        : ToolkitApp(mode, 1280, 720) {
        // The appearances are built with the AssetServer, which the base constructor must already
        // have put into the world.
        app.insert_resource(core::sprite::Appearances(
            core::sprite::load_sheets_file(kSource), core::sprite::load_sprites_file(kSource),
            world().resource_unmarked<engine::asset::AssetServer>()));
        app.insert_resource(core::items::load_items_file(kSource));
        app.init_resource<MouseHoverState>();
        app.init_resource<InteractionMode>();
        app.init_resource<items::instancing::ItemState>();
        // With `nullopt` the resource stays out, so `inventory()` must not be used on such an app
        // until something inserts it.
        if (inventory) app.insert_resource(std::move(*inventory));
        items::add_item_windows(app);
        load();
        sent_.clear();  // what entering the game asked for
    }

    // What the client sent, in order.
    std::vector<msg::ClientMessage> sent() const {
        std::vector<msg::ClientMessage> out;
        for (const auto& m : *sent_.seen) out.push_back(m.message);
        return out;
    }
    void clear_sent() { sent_.clear(); }

    // For stackable things `data` is the count: `item(kCoins, 12)` is the stack on which the split
    // dialog opens at 12. Each call makes a new object, so two equal items still have different
    // pointers.
    SharedTileItem item(std::uint16_t id, std::uint8_t data = 1) {
        return std::make_shared<const TileItem>(TileItem{configs().get(id), data});
    }
    const core::items::ItemConfigs& configs() { return *world().resource<core::items::ItemConfigs>(); }
    player::components::PlayerInventory& inventory() {
        return world().resource_mut<player::components::PlayerInventory>()->edit();
    }
    MouseHoverState& hover() { return world().resource_mut<MouseHoverState>()->edit(); }
    InteractionMode& mode() { return world().resource_mut<InteractionMode>()->edit(); }

    // A server event, then frames until it is laid out.
    template <class E>
    void server(const E& event) {
        // The event is triggered straight on the world, with no connection or decoding in between.
        world().trigger(event);
        frames(3);
    }
    // Only builds the event; pass it to `server` to make it happen. `open(7, 8, "Backpack", {})`
    // describes container 7 with eight slots, no items and no parent.
    static network::events::OpenContainer open(std::uint16_t id, std::uint8_t capacity, std::string title,
                                               std::vector<msg::ItemEntry> items, bool has_parent = false) {
        network::events::OpenContainer e;
        e.container_id = msg::ContainerId{id};
        e.capacity = capacity;
        e.has_parent = has_parent;
        e.title = std::move(title);
        e.items = std::move(items);
        return e;
    }

    template <class T>
    std::vector<Entity> all_with() {
        // The matches are copied out first, so a caller can step frames or change the world while
        // going through them.
        std::vector<Entity> out;
        for (const Entity e : world().query<Entity, engine::With<T>>()) out.push_back(e);
        return out;
    }
    template <class T>
    Entity the() {
        const auto found = all_with<T>();
        // This is an EXPECT because an ASSERT cannot be used in a function that returns a value.
        // The test therefore goes on after a failure, with null if there was none or the first if
        // there were several.
        EXPECT_EQ(found.size(), 1u) << "not exactly one such entity";
        return found.empty() ? Entity::null() : found.front();
    }
    std::vector<Entity> children_of(Entity e) {
        std::vector<Entity> out;
        if (const auto* c = world().get<engine::Children>(e)) out.assign(c->begin(), c->end());
        return out;
    }
    std::string text_of(Entity e) {
        const auto* text = world().get<engine::text::Text>(e);
        // Only the first section is read, and a node without text looks the same as one whose text
        // is empty.
        return text && !text->sections.empty() ? text->sections[0].text : std::string();
    }
    // The icon somewhere under `e`, or null.
    Entity icon_under(Entity e) {
        // The search goes depth first and begins with `e` itself, so an icon entity passed in is
        // returned at once.
        if (world().get<items::ui_item::UiItem>(e)) return e;
        for (const Entity c : children_of(e))
            if (const Entity found = icon_under(c); found != Entity::null()) return found;
        return Entity::null();
    }
    // The item id an icon under `e` shows; 0 for none.
    std::uint16_t shown_id(Entity e) {
        const Entity icon = icon_under(e);
        return icon == Entity::null() ? 0 : world().get<items::ui_item::UiItem>(icon)->item->config->id;
    }

    Entity inventory_slot(msg::InventorySlot slot) {
        for (auto [e, ui] : world().query<Entity, const items::inventory::InventorySlotUi&>())
            if (ui.slot == slot) return e;
        return Entity::null();
    }
    // The content roots of the open container windows, by container id.
    Entity container_root(std::uint16_t id) {
        for (auto [e, c] : world().query<Entity, const items::container::LootContainerUI&>())
            if (c.id.value == id) return e;
        return Entity::null();
    }
    // Counts content roots and not window entities, so windows without container content do not
    // add to it.
    std::size_t container_windows() { return world().query<const items::container::LootContainerUI&>().count(); }
    // The window root and its title bar's text showing container `id`.
    Entity window_of(Entity content) {
        // Content and window are linked by an id, not by parentage: the content's reference names
        // the window, and the search finds the UIWindow with that id. Null means that the content
        // has no reference or that its window no longer exists.
        const auto* ref = world().get<game_ui::window::UiWindowRef>(content);
        if (!ref) return Entity::null();
        for (auto [e, w] : world().query<Entity, const game_ui::window::UIWindow&>())
            if (w.id == ref->window) return e;
        return Entity::null();
    }
    std::vector<std::string> texts_under(Entity e) {
        std::vector<std::string> out;
        // A node's own text comes before that of its children, in child order; `title_of` relies
        // on this when it takes the first one.
        if (const auto* t = world().get<engine::text::Text>(e); t && !t->sections.empty())
            out.push_back(t->sections[0].text);
        for (const Entity c : children_of(e)) {
            auto more = texts_under(c);
            out.insert(out.end(), more.begin(), more.end());
        }
        return out;
    }
    // The first node showing `text`.
    Entity labelled(const std::string& text) {
        for (auto [e, t] : world().query<Entity, const engine::text::Text&>())
            if (!t.sections.empty() && t.sections[0].text == text) return e;
        // A miss fails the test, so this cannot be used to check that a text is absent;
        // `container_root` and `inventory_slot` return null quietly.
        ADD_FAILURE() << "no node shows " << text;
        return Entity::null();
    }
    std::string title_of(Entity content) {
        const Entity window = window_of(content);
        // The bar is matched by its direct parent, so each title bar in the world must have a
        // Parent when this runs.
        for (const Entity bar : all_with<game_ui::window::UIWindowTitleBar>())
            if (world().get<engine::Parent>(bar)->get() == window) {
                const auto texts = texts_under(bar);
                return texts.empty() ? std::string() : texts.front();
            }
        return {};
    }

    // The recorders are set up before the constructor body runs, so they already listen during
    // `load()`. Only `sent_` is cleared afterwards; these two keep whatever loading produced.
    Recorder<InteractionIntent> intents{app};
    Recorder<network::events::ClientOutdated> outdated{app};

private:
    // Private, so tests read it through `sent()`, which hands out copies of the bare messages, and
    // reset it with `clear_sent()`.
    Recorder<network::systems::SendMessage> sent_{app};
};

}  // namespace items_test
