# Geometry of the grid's layouts, view keys and scroll memory, the rubber band and the item
# registry, the grid's key actions, and the layout item that places the cells inside the grid's
# Flickable (library quonta_grid_layout, QML module Quonta.AssetGridLayout).
set_source_files_properties(layout/qml/MarqueeSelectionOverlay.qml PROPERTIES QT_RESOURCE_ALIAS MarqueeSelectionOverlay.qml)
qt_add_qml_module(quonta_grid_layout
  URI Quonta.AssetGridLayout
  VERSION 1.0
  STATIC
  DEPENDENCIES QtQuick
  QML_FILES layout/qml/MarqueeSelectionOverlay.qml
  SOURCES
    logic/grid_geometry.cpp logic/grid_geometry.h
    logic/masonry_layout.cpp logic/masonry_layout.h
    logic/justified_layout.cpp logic/justified_layout.h
    logic/grid_view_key.cpp logic/grid_view_key.h
    logic/asset_item_registry.cpp logic/asset_item_registry.h
    logic/marquee_selection.cpp logic/marquee_selection.h
    logic/grid_key_actions.cpp logic/grid_key_actions.h
    layout/asset_grid_layout_item.cpp layout/asset_grid_layout_item.h
    layout/grid_scroll_binding.cpp layout/grid_scroll_binding.h
    layout/marquee_selection_area.cpp layout/marquee_selection_area.h
    layout/flickable_scroll.h)
target_include_directories(quonta_grid_layout PUBLIC ${CMAKE_SOURCE_DIR}/src)
# The generated type registration names each header by its file name alone.
target_include_directories(quonta_grid_layout PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/logic ${CMAKE_CURRENT_SOURCE_DIR}/layout)
target_link_libraries(quonta_grid_layout PUBLIC
  quonta_asset_grid_data quonta_client_core quonta_shortcuts quonta_theme Qt6::Core Qt6::Qml Qt6::Quick QCoro6::Core)

set_property(GLOBAL APPEND PROPERTY QUONTA_FEATURE_TARGETS quonta_grid_layout quonta_grid_layoutplugin)
set_property(GLOBAL APPEND PROPERTY QUONTA_FEATURE_PLUGINS Quonta_AssetGridLayoutPlugin)
