# The grid view's frame (QML module Quonta.AssetGridView): the frame state (which body shows, the
# headers, the buttons' and keys' actions), the wheel zoom, the rows of the notifier's assets in
# display order, and AssetGrid itself, which puts the layout item, the cells and the empty states
# together.
# At the module's root, so the file sees the module's own C++ types.
set_source_files_properties(qml/AssetGrid.qml PROPERTIES QT_RESOURCE_ALIAS AssetGrid.qml)
set_source_files_properties(qml/GridLoadError.qml PROPERTIES QT_RESOURCE_ALIAS GridLoadError.qml)
qt_add_qml_module(quonta_grid_frame
  URI Quonta.AssetGridView
  VERSION 1.0
  STATIC
  DEPENDENCIES QtQuick Quonta.Core Quonta.Localization Quonta.Theme Quonta.Shortcuts Quonta.Widgets Quonta.AssetGrid Quonta.AssetGridLayout
  SOURCES
    logic/asset_grid_frame.cpp logic/asset_grid_frame.h
    logic/asset_grid_frame_state.cpp logic/asset_grid_frame_state.h
    logic/asset_grid_model.cpp logic/asset_grid_model.h
    logic/grid_keys.cpp logic/grid_keys.h
    logic/asset_deletion.cpp logic/asset_deletion.h
  QML_FILES qml/AssetGrid.qml qml/GridLoadError.qml)
target_include_directories(quonta_grid_frame PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_include_directories(quonta_grid_frame PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/logic ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quonta_grid_frame PUBLIC
  quonta_asset_grid_data quonta_grid_rules quonta_grid_layout quonta_asset_grid quonta_client_core
  Qt6::Qml Qt6::Quick Qt6::QuickControls2)

set_property(GLOBAL APPEND PROPERTY QUONTA_FEATURE_TARGETS quonta_grid_frame quonta_grid_frameplugin)
set_property(GLOBAL APPEND PROPERTY QUONTA_FEATURE_PLUGINS Quonta_AssetGridViewPlugin)
