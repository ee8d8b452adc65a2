# The grid's cells, cards, headers and empty states (QML module Quonta.AssetGrid), with the C++
# they stand on in cards/: their texts, the hover state, the card and social-toggle controllers.
set(QUONTA_GRID_CARDS_QML
  HoverableAssetCard HoverableListItem
  AssetCard AssetGridItem ListAssetCard CardPill CardIconBadge CardChip RadialGradientBox
  FolderCard SubfoldersSection EmptyGridState FolderEmptyState LockedFolderState SingleTagFilterHeader
  LucideIcon AssetCardSocialStack CardReactionPicker ListLayoutHeader ListColumnPlan)
set(QUONTA_GRID_CARDS_QML_FILES)
foreach(qml ${QUONTA_GRID_CARDS_QML})
  # At the module's root, so the files see the module's own C++ types.
  set_source_files_properties(qml/${qml}.qml PROPERTIES QT_RESOURCE_ALIAS ${qml}.qml)
  list(APPEND QUONTA_GRID_CARDS_QML_FILES qml/${qml}.qml)
endforeach()
set_source_files_properties(qml/ListColumnPlan.qml PROPERTIES QT_QML_SINGLETON_TYPE TRUE)

qt_add_qml_module(quonta_asset_grid
  URI Quonta.AssetGrid
  VERSION 1.0
  STATIC
  DEPENDENCIES QtQuick Quonta.Core Quonta.Widgets Quonta.Icons Quonta.Reactions
  SOURCES
    cards/card_texts.cpp cards/card_texts.h
    cards/asset_hover_provider.cpp cards/asset_hover_provider.h
    cards/hoverable_card_state.cpp cards/hoverable_card_state.h
    cards/card_glow.cpp cards/card_glow.h
    cards/card_asset.cpp cards/card_asset.h
    cards/card_tags.cpp cards/card_tags.h
    cards/asset_card_model.cpp cards/asset_card_model.h
    cards/grid_cell_actions.cpp cards/grid_cell_actions.h
    cards/subfolder_cards_model.cpp cards/subfolder_cards_model.h
    cards/grid_empty_state.cpp cards/grid_empty_state.h
    cards/asset_social_metadata.cpp cards/asset_social_metadata.h
    cards/card_reaction_picker.cpp cards/card_reaction_picker.h
  QML_FILES ${QUONTA_GRID_CARDS_QML_FILES})

# Outfit for the tag header's title and the Lucide glyphs of the empty states: npm packages,
# pinned by scripts/install-deps.
set(QUONTA_GRID_CARD_FONTS
  ${QUONTA_NPM_DIR}/fontsource-outfit-5.3.0/files/outfit-latin-600-normal.woff
  ${QUONTA_NPM_DIR}/lucide-static-1.62.0/font/lucide.ttf)
foreach(font ${QUONTA_GRID_CARD_FONTS})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "${font} not found: run scripts/install-deps")
  endif()
  get_filename_component(font_name ${font} NAME)
  set_source_files_properties(${font} PROPERTIES QT_RESOURCE_ALIAS ${font_name})
endforeach()
qt_add_resources(quonta_asset_grid quonta_grid_card_fonts PREFIX /quonta/asset_grid/fonts FILES ${QUONTA_GRID_CARD_FONTS})

target_include_directories(quonta_asset_grid
  PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}
  PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/cards)
target_link_libraries(quonta_asset_grid PUBLIC
  quonta_grid_rules quonta_client_core quonta_localization quonta_theme quonta_widgets quonta_icons
  quonta_reactions quonta_reactionsplugin
  Qt6::Core Qt6::Gui Qt6::Qml Qt6::Quick QCoro6::Core)

set_property(GLOBAL APPEND PROPERTY QUONTA_FEATURE_TARGETS quonta_asset_grid quonta_asset_gridplugin)
# The reaction picker's package comes with the cards that open it.
set_property(GLOBAL APPEND PROPERTY QUONTA_FEATURE_PLUGINS Quonta_AssetGridPlugin Quonta_ReactionsPlugin)
