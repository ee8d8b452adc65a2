# The grid's data: the notifier that loads the current view (smart folder, tag group, filtered in
# a paged or a full mode), keys and caches filtered results, pages through large results and
# follows edits. The window's GridScope gets it in place of the bare notifier.
add_library(quonta_asset_grid_data STATIC
  logic/asset_grid_calls.cpp logic/asset_grid_calls.h
  logic/asset_grid_load_key.cpp logic/asset_grid_load_key.h
  logic/asset_grid_notifier.cpp logic/asset_grid_notifier.h
  logic/asset_grid_data_parts.h
  logic/asset_grid_decisions.cpp
  logic/asset_grid_filtered_load.cpp
  logic/asset_grid_kept_results.cpp
  logic/asset_grid_paged_window.cpp
  logic/asset_grid_view_loads.cpp
  logic/grid_paging.cpp logic/grid_paging.h)
target_include_directories(quonta_asset_grid_data PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/logic)
target_link_libraries(quonta_asset_grid_data PUBLIC quonta_grid_rules quonta_client_core Qt6::Core QCoro6::Core)
set_property(GLOBAL APPEND PROPERTY QUONTA_FEATURE_TARGETS quonta_asset_grid_data)
