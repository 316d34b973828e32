#pragma once
// The player module in a headless app, in game, on top of the map module,
// with a manual frame time, the keyboard state as a resource, and every
// client message sent recorded in order.
#include "src/core/spells/cooldowns.hpp"
#include "src/core/spells/spell_book.hpp"
#include "src/shared/game_ui/settings.hpp"
#include "src/network/systems/systems.hpp"
#include "src/player/plugin.hpp"
#include "tests/support/map_world.hpp"

#include "engine/input/button_input.hpp"
#include "engine/input/key_code.hpp"
#include "engine/time/time.hpp"

#include <chrono>
#include <memory>
#include <vector>

namespace test_support {

class PlayerApp {
public:
    explicit PlayerApp(core::items::ItemConfigs configs = {}) : map(std::move(configs)) {
        auto& app = map.app;
        app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds(std::chrono::milliseconds(16))});
        app.insert_resource(game_ui::settings::Settings{});
        app.insert_resource(engine::input::ButtonInput<engine::input::KeyCode>{});
        app.insert_resource(core::spells::SpellBook{});
        app.insert_resource(core::spells::SpellCooldowns{});
        app.add_plugin(player::PlayerPlugin{});
        app.add_observer([sent = sent_](engine::Trigger<network::systems::SendMessage> m) {
            sent->push_back(m->message);
        });
    }

    engine::World& world() { return map.world(); }
    template <class T>
    T& res() {
        return map.res<T>();
    }
    template <class T>
    const T& read() {
        return map.read<T>();
    }
    // One frame, with `down` pressed and `up` released before it.
    void frame(std::initializer_list<engine::input::KeyCode> down = {},
               std::initializer_list<engine::input::KeyCode> up = {}) {
        auto& keys = res<engine::input::ButtonInput<engine::input::KeyCode>>();
        keys.clear();
        for (auto k : down) keys.press(k);
        for (auto k : up) keys.release(k);
        map.app.update();
    }
    const std::vector<network::messages::ClientMessage>& sent() const { return *sent_; }

    MapApp map;

private:
    std::shared_ptr<std::vector<network::messages::ClientMessage>> sent_ =
        std::make_shared<std::vector<network::messages::ClientMessage>>();
};

}  // namespace test_support
