#pragma once
// Container windows: every container the server opens for the player, shown
// in a window of the window system with one square slot per unit of its
// capacity and its items in slot order.
//
//   content root (LootContainerUI, UiWindowRef): a wrapping row of slots
//   └── slot k (ContainerSlot k; 36 × 36, sunken)
//       ├── dark background
//       └── holder (padding 2) └── item icon      (only while k < item count)
//
// Whenever a content root goes away (closed by the player or the server,
// replaced in its window, or torn down with the interface) the server is told
// with CloseContainer, unless the container is only being shown anew
// elsewhere or in the same window (PreventContainerCloseEvent names it).
//
// Navigation: ContainerNavTarget (set when a container item inside a window
// is opened, or by the parent button) makes the next opened container replace
// that window's content.
#include "src/shared/core/item_config.hpp"
#include "src/core/sprite/appearances.hpp"
#include "src/shared/game_ui/assets.hpp"
#include "src/shared/game_ui/window.hpp"
#include "src/shared/items/events.hpp"
#include "src/items/ui_item.hpp"
#include "src/network/events/events.hpp"
#include "src/shared/items/container.hpp"
#include "src/shared/player/hover_state.hpp"
#include "src/shared/player/mode.hpp"

#include "engine/asset/assets.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/pointer.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace items::container {

namespace msg = network::messages;

// While it names a container, removing that container's content sends
// nothing to the server; the removal takes the resource away.
struct PreventContainerCloseEvent {
    msg::ContainerId id;
};

// Marks a container window's parent button.
struct ContainerParentButton {};

inline constexpr std::size_t kContentHeight = 60;
inline constexpr float kSlotSize = 36;
inline const engine::render::Color kHoverOutline = engine::render::Color::srgb(0.8f, 0.8f, 0.8f);
inline const engine::render::Color kLeftOutline = engine::render::Color::srgb(0.35f, 0.35f, 0.35f);

// What opening a container does with the windows already open.
struct OpenPlan {
    // The window to fill anew (none: a new window is added).
    std::optional<game_ui::window::WindowId> replace;
    // A window to close first, without telling the server.
    std::optional<game_ui::window::WindowId> close;
    // The container id whose content removal sends nothing.
    bool prevent_close = false;
};
// `shown_in`: the window already showing the container, if any; `target`:
// the navigation target, if any.
//   not shown                 → the target window, else a new window
//   shown, no target          → that window, shown anew in place
//   shown in the target       → the target window, shown anew in place
//   shown elsewhere           → that window closes; the target window
// Whenever the container's own content is removed on the way, the server is
// not told (prevent_close).
OpenPlan plan_open(std::optional<game_ui::window::WindowId> shown_in,
                   std::optional<game_ui::window::WindowId> target);

using ContentRoots = engine::Query<engine::Entity, const LootContainerUI&, const game_ui::window::UiWindowRef&>;

// The first content root showing container `id`.
std::optional<std::pair<engine::Entity, game_ui::window::WindowId>> find_container(ContentRoots& roots,
                                                                                   msg::ContainerId id);

void on_open_container(engine::Trigger<network::events::OpenContainer> event,
                       engine::OptRes<core::items::ItemConfigs> configs,
                       engine::Res<game_ui::assets::GameUiAssets> assets,
                       engine::OptRes<player::interaction::mode::ContainerNavTarget> target, ContentRoots roots,
                       engine::Query<const game_ui::window::UIWindow&> windows, engine::Commands commands);

// The items are replaced (the slots are rebuilt); an id the catalogue lacks
// makes the client outdated even when no window shows the container.
void on_update_container(engine::Trigger<network::events::UpdateContainer> event,
                         engine::OptRes<core::items::ItemConfigs> configs,
                         engine::Query<engine::Mut<LootContainerUI>> roots, engine::Commands commands);

// The server closed the container: its window closes without a
// CloseContainer going back.
void on_container_closed_by_server(engine::Trigger<network::events::ContainerClosed> event, ContentRoots roots,
                                   engine::Commands commands);

void on_container_ui_closed(engine::Trigger<engine::OnRemove<LootContainerUI>> removed,
                            engine::Query<const LootContainerUI&> contents,
                            engine::OptRes<PreventContainerCloseEvent> prevent, engine::Commands commands);

void on_open_parent_container(engine::Trigger<events::OpenParentContainer> event, ContentRoots roots,
                              engine::Commands commands);

// Update stage, in game: rebuilds the slots of every content root whose
// container changed, by the slots' order among the root's children.
void container_content_changed(
    engine::Query<const LootContainerUI&, const engine::Children&, engine::Changed<LootContainerUI>> roots,
    engine::Query<const engine::Children&> children, engine::Res<game_ui::assets::GameUiAssets> assets,
    engine::OptRes<core::sprite::Appearances> appearances,
    engine::ResMut<engine::asset::Assets<engine::asset::TextureAtlasLayout>> layouts, engine::Commands commands);

void on_enter_slot(engine::Trigger<engine::ui::Pointer<engine::ui::Over>> over,
                   engine::ResMut<player::interaction::hover::MouseHoverState> hover,
                   engine::Query<const ContainerSlot&, const engine::Parent&> slots, engine::Commands commands);
void on_leave_slot(engine::Trigger<engine::ui::Pointer<engine::ui::Out>> out,
                   engine::ResMut<player::interaction::hover::MouseHoverState> hover,
                   engine::Query<const ContainerSlot&> slots, engine::Commands commands);

}  // namespace items::container
