# quonta_require_sources(name sources...): a test target whose source file is missing stops the
# configuration, so a renamed or deleted test file never leaves CTest green by dropping the test.
# Relative sources are looked up in the calling folder.
function(quonta_require_sources name)
  foreach(src ${ARGN})
    if(NOT IS_ABSOLUTE ${src})
      set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    if(NOT EXISTS ${src})
      message(FATAL_ERROR "Test ${name}: source file ${src} does not exist")
    endif()
  endforeach()
endfunction()

# Script mode (cmake -DQUONTA_CHECK_NAME=... -DQUONTA_CHECK_SOURCES=... -P): the check alone.
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED QUONTA_CHECK_NAME)
  quonta_require_sources(${QUONTA_CHECK_NAME} ${QUONTA_CHECK_SOURCES})
endif()
