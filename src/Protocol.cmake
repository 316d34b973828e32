# The game-server protocol (value types, framing, both message sets) is plain
# C++ with no engine dependency, so the fuzz build can compile it alone. The
# minimap's chunk-file reader, the other reader of outside bytes, rides along.
set(VELMORAN_PROTOCOL_DIRS
  ${CMAKE_CURRENT_LIST_DIR}/network/messages)
set(VELMORAN_PROTOCOL_FILES
  ${CMAKE_CURRENT_LIST_DIR}/map/position.cpp
  ${CMAKE_CURRENT_LIST_DIR}/map/chunk_file.cpp)
velmoran_glob(_protocol_sources ${VELMORAN_PROTOCOL_DIRS})
foreach(f IN LISTS VELMORAN_PROTOCOL_FILES)
  if(EXISTS ${f})
    list(APPEND _protocol_sources ${f})
  endif()
endforeach()
velmoran_library(velmoran_protocol SOURCES ${_protocol_sources} DEPS spdlog::spdlog fmt::fmt)
if(VELMORAN_FUZZ)
  # libFuzzer steers by the coverage of the code under test, so the library is
  # instrumented (and sanitised) like the fuzz targets that link it.
  target_compile_options(velmoran_protocol PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
endif()
