# The grid view's frame: which body shows and the Ctrl + wheel zoom.
add_library(quonta_grid_frame STATIC
  logic/asset_grid_frame.cpp logic/asset_grid_frame.h)
target_include_directories(quonta_grid_frame PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(quonta_grid_frame PUBLIC quonta_client_core Qt6::Qml)
