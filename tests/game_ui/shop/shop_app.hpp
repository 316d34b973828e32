#pragma once
// The trade dialog in the interface toolkit as the client runs it, over the
// sample pack's catalogues, with every message the dialog sends recorded.
// The server's side comes in as the events the network layer raises.
#include "src/game_ui/shop/state.hpp"
#include "src/game_ui/shop/window.hpp"
#include "src/network/events/events.hpp"
#include "src/network/messages/client_message.hpp"
#include "src/network/systems/systems.hpp"
#include "src/shared/player/components.hpp"
#include "tests/game_ui/sample_catalogues.hpp"
#include "tests/game_ui/toolkit_app.hpp"

#include "engine/hierarchy/hierarchy.hpp"
#include "engine/text/components.hpp"
#include "engine/ui/slider.hpp"

#include <optional>
#include <string>
#include <vector>

namespace game_ui_test {

namespace m = network::messages;
using namespace game_ui::shop::window;
using game_ui::shop::state::ShopState;

// Item ids of the sample pack.
inline constexpr std::uint16_t kFlask = 210;    // a fluid container
inline constexpr std::uint16_t kApple = 240;    // stackable, 4 × 2 piles
inline constexpr std::uint16_t kSword = 250;
inline constexpr std::uint16_t kRune = 230;
inline constexpr std::uint16_t kBackpack = 220;

inline m::ShopOffer offer(std::uint16_t id, std::uint8_t subtype, std::uint32_t weight, std::uint32_t buy,
                          std::uint32_t sell) {
    return {m::ItemId{id}, subtype, weight, buy, sell};
}

// Tobin's stall: apples, flasks of water, swords and runes; the player has
// 1,234 gold, five apples and one sword.
inline m::Shop tobin() {
    m::Shop s;
    s.npc_name = "Tobin";
    s.money = 1234;
    s.offers = {offer(kApple, 0, 150, 3, 1), offer(kFlask, 1, 1000, 12, 0), offer(kSword, 0, 3500, 400, 120),
                offer(kRune, 0, 120, 0, 40)};
    s.goods = {{m::ItemId{kApple}, 0, 5}, {m::ItemId{kSword}, 0, 1}};
    return s;
}

// Finds the trade dialog's parts in a world and reads what they show.
class ShopView {
public:
    explicit ShopView(engine::World& world) : w_(world) {}

    template <class T>
    std::vector<Entity> all() {
        std::vector<Entity> out;
        for (Entity e : w_.query<Entity, engine::With<T>>()) out.push_back(e);
        return out;
    }
    template <class T>
    Entity only() {
        const auto found = all<T>();
        EXPECT_EQ(found.size(), 1u) << "exactly one " << typeid(T).name();
        return found.empty() ? Entity::null() : found.front();
    }
    const ShopWindow* window() {
        const auto windows = all<ShopWindow>();
        return windows.size() == 1 ? w_.get<ShopWindow>(windows.front()) : nullptr;
    }
    Entity dialog() { return only<ShopWindow>(); }

    std::vector<Entity> rows() {
        const auto* kids = w_.get<engine::Children>(only<ShopList>());
        return kids ? std::vector<Entity>(kids->begin(), kids->end()) : std::vector<Entity>{};
    }
    // The texts under `e`, depth first.
    std::vector<std::string> texts_under(Entity e) {
        std::vector<std::string> out;
        if (const auto* text = w_.get<engine::text::Text>(e); text && !text->sections.empty())
            out.push_back(text->sections[0].text);
        if (const auto* kids = w_.get<engine::Children>(e))
            for (Entity k : *kids)
                for (auto& s : texts_under(k)) out.push_back(std::move(s));
        return out;
    }
    // Each row's name line.
    std::vector<std::string> row_names() {
        std::vector<std::string> out;
        for (Entity r : rows()) out.push_back(texts_under(r).at(0));
        return out;
    }
    std::string readout(ReadoutKind kind) {
        for (auto [e, r, text] : w_.query<Entity, const Readout&, const engine::text::Text&>())
            if (r.kind == kind) return text.sections.at(0).text;
        ADD_FAILURE() << "no readout";
        return {};
    }
    Entity tab(ShopTab which) {
        for (auto [e, t] : w_.query<Entity, const TabButton&>())
            if (t.tab == which) return e;
        return Entity::null();
    }
    const engine::ui::Slider& slider() { return *w_.get<engine::ui::Slider>(only<ShopSlider>()); }
    Entity ok_button() {
        // The bottom row's right column: the icon box, then "Ok".
        const auto* parent = w_.get<engine::Parent>(only<SelectedIcon>());
        return (*w_.get<engine::Children>(parent->entity))[1];
    }
    // The search field's box, then the button that clears it.
    Entity clear_button() {
        const Entity box = w_.get<engine::Parent>(only<ShopSearch>())->entity;
        return (*w_.get<engine::Children>(w_.get<engine::Parent>(box)->entity))[1];
    }
    // The title bar's last child.
    Entity close_button() {
        const Entity bar = (*w_.get<engine::Children>((*w_.get<engine::Children>(dialog()))[0]))[0];
        const auto& kids = *w_.get<engine::Children>(bar);
        return kids[kids.size() - 1];
    }

private:
    engine::World& w_;
};

class ShopApp : public ToolkitApp, public ShopView {
public:
    explicit ShopApp(engine::window::WindowMode mode = engine::window::WindowMode::Headless, int width = 1280,
                     int height = 720)
        : ToolkitApp(mode, width, height), ShopView(ToolkitApp::world()), sent(app) {
        insert_sample_catalogues(world());
        world().insert_resource(player::components::PlayerInventory{{}, 40000});
        load();
        without_game_interface();
        sent.clear();  // the chat's channel request on entering the game
    }
    using ToolkitApp::world;

    void receive(const m::Shop& shop) {
        world().trigger(network::events::ShopReceived{shop});
        frames(2);
    }
    void close_from_server() {
        world().trigger(network::events::ShopClosed{});
        frames(2);
    }

    // The messages the dialog sent, in order.
    std::vector<m::ClientMessage> messages() {
        std::vector<m::ClientMessage> out;
        for (std::size_t i = 0; i < sent.size(); ++i) out.push_back(sent[i].message);
        return out;
    }

    Recorder<network::systems::SendMessage> sent;
};

}  // namespace game_ui_test
