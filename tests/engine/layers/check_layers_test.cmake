# cmake -DCHECKER=<CheckLayers.cmake> -DWORK=<scratch dir> -P check_layers_test.cmake
#
# Runs the layering check on small engine trees, one case per tree: the check
# must pass or fail as stated and, when it fails, name the offence.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../support/check_case.cmake)

set(layers [=[
set(ENGINE_AREAS log ecs app ui/layout ui)
set(ENGINE_USES_log)
set(ENGINE_USES_ecs log)
set(ENGINE_USES_app ecs)
set(ENGINE_USES_ui/layout)
set(ENGINE_USES_ui app ui/layout)
set(ENGINE_LAYER_EXCEPTIONS @EXCEPTIONS@)
]=])

# Each case, fields split by "|": name, expected outcome, the expected message
# (for a failure), exceptions, then "file=include" pairs (an empty include
# makes a file that includes nothing).
set(cases
  "downward|pass|||ecs/world.hpp=engine/log/log.hpp|app/app.hpp=engine/ecs/world.hpp"
  "transitive|pass|||ui/node.hpp=engine/log/log.hpp"
  "own area|pass|||ecs/world.cpp=engine/ecs/world.hpp"
  "nested area below its parent|pass|||ui/node.hpp=engine/ui/layout/flex.hpp"
  "upward|fail|ecs/world.hpp includes engine/app/app.hpp: area ecs may not use app||ecs/world.hpp=engine/app/app.hpp"
  "nested area upward|fail|ui/layout/flex.hpp includes engine/ui/node.hpp: area ui/layout may not use ui||ui/layout/flex.hpp=engine/ui/node.hpp"
  "listed exception|pass||ecs/world.cpp:app|ecs/world.cpp=engine/app/app.hpp"
  "exception covers one file only|fail|ecs/other.cpp includes engine/app/app.hpp|ecs/world.cpp:app|ecs/world.cpp=engine/app/app.hpp|ecs/other.cpp=engine/app/app.hpp"
  "stale exception|fail|exception ecs/world.cpp:app no longer occurs|ecs/world.cpp:app|ecs/world.cpp=engine/log/log.hpp"
  "file outside every area|fail|render/gpu.cpp lies in no engine area||render/gpu.cpp="
  "include of no area|fail|includes engine/render/gpu.hpp, which lies in no engine area||app/app.cpp=engine/render/gpu.hpp"
)

set(failures)
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 expected)
  list(GET case 2 message)
  list(GET case 3 exceptions)
  list(SUBLIST case 4 -1 files)
  math(EXPR index "${index} + 1")
  set(root ${WORK}/case${index})
  file(REMOVE_RECURSE ${root})
  string(REPLACE "@EXCEPTIONS@" "${exceptions}" text "${layers}")
  file(WRITE ${root}/layers.cmake "${text}")
  foreach(pair IN LISTS files)
    string(REGEX REPLACE "=.*" "" file "${pair}")
    string(REGEX REPLACE "^[^=]*=" "" include "${pair}")
    if(include)
      file(APPEND ${root}/engine/${file} "#include \"${include}\"\n")
    else()
      file(APPEND ${root}/engine/${file} "// nothing included\n")
    endif()
  endforeach()
  check_case("${name}" "${expected}" "${message}" failures
    COMMAND ${CMAKE_COMMAND} -DENGINE_DIR=${root}/engine -DLAYERS=${root}/layers.cmake -P ${CHECKER})
endforeach()

report_check_cases("layering check" ${index} "${failures}")
