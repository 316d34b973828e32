#pragma once
// Everything a game module needs to write systems and observers (the
// parent/child relation is engine/hierarchy/hierarchy.hpp).
#include "engine/ecs/commands.hpp"
#include "engine/ecs/message.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/ecs/system.hpp"
#include "engine/ecs/world.hpp"
