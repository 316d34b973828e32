#pragma once
// An app with the window system in two docks, driven like a player drives
// it: cursor moves, button presses and wheel turns go in through the window
// layer's input, and frames are stepped at 60 per second.
//
// The left dock (`Index` 1) stands at (20, 20), the right dock (`Index` 0,
// `RightPanelDock`) at (260, 20); both are 184 × 300 logical pixels.
#include "engine/app/app.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/plugin.hpp"
#include "engine/ui/ui_layout.hpp"
#include "engine/window/window.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/shared/game_ui/window.hpp"
#include "src/shared/game_ui/window_ids.hpp"
#include "src/game_ui/window/plugin.hpp"

#include <chrono>
#include <functional>
#include <type_traits>
#include <string>
#include <vector>

namespace window_test {

using namespace game_ui::window;
using engine::Entity;
using engine::Vec2;
namespace ui = engine::ui;

struct Rect {
    float left = 0, top = 0, width = 0, height = 0;
    float right() const { return left + width; }
    float bottom() const { return top + height; }
    Vec2 center() const { return {left + width / 2, top + height / 2}; }
};

inline constexpr Vec2 kLeftDockAt{20, 20};
inline constexpr Vec2 kRightDockAt{260, 20};
inline constexpr Vec2 kDockSize{184, 300};

class WindowApp {
public:
    // Without `headless` the caller adds a window layer of its own.
    explicit WindowApp(bool headless = true) {
        if (headless) {
            engine::window::WindowSettings settings;
            settings.mode = engine::window::WindowMode::Headless;
            settings.width = 480;
            settings.height = 360;
            app.add_plugin(engine::window::WindowPlugin{settings});
        }
    }

    // The interface, the window system and the two docks; two frames run.
    // `extra` adds what the app needs besides (drawing, assets) before that.
    void build(const std::function<void(engine::App&)>& extra = {}) {
        app.add_plugin(ui::UiPlugin{});
        app.add_plugin(UIWindowPlugin{});
        if (extra) extra(app);
        if (!world().has_resource<game_ui::assets::GameUiAssets>()) world().insert_resource(game_ui::assets::GameUiAssets{});
        world().insert_resource(engine::TimeUpdateStrategy{engine::Seconds{1.0 / 60.0}});
        record<CommitOrder>(outcomes, "commit");
        record<RollbackOrder>(outcomes, "rollback");
        record<TransferWindow>(outcomes, "transfer");
        record<OverDock>(crossings, "over");
        record<LeftDock>(crossings, "left");
        left_dock = spawn_dock(kLeftDockAt, 1);
        right_dock = spawn_dock(kRightDockAt, 0);
        world().insert(right_dock, RightPanelDock{});
        frames(2);
    }

    engine::World& world() { return app.world(); }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) app.update();
    }

    // A content node `content_height` high, opened through AddUIWindow; the
    // window is laid out when this returns.
    Entity open(const std::string& title, std::size_t content_height, std::vector<Entity> buttons = {}) {
        const Entity content = spawn_content(static_cast<float>(content_height));
        world().trigger(AddUIWindow{title, std::move(buttons), content, content_height});
        frames(2);
        return window_of(content);
    }
    // A window of `height` around a content node `content_height` high.
    Entity open_tall(const std::string& title, std::size_t height, float content_height) {
        const Entity content = spawn_content(content_height);
        world().trigger(AddUIWindow{title, {}, content, height});
        frames(2);
        return window_of(content);
    }
    Entity spawn_content(float height) {
        ui::Node node;
        node.width = ui::Val::percent(100);
        node.height = ui::Val::px(height);
        node.flex_shrink = 0;
        return world().spawn(node);
    }
    // The window root showing `content`.
    Entity window_of(Entity content) {
        const UiWindowRef* ref = world().get<UiWindowRef>(content);
        if (!ref) return Entity::null();
        for (auto [e, w] : world().query<Entity, const UIWindow&>())
            if (w.id == ref->window) return e;
        return Entity::null();
    }

    // ---- pointer --------------------------------------------------------
    void move(Vec2 p) { engine::window::inject_event(app, engine::platform::CursorMoved{p.x, p.y}); }
    void press(engine::input::MouseButton b = engine::input::MouseButton::Left) {
        engine::window::inject_event(app, engine::platform::MouseButtonPressed{b});
    }
    void release(engine::input::MouseButton b = engine::input::MouseButton::Left) {
        engine::window::inject_event(app, engine::platform::MouseButtonReleased{b});
    }
    void wheel(float lines, engine::platform::WheelUnit unit = engine::platform::WheelUnit::Line) {
        engine::window::inject_event(app, engine::platform::MouseWheel{unit, 0, lines});
    }
    // Moves to `from`, presses, moves to `to` in `steps` frames, and holds
    // there (the button stays down).
    void grab_and_move(Vec2 from, Vec2 to, int steps = 6,
                       engine::input::MouseButton b = engine::input::MouseButton::Left) {
        move(from);
        frames();
        press(b);
        frames();
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / steps;
            move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
            frames();
        }
    }
    void drop(engine::input::MouseButton b = engine::input::MouseButton::Left) {
        release(b);
        frames();
    }
    // A full gesture, then enough frames for the dropped window to glide home.
    void drag(Vec2 from, Vec2 to, int steps = 6) {
        grab_and_move(from, to, steps);
        drop();
        frames(30);
    }

    // ---- geometry (logical pixels, as laid out last) -----------------------
    Rect rect(Entity e) {
        const auto* c = world().get<ui::ComputedNode>(e);
        const auto* g = world().get<ui::UiGlobalTransform>(e);
        if (!c || !g) return {};
        const float inv = c->inverse_scale_factor;
        const float w = c->size.x * inv, h = c->size.y * inv;
        return {g->center.x * inv - w / 2, g->center.y * inv - h / 2, w, h};
    }
    Entity child(Entity e, std::size_t i) {
        const auto* kids = world().get<engine::Children>(e);
        return kids && i < kids->size() ? (*kids)[i] : Entity::null();
    }
    std::vector<Entity> children(Entity e) {
        const auto* kids = world().get<engine::Children>(e);
        return kids ? std::vector<Entity>(kids->begin(), kids->end()) : std::vector<Entity>{};
    }
    Entity title_bar(Entity window) { return child(window, 0); }
    Entity scroll_view(Entity window) { return child(child(window, 1), 0); }
    Entity scroll_area(Entity window) { return child(scroll_view(window), 0); }
    Entity resize_handle(Entity window) { return child(window, 2); }
    // A point on the title bar left of its buttons, where a player grabs it.
    Vec2 grip(Entity window) {
        const Rect r = rect(title_bar(window));
        return {r.left + 30, r.center().y};
    }
    std::size_t index_of(Entity e) {
        const Index* i = world().get<Index>(e);
        return i ? i->value : SIZE_MAX;
    }
    std::vector<std::size_t> indices(const std::vector<Entity>& windows) {
        std::vector<std::size_t> out;
        for (Entity w : windows) out.push_back(index_of(w));
        return out;
    }
    DockId dock_id(Entity dock) { return world().get<UIWindowDock>(dock)->id; }
    // The windows among the dock's children, in child order.
    std::vector<Entity> windows_in(Entity dock) {
        std::vector<Entity> out;
        for (Entity e : children(dock))
            if (world().has<UIWindow>(e)) out.push_back(e);
        return out;
    }
    template <class T>
    std::size_t count() {
        return world().query<Entity, engine::With<T>>().count();
    }

    engine::App app;
    Entity left_dock, right_dock;
    // The drop outcomes ("commit 3", "rollback 3", "transfer 7 → 2") and the
    // dock crossings ("over 2", "left 2"), in the order they were raised.
    std::vector<std::string> outcomes, crossings;

private:
    template <class E>
    void record(std::vector<std::string>& events, const char* name) {
        world().add_observer([&events, name](engine::Trigger<E> t) {
            if constexpr (std::is_same_v<E, TransferWindow>)
                events.push_back(fmt::format("{} {} → {}", name, t->window.value, t->dock.value));
            else
                events.push_back(fmt::format("{} {}", name, t->dock.value));
        });
    }
    Entity spawn_dock(Vec2 at, std::size_t index) {
        const auto* assets = world().resource<game_ui::assets::GameUiAssets>();
        ui::Node node;
        node.position_type = ui::PositionType::Absolute;
        node.left = ui::Val::px(at.x);
        node.top = ui::Val::px(at.y);
        node.width = ui::Val::px(kDockSize.x);
        node.height = ui::Val::px(kDockSize.y);
        node.flex_direction = ui::FlexDirection::Column;
        ui::ImageNode background;
        background.image = assets->background_light;
        background.mode = ui::ImageScaleMode::Tiled;
        return world().spawn(node, UIWindowDock{next_dock_id()}, Index{index}, background);
    }
};

}  // namespace window_test
