# cmake -DCHECKER=<CheckModules.cmake> -DWORK=<scratch dir> -P check_modules_test.cmake
#
# Runs the game-module check on small source trees, one case per tree: the
# check must pass or fail as stated and, when it fails, name the offence.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../support/check_case.cmake)

set(modules [=[
set(GAME_MODULE_LEVELS "config" "logging network" "player")
set(GAME_SHARED_DIR shared/)
set(GAME_PROTOCOL_PREFIXES network/messages/)
set(GAME_LOG_TARGET_HEADER logging/target.hpp)
]=])

# Each case, fields split by "|": name, expected outcome, the expected message
# (for a failure), then "file=content" pairs. Content: "include:<header>"
# includes src/<header>; "names-target" hands a target to the engine's logging
# itself; empty, a file with nothing in it. Every tree has the log-target
# header, which names targets, as the real one does; a case adds to it.
set(cases
  "a module below logging names its target through the header|pass||config/load.cpp=include:logging/target.hpp"
  "so does the protocol|pass||network/messages/codec.cpp=include:logging/target.hpp"
  "a module that names a target itself|fail|src/player/mode.cpp names a log target itself|player/mode.cpp=names-target"
  "even in a header|fail|src/network/slots.hpp names a log target itself|network/slots.hpp=names-target"
  "the header may include nothing of the game|fail|src/logging/target.hpp includes src/config/paths.hpp: the log-target header includes nothing of the game|logging/target.hpp=include:config/paths.hpp|config/paths.hpp="
  "the rest of the logging module stays above config|fail|src/config/load.cpp includes src/logging/file_layer.hpp: config is not above logging|config/load.cpp=include:logging/file_layer.hpp|logging/file_layer.hpp="
)

set(names_target "auto logger() { return engine::log::target(\"velmoran_client::x\"); }\n")

set(failures)
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 expected)
  list(GET case 2 message)
  list(SUBLIST case 3 -1 files)
  math(EXPR index "${index} + 1")
  set(root ${WORK}/case${index})
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/modules.cmake "${modules}")
  file(MAKE_DIRECTORY ${root}/src/shared)
  file(WRITE ${root}/src/logging/target.hpp "${names_target}")
  foreach(pair IN LISTS files)
    string(REGEX REPLACE "=.*" "" file "${pair}")
    string(REGEX REPLACE "^[^=]*=" "" content "${pair}")
    if(content MATCHES "^include:(.*)")
      file(APPEND ${root}/src/${file} "#include \"src/${CMAKE_MATCH_1}\"\n")
    elseif(content STREQUAL "names-target")
      file(APPEND ${root}/src/${file} "${names_target}")
    else()
      file(APPEND ${root}/src/${file} "// nothing here\n")
    endif()
  endforeach()
  check_case("${name}" "${expected}" "${message}" failures
    COMMAND ${CMAKE_COMMAND} -DSRC_DIR=${root}/src -DMODULES=${root}/modules.cmake -P ${CHECKER})
endforeach()

report_check_cases("module check" ${index} "${failures}")
