# Precompiled headers the client's layers and the tests share. Each is built once by a small
# target of its own and reused (REUSE_FROM) by every target of its kind, so a feature or a test
# reads Qt's and the standard library's headers from one prebuilt image instead of parsing them
# in each unit. A PCH holds only headers that change with a Qt upgrade, never the project's own:
# an edit of a project header must rebuild only the units that read it.
#
# GCC uses a PCH only where it was made with the same code model: libraries build with -fPIC
# and executables with -fPIE, so the libraries and the tests have a PCH each.
set(QUONTA_PCH_DIR ${CMAKE_BINARY_DIR}/generated/pch)
file(CONFIGURE OUTPUT ${QUONTA_PCH_DIR}/pch_owner.cpp
  CONTENT "// The unit that builds a shared precompiled header (cmake/shared_pch.cmake).\n")
file(CONFIGURE OUTPUT ${QUONTA_PCH_DIR}/pch_owner_main.cpp
  CONTENT "// The unit that builds the tests' shared precompiled header (cmake/shared_pch.cmake).\nint main() { return 0; }\n")

# Qt Quick, Qt Qml and the coroutine task: what the views' state classes are made of.
set(QUONTA_UI_PCH_HEADERS
  <QObject> <QPointer> <QString> <QStringList> <QList> <QHash> <QSet> <QVariant> <QVariantMap>
  <QColor> <QTimer> <QUrl> <QLoggingCategory> <QQmlEngine> <QQuickItem> <QtQml/qqmlregistration.h>
  <QCoroTask> <optional> <variant> <functional> <memory> <algorithm>)

# The owners take Qt's include folders but none of its QT_*_LIB definitions: GCC refuses a PCH in
# a unit that lacks a definition the PCH was made with, and the layers differ in which Qt modules
# they link. A PCH made without them serves every unit that can read the same headers.
set(QUONTA_PCH_QT_MODULES Qt6::Core Qt6::Gui Qt6::Network Qt6::Qml Qt6::Quick QCoro6::Core)
# The code model and QT_NO_DEBUG, which every unit shares, are taken as Qt sets them.
function(quonta_pch_owner_includes name)
  foreach(m ${QUONTA_PCH_QT_MODULES} ${ARGN})
    target_include_directories(${name} SYSTEM PRIVATE $<TARGET_PROPERTY:${m},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  target_compile_options(${name} PRIVATE $<TARGET_PROPERTY:Qt6::Core,INTERFACE_COMPILE_OPTIONS>)
  target_compile_definitions(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>)
endfunction()

add_library(quonta_ui_pch STATIC ${QUONTA_PCH_DIR}/pch_owner.cpp)
set_target_properties(quonta_ui_pch PROPERTIES AUTOMOC OFF)
quonta_pch_owner_includes(quonta_ui_pch)
target_precompile_headers(quonta_ui_pch PRIVATE ${QUONTA_UI_PCH_HEADERS})

# Whether `target` links Qt Quick, directly or through the libraries it links.
function(quonta_links_quick target out)
  set(todo ${target})
  set(seen)
  set(found FALSE)
  while(todo AND NOT found)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(aliased ${t} ALIASED_TARGET)
    if(aliased)
      set(t ${aliased})
    endif()
    if(t STREQUAL "Qt6::Quick" OR t STREQUAL "Qt::Quick")
      set(found TRUE)
      break()
    endif()
    get_target_property(type ${t} TYPE)
    set(deps)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND deps ${direct})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND deps ${iface})
    endif()
    foreach(d ${deps})
      # $<LINK_ONLY:x> and other wrappers: keep the target name inside
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" d "${d}")
      if(TARGET ${d})
        list(APPEND todo ${d})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# quonta_reuse_ui_pch(dir): every static library defined under `dir` (its own PCH aside, and
# the QML plugins' one generated unit aside) reads the shared one.
function(quonta_reuse_ui_pch dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    get_target_property(own ${t} PRECOMPILE_HEADERS)
    get_target_property(reused ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    if(type STREQUAL "STATIC_LIBRARY" AND NOT own AND NOT reused AND NOT t MATCHES "plugin$"
       AND NOT t STREQUAL "quonta_ui_pch")
      quonta_links_quick(${t} quick)
      if(quick)
        target_precompile_headers(${t} REUSE_FROM quonta_ui_pch)
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    quonta_reuse_ui_pch(${sub})
  endforeach()
endfunction()

# The tests' PCH: the two test frameworks over the same Qt headers.
function(quonta_add_test_pch name)
  add_executable(${name} ${QUONTA_PCH_DIR}/pch_owner_main.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  quonta_pch_owner_includes(${name} ${ARGN})
  # Linked for the symbols the headers name, without the modules' definitions.
  target_link_libraries(${name} PRIVATE $<LINK_ONLY:Qt6::Core>)
endfunction()
