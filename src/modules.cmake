# How the game modules (folders under src/) may lean on each other, read by
# cmake/CheckModules.cmake (the ctest `game_modules`).
#
# Modules meet through events, resources and components. The types that
# several modules share live in plain headers, listed in GAME_VOCABULARY: a
# vocabulary header includes, of the game, only other vocabulary headers and
# the protocol (network/messages, map/position.hpp).
#
# GAME_MODULE_ORDER lists pairs "<lower>:<upper>": a file of <lower> may
# include of <upper> only its vocabulary headers, so the two cannot come to
# call each other both ways. Add a pair when a cycle between two modules is
# undone, so that it stays undone.
set(GAME_MODULE_ORDER
  network:core
  network:game_ui
  camera:overlay)

set(GAME_VOCABULARY
  camera/components.hpp
  core/game_state.hpp
  core/session/session.hpp
  core/systems/ping_state.hpp
  game_ui/login/states.hpp
  network/systems/send_message.hpp
  overlay/hud.hpp)

# The protocol: plain data with no engine in it, below every module.
set(GAME_PROTOCOL_PREFIXES
  network/messages/
  map/position.hpp)
