# How the game modules (folders under src/) may lean on each other, read by
# cmake/CheckModules.cmake (at build time, and the ctest `game_modules`).
#
# Modules meet through events, resources and components. What several of
# them share lives in one place, src/shared/: plain types, events, markers,
# resources and the few builders other modules call (a modal dialog, a
# context menu, a docked window's root), one header per topic in a folder
# named after the owning module (shared/map/floors.hpp holds
# map::floors::FloorEntities). A shared header declares no systems and
# includes, of the game, only other shared headers and the protocol; the
# owning module defines what it declares and keeps its systems at home.
#
# GAME_MODULE_LEVELS stacks the modules, lowest first. A module may include
# the folders of modules on lower levels; a module on its own level or above
# it only through src/shared/ and the protocol. So no two modules can come to
# call each other both ways: where a lower module needs an upper one, the
# type goes to src/shared/, or the lower one triggers an event that the upper
# one handles. `app` assembles the client and may include everything.
set(GAME_MODULE_LEVELS
  "config camera"
  "logging network overlay"
  "core"
  "map"
  "agent items"
  "player"
  "game_ui"
  "app")

# The shared vocabulary, below every module but the protocol.
set(GAME_SHARED_DIR shared/)

# The protocol: plain data with no engine in it, below every module.
set(GAME_PROTOCOL_PREFIXES
  network/messages/
  map/position.hpp)

# The log targets: below every module, the protocol included. The one header
# that joins a module's path to the program's root; it includes nothing of
# the game, and no other file of the client hands a target to the engine's
# logging itself, so no record of the client can leave the root out.
set(GAME_LOG_TARGET_HEADER logging/target.hpp)
