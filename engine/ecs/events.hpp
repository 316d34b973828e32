#pragma once
// Event vocabulary shared by the world and observers.
//
// Lifecycle events name a component type: OnAdd<T> when an entity gains T,
// OnInsert<T> on every insertion of T (new or replacing), OnRemove<T> before T
// leaves an entity, also when the entity is despawned; the value is still
// readable in the observer. Their target is the entity.
//
// An event type that should bubble from its target up the Parent chain says so:
//   struct Pointer { static constexpr bool propagates = true; ... };
#include "engine/ecs/entity.hpp"

#include <type_traits>

namespace engine {

template <class T>
struct OnAdd {};
template <class T>
struct OnInsert {};
template <class T>
struct OnRemove {};

template <class E>
concept PropagatingEvent = requires { requires E::propagates; };

// What an observer is told about the event being delivered.
struct TriggerData {
    const void* event = nullptr;
    Entity target = Entity::null();    // the entity being notified now
    Entity original = Entity::null();  // the entity the event was triggered at
    bool propagate = true;
};

}  // namespace engine
