# Geometry of the grid's layouts, view keys and scroll memory, the rubber band and the item
# registry, and the grid's key actions (library quonta_grid_layout).
add_library(quonta_grid_layout STATIC
  logic/grid_geometry.cpp logic/grid_geometry.h
  logic/masonry_layout.cpp logic/masonry_layout.h
  logic/justified_layout.cpp logic/justified_layout.h
  logic/grid_view_key.cpp logic/grid_view_key.h
  logic/asset_item_registry.cpp logic/asset_item_registry.h
  logic/marquee_selection.cpp logic/marquee_selection.h
  logic/grid_key_actions.cpp logic/grid_key_actions.h)
target_include_directories(quonta_grid_layout PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(quonta_grid_layout PUBLIC quonta_client_core quonta_shortcuts Qt6::Core Qt6::Quick QCoro6::Core)
