#pragma once
// The events through which server messages reach the rest of the client: one
// global event per server message (Pong excepted), plus ConnectionLost and
// ClientOutdated, which no message carries. Each event carries every field of
// its message under the message's own field names.
#include "src/network/messages/server_message.hpp"

#include <optional>
#include <string>

namespace network::events {

// X(event, message): the event raised for each kind of server message.
#define VELMORAN_SERVER_EVENTS(X)                          \
    X(LoginError, LoginError)                              \
    X(DescribeMap, DescribeMap)                            \
    X(TileChanged, TileUpdated)                            \
    X(PlayerWalk, PlayerWalkAck)                           \
    X(PlayerPosition, PlayerPosition)                      \
    X(SpawnPlayer, DescribePlayer)                         \
    X(ShowTextMessage, TextMessage)                        \
    X(OpenContainer, OpenContainer)                        \
    X(UpdateContainer, UpdateContainer)                    \
    X(ContainerClosed, ContainerClosed)                    \
    X(PlayerWalkDenied, PlayerWalkDenied)                  \
    X(IventorySlotUpdated, IventorySlotUpdated)            \
    X(PlayerCapacityUpdated, PlayerCapacityUpdated)        \
    X(AgentChangedDirection, AgentChangedDirection)        \
    X(RemoveAgent, RemoveAgent)                            \
    X(MoveAgent, MoveAgent)                                \
    X(SpawnAgent, SpawnAgent)                              \
    X(TeleportAgent, TeleportAgent)                        \
    X(ChatMessageReceived, ChatMessage)                    \
    X(ChannelListReceived, ChannelList)                    \
    X(PrivateChatOpened, PrivateChatOpened)                \
    X(TargetLost, TargetLost)                              \
    X(AgentLifeChanged, AgentLifeUpdated)                  \
    X(ShowEffect, ShowEffect)                              \
    X(LaunchMissile, LaunchMissile)                        \
    X(AgentManaChanged, AgentManaUpdated)                  \
    X(PlayerSkills, PlayerSkills)                          \
    X(SkillChanged, SkillUpdated)                          \
    X(ExperienceChanged, ExperienceUpdated)                \
    X(SpellCast, SpellCast)                                \
    X(SpellListReceived, SpellList)                        \
    X(AgentSpeedUpdated, AgentSpeedUpdated)                \
    X(PlayerStatusUpdated, PlayerStatus)                   \
    X(PlayerDamagedBy, DamagedBy)                          \
    X(PlayerDied, PlayerDied)                              \
    X(ShopReceived, Shop)                                  \
    X(ShopClosed, ShopClosed)

#define VELMORAN_DECLARE_SERVER_EVENT(Event, Message) \
    struct Event : messages::Message {};
VELMORAN_SERVER_EVENTS(VELMORAN_DECLARE_SERVER_EVENT)
#undef VELMORAN_DECLARE_SERVER_EVENT

// A floating text; `speaker` is set only for spoken chat lines, which the
// display heads with "{} says:". Texts from the server never carry one.
struct ShowFloatingText : messages::FloatingText {
    std::optional<std::string> speaker;
};

// The connection task has ended and everything it delivered was dispatched.
struct ConnectionLost {};

// The server sent game data (an item or outfit) the asset catalogues lack.
struct ClientOutdated {};

// The event type raised for a server message type (none for Pong).
template <class Message>
struct EventFor;
#define VELMORAN_MAP_SERVER_EVENT(Event, Message) \
    template <>                                   \
    struct EventFor<messages::Message> {          \
        using type = Event;                       \
    };
VELMORAN_SERVER_EVENTS(VELMORAN_MAP_SERVER_EVENT)
#undef VELMORAN_MAP_SERVER_EVENT
template <>
struct EventFor<messages::FloatingText> {
    using type = ShowFloatingText;
};

}  // namespace network::events
