#pragma once
// The trade dialog in the interface toolkit as the client runs it, over the
// sample pack's catalogues, with every message the dialog sends recorded.
// The server's side comes in as the events the network layer raises.
#include "src/game_ui/shop/state.hpp"
#include "src/game_ui/shop/window.hpp"
#include "src/network/events/events.hpp"
#include "src/network/messages/client_message.hpp"
#include "src/network/systems/systems.hpp"
#include "src/player/components.hpp"
#include "tests/game_ui/sample_catalogues.hpp"
#include "tests/game_ui/toolkit_app.hpp"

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

class ShopApp : public ToolkitApp {
public:
    explicit ShopApp(engine::window::WindowMode mode = engine::window::WindowMode::Headless, int width = 1280,
                     int height = 720)
        : ToolkitApp(mode, width, height), sent(app) {
        insert_sample_catalogues(world());
        world().insert_resource(player::components::PlayerInventory{{}, 40000});
        load();
    }

    void receive(const m::Shop& shop) {
        world().trigger(network::events::ShopReceived{shop});
        frames(2);
    }
    void close_from_server() {
        world().trigger(network::events::ShopClosed{});
        frames(2);
    }

    template <class T>
    std::vector<Entity> all() {
        std::vector<Entity> out;
        for (Entity e : world().query<Entity, engine::With<T>>()) out.push_back(e);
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
        return windows.size() == 1 ? world().get<ShopWindow>(windows.front()) : nullptr;
    }
    Entity dialog() { return only<ShopWindow>(); }

    std::vector<Entity> rows() {
        const auto* kids = world().get<engine::Children>(only<ShopList>());
        return kids ? std::vector<Entity>(kids->begin(), kids->end()) : std::vector<Entity>{};
    }
    // The texts under `e`, depth first.
    std::vector<std::string> texts_under(Entity e) {
        std::vector<std::string> out;
        if (const auto* text = world().get<engine::text::Text>(e); text && !text->sections.empty())
            out.push_back(text->sections[0].text);
        if (const auto* kids = world().get<engine::Children>(e))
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
        for (auto [e, r, text] : world().query<Entity, const Readout&, const engine::text::Text&>())
            if (r.kind == kind) return text.sections.at(0).text;
        ADD_FAILURE() << "no readout";
        return {};
    }
    Entity tab(ShopTab which) {
        for (auto [e, t] : world().query<Entity, const TabButton&>())
            if (t.tab == which) return e;
        return Entity::null();
    }
    const engine::ui::Slider& slider() { return *world().get<engine::ui::Slider>(only<ShopSlider>()); }
    Entity ok_button() {
        // The bottom row's right column: the icon box, then "Ok".
        const auto* parent = world().get<engine::Parent>(only<SelectedIcon>());
        return (*world().get<engine::Children>(parent->entity))[1];
    }

    void click(Entity e, MouseButton b = MouseButton::Left) { click_at(center_of(e), b); }
    void type(const std::string& text) {
        engine::window::inject_event(app, engine::platform::TextEntered{text});
        app.update();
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
