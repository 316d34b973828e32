#pragma once
// The whole client, assembled as the program does it, signed in to the
// local world on loopback and driven as a player drives it: pointer, keys
// and text through the window layer, frames stepped.
//
// walk() sends the client's MovePlayer message directly, one confirmed step
// at a time, for tests that only need to be somewhere.
#include "src/app/assembly.hpp"
#include "src/camera/cameras.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/shared/core/session.hpp"
#include "src/game_ui/game_overlay/viewport.hpp"
#include "src/map/position.hpp"
#include "src/game_ui/button.hpp"
#include "src/network/account_site.hpp"
#include "src/network/events/events.hpp"
#include "src/network/login/login.hpp"
#include "src/network/messages/client_message.hpp"
#include "src/network/systems/systems.hpp"
#include "src/shared/player/components.hpp"
#include "tests/game_ui/toolkit_app.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"
#include "tools/local_world/local_world.hpp"

#include "engine/asset/asset_server.hpp"
#include "engine/state/state.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace game_ui_test {

namespace m = network::messages;

class LocalWorldClient : public UiDriver {
public:
    // `data_folder`, when given, is the data folder instead of one of the
    // client's own (a second client on it is the same user restarting).
    explicit LocalWorldClient(const local_world::LocalWorld& world,
                              const std::optional<std::filesystem::path>& data_folder = std::nullopt)
        : UiDriver(own_app_),
          video_("SDL_VIDEODRIVER", "offscreen"),
          folder_(data_folder.value_or(data_.path())),
          appdata_("APPDATA", folder_.string()) {
        app::assemble(own_app_, [] { return spdlog::sink_ptr{}; });
        // Drawn, for pictures, where the assembled modules do not draw the
        // interface themselves.
        const auto& built = app.plugin_names();
        if (std::find(built.begin(), built.end(), engine::detail::type_name<engine::ui::UiRenderPlugin>()) ==
            built.end())
            app.add_plugin(engine::ui::UiRenderPlugin{});
        network::http::Site site{world.site_url(), {}};
        site.settings.test_ca_file = world.ca_file().string();
        app.insert_resource(network::AccountSite{site});
        app.insert_resource(network::systems::ConnectionSettings{world.game_address(), world.ca_file().string(),
                                                                 std::chrono::seconds(5)});
        app.add_observer([walked = walked_](engine::Trigger<network::events::PlayerWalk>) { ++*walked; });
    }

    // Runs frames (a few milliseconds apart, for the servers' threads) until
    // `done` holds; false after `timeout`.
    bool update_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            app.update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        frames(2);  // laid out
        return true;
    }
    std::optional<core::GameState> state() {
        const auto* s = world().resource<engine::State<core::GameState>>();
        return s ? std::optional(s->value) : std::nullopt;
    }

    // Signs in with the demo account through the client's account-site
    // requests and plays its first character until the game is entered.
    bool enter_game() {
        if (!update_until([&] {
                return state() == core::GameState::LoginScreen &&
                       world().resource<engine::asset::AssetServer>()->pending() == 0;
            }))
            return false;
        const auto account = local_world::demo_account();
        world().trigger(network::login::FetchCharacters{account.email, account.password});
        if (!update_until([&] { return world().has_resource<network::login::CharacterList>(); })) return false;
        const auto id = world().resource<network::login::CharacterList>()->characters.at(0).id;
        // What confirming the character in the list does.
        world().insert_resource(core::session::ActiveCharacter{id});
        world().trigger(network::login::GenerateLoginToken{id});
        return update_until([&] { return state() == core::GameState::InGame; });
    }

    void send(m::ClientMessage message) { world().trigger(network::systems::SendMessage{std::move(message)}); }
    // One step, confirmed by the server.
    bool walk(m::WalkDirection direction) {
        const int before = *walked_;
        send(m::MovePlayer{direction});
        return update_until([&] { return *walked_ > before; }, std::chrono::seconds(5));
    }

    // Where the game camera looks, in world units.
    engine::Vec2 camera_xy() {
        for (const engine::Transform& t : world().query<const engine::Transform&, engine::With<camera::GameCamera>>())
            return {t.translation.x, t.translation.y};
        return {};
    }
    // The centre of tile `p` in world units (no elevation): floors above the
    // ground are drawn up and left.
    static engine::Vec2 tile_centre(map::position::Position p) {
        const float off = 224.0f - 32.0f * p.z;
        return {32.0f * p.x - off + 16, off - 32.0f * p.y - 16};
    }
    // Where the centre of tile `p` is drawn in the window, logical pixels:
    // the game image shows 480 by 352 world units around the game camera.
    engine::Vec2 on_screen(map::position::Position p) {
        engine::Entity view = engine::Entity::null();
        for (const engine::Entity e : world().query<engine::Entity, engine::With<game_ui::game_overlay::GameViewport>>())
            view = e;
        const auto box = box_of(view);
        const engine::Vec2 camera = camera_xy(), tile = tile_centre(p);
        return {box.left + (tile.x - (camera.x - camera::kViewWidth / 2)) / camera::kViewWidth * box.width,
                box.top + ((camera.y + camera::kViewHeight / 2) - tile.y) / camera::kViewHeight * box.height};
    }

    const std::filesystem::path& data_folder() const { return folder_; }

private:
    test_support::TempDir data_;
    test_support::ScopedEnv video_;
    std::filesystem::path folder_;
    test_support::ScopedEnv appdata_;
    std::shared_ptr<int> walked_ = std::make_shared<int>(0);
    engine::App own_app_;
};

// What the server received on every connection so far, of kind T.
template <class T>
std::vector<T> received(const local_world::LocalWorld& world) {
    std::vector<T> out;
    for (const auto& record : world.connections())
        for (const auto& message : record.received)
            if (const auto* t = std::get_if<T>(&message)) out.push_back(*t);
    return out;
}

// The button of the game interface's button row that shows `icon`.
inline Entity row_button(engine::World& world, const engine::asset::Handle<engine::render::Image>& icon) {
    for (auto [e, image, parent] : world.query<Entity, const engine::ui::ImageNode&, const engine::Parent&>())
        if (image.image == icon && world.get<game_ui::button::PanelButton>(parent.entity)) return parent.entity;
    ADD_FAILURE() << "no button with that icon";
    return Entity::null();
}

}  // namespace game_ui_test
