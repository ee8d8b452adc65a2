# The grid's rules without a view: the chips' criteria, the display order, the selection's
# click mapping and the shared helpers (missing assets, palettes, folder opening).
add_library(quonta_grid_rules STATIC
  logic/grid_criteria.cpp logic/grid_criteria.h
  logic/grid_ordering.cpp logic/grid_ordering.h
  logic/grid_shared.cpp logic/grid_shared.h
  logic/grid_shared_palette.cpp logic/grid_shared_palette.h)
target_include_directories(quonta_grid_rules PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(quonta_grid_rules PUBLIC quonta_client_core Qt6::Core Qt6::Gui QCoro6::Core)
