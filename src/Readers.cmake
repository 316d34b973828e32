# The readers of input the client does not control (asset catalogues,
# configuration and settings files, the account site's answers) take bytes and
# need neither the engine nor a world, so the fuzz build compiles them alone.
# A reader listed here may use engine headers but no engine library.
set(VELMORAN_READER_FILES
  ${CMAKE_CURRENT_LIST_DIR}/core/assets/catalogue_json.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/assets/stop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/sprite/catalogue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/sprite/sprite_group.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/items/item_config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config/client_config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config/files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config/utf8.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_ui/action_bar/file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_ui/json_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_ui/settings/persistence.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_ui/versioned_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/network/http/json_body.cpp
  ${CMAKE_CURRENT_LIST_DIR}/network/login/records.cpp
  ${CMAKE_CURRENT_LIST_DIR}/network/version/response.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player/hotkey.cpp)
set(_reader_sources ${VELMORAN_READER_FILES})
velmoran_library(velmoran_readers SOURCES ${_reader_sources}
  DEPS velmoran_protocol nlohmann_json::nlohmann_json yaml-cpp spdlog::spdlog fmt::fmt)
if(VELMORAN_FUZZ)
  # Instrumented like the protocol, so libFuzzer is steered by the readers' coverage.
  target_compile_options(velmoran_readers PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
endif()
