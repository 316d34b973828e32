# The engine's areas and what each may use: read by engine/CMakeLists.txt (one
# library per area, linking these) and by cmake/CheckLayers.cmake (which fails
# the build when a file includes a header of an area its own may not use).
#
# ENGINE_AREAS lists the areas from the bottom up; ENGINE_USES_<area> the areas
# it uses directly. An area may include the headers of what it uses and of
# everything those use in turn. An area is a folder under engine/ ("ui/layout"
# is one of its own inside "ui").
set(ENGINE_AREAS
  error math log time search json
  ecs
  hierarchy task schedule state app diag
  input platform window
  asset transform
  render
  text
  ui/layout ui
  default_plugins)

set(ENGINE_USES_error)
set(ENGINE_USES_math)
set(ENGINE_USES_log)
set(ENGINE_USES_time)
set(ENGINE_USES_search)
set(ENGINE_USES_json error)
set(ENGINE_USES_ecs error log math)
set(ENGINE_USES_hierarchy ecs)
set(ENGINE_USES_task error log)
set(ENGINE_USES_schedule ecs time)
set(ENGINE_USES_state schedule)
set(ENGINE_USES_app state schedule time)
set(ENGINE_USES_diag app)
set(ENGINE_USES_input math)
set(ENGINE_USES_platform error log input)
set(ENGINE_USES_window app platform)
set(ENGINE_USES_asset app task)
set(ENGINE_USES_transform app hierarchy)
set(ENGINE_USES_render asset transform window)
set(ENGINE_USES_text render)
set(ENGINE_USES_ui/layout math)
set(ENGINE_USES_ui text ui/layout)
set(ENGINE_USES_default_plugins ui diag)

# Includes against the layering that are still to be undone, as
# "<file under engine/>:<area it includes>". The check fails on any other, and
# on an entry here that no longer occurs, so this list only shrinks.
set(ENGINE_LAYER_EXCEPTIONS)
