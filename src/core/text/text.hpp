#pragma once
// Text messages over the game view that belong to no tile: a refusal of an
// action at the bottom, a look description or server notice at the centre.
// At most one message of each class is shown: a new one replaces the shown
// message of its class at once. Each is an outlined world text on the HUD
// layer under the viewport text root, wrapped at the viewport's width.
#include "src/shared/game_ui/assets.hpp"
#include "src/shared/game_ui/viewport.hpp"
#include "src/network/events/events.hpp"
#include "src/shared/overlay/hud.hpp"

#include "engine/app/app.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/render/color.hpp"
#include "engine/text/components.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/node.hpp"

namespace core::text {

using network::messages::TextMessageType;

struct TextMessage {
    engine::Timer timer;
    TextMessageType message_type = TextMessageType::ActionDenied;
};

// What a message of a type looks like and how long it stays.
engine::Seconds message_life(TextMessageType type);
engine::render::Color message_color(TextMessageType type);
// Whether two types replace each other: refusals one class, the rest the other.
bool same_class(TextMessageType a, TextMessageType b);
// The local y of a message's top edge under the viewport text root, for a
// viewport `width` logical pixels wide (480 : 352): the centre line, or 20
// pixels above the bottom edge for a refusal.
float message_top(TextMessageType type, float width);

// Replaces the shown message of the event's class with the new one. Without
// exactly one viewport text root (no game view yet) the event is dropped.
void on_text_message(engine::Trigger<network::events::ShowTextMessage> shown,
                     engine::OptRes<game_ui::assets::GameUiAssets> ui_assets,
                     engine::Query<engine::Entity, engine::With<overlay::ViewportTextRoot>> roots,
                     engine::Query<engine::Entity, const TextMessage&> messages, engine::Commands commands);

// Post-update, in game, after the interface layout: each message's place and
// wrapping width from the viewport's logical width, written when they
// change. Without one viewport of positive width messages stay as they are.
void place_text_messages(
    engine::Query<const engine::ui::ComputedNode&, engine::With<game_ui::game_overlay::GameViewport>> viewports,
    engine::Query<const TextMessage&, engine::Mut<engine::Transform>, engine::Mut<engine::text::TextBounds>> messages);

// Update, in game: ages every message and despawns those whose time is up.
void despawn_text_messages(engine::Res<engine::Time> time, engine::Query<engine::Entity, engine::Mut<TextMessage>> messages,
                           engine::Commands commands);

// Leaving the game: every message despawned.
void cleanup_session(engine::Query<engine::Entity, engine::With<TextMessage>> messages, engine::Commands commands);

struct TextMessagesPlugin {
    void build(engine::App& app) const;
};

}  // namespace core::text
