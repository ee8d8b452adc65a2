# A release build sends feedback only over HTTPS: any other feedback address stops the
# configuration. Included by this folder's CMakeLists.txt; also runs alone with
#   cmake -DQUONTA_FEEDBACK_ENDPOINT=<address> -DQUONTA_CHECK_BUILD_TYPE=<type> -P feedback_endpoint_check.cmake
if(NOT DEFINED QUONTA_CHECK_BUILD_TYPE)
  set(QUONTA_CHECK_BUILD_TYPE "${CMAKE_BUILD_TYPE}")
endif()
if(NOT QUONTA_CHECK_BUILD_TYPE STREQUAL "Debug" AND NOT QUONTA_FEEDBACK_ENDPOINT MATCHES "^https://[^/]+/api/feedback$")
  message(FATAL_ERROR "The feedback address must be an HTTPS address ending in /api/feedback in a ${QUONTA_CHECK_BUILD_TYPE} build, not '${QUONTA_FEEDBACK_ENDPOINT}'")
endif()
