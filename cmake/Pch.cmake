# Precompiled headers. Most files spend longer reading the standard library,
# fmt/spdlog, the engine's core headers and GoogleTest than compiling their own
# code, so those are parsed once per kind and every target of that kind reuses
# the result (REUSE_FROM: one precompiled header per kind, not per target).
#
#   base  standard library, fmt, spdlog: the engine areas, the protocol, the
#         readers and the server kit (kept free of engine headers so that their
#         own includes stay honest)
#   game  base + the engine's app and ecs headers: game modules, tools, benchmarks
#   test  game + GoogleTest and GoogleMock: test suites and their support code
#
# It pays where nothing is cached: scripts/test.sh (CI builds a clean clone
# with a cold cache) turns it on. Day-to-day builds leave it off: they run
# through the shared ccache, and a precompiled header would change every
# compile command (and it hides a missing #include, which they then catch).
option(VELMORAN_PCH "Precompile the headers most files include" OFF)

set(_pch_dir ${CMAKE_CURRENT_LIST_DIR}/pch)

function(_velmoran_pch_donor name)
  cmake_parse_arguments(ARG "" "" "HEADERS;DEPS" ${ARGN})
  add_library(${name} OBJECT ${_pch_dir}/anchor.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

if(VELMORAN_PCH)
  if(CCACHE_PROGRAM)
    # ccache caches compiles that use a precompiled header only when told
    # that the header's macros and time stamps may be taken on trust.
    set(_ccache env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${_ccache})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_ccache})
  endif()
  set(_base_headers
    <algorithm> <array> <chrono> <cmath> <cstddef> <cstdint> <filesystem>
    <functional> <map> <memory> <optional> <span> <string> <string_view>
    <unordered_map> <utility> <variant> <vector>
    <fmt/format.h> <spdlog/spdlog.h>)
  set(_game_headers ${_base_headers} ${PROJECT_SOURCE_DIR}/engine/app/app.hpp)
  _velmoran_pch_donor(velmoran_pch_base HEADERS ${_base_headers}
    DEPS spdlog::spdlog fmt::fmt)
  _velmoran_pch_donor(velmoran_pch_game HEADERS ${_game_headers}
    DEPS spdlog::spdlog fmt::fmt)
  if(VELMORAN_BUILD_TESTS)
    _velmoran_pch_donor(velmoran_pch_test HEADERS ${_game_headers}
      <gtest/gtest.h> <gmock/gmock.h>
      DEPS spdlog::spdlog fmt::fmt GTest::gtest GTest::gmock)
  endif()
endif()

# velmoran_use_pch(<kind> <target>...): the targets reuse the kind's header.
function(velmoran_use_pch kind)
  if(NOT TARGET velmoran_pch_${kind})
    return()
  endif()
  foreach(t IN LISTS ARGN)
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      target_precompile_headers(${t} REUSE_FROM velmoran_pch_${kind})
    endif()
  endforeach()
endfunction()
