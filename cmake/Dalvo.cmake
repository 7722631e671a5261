# dalvo_library(NAME DIR LINK <deps...>): a static library from the *.cpp files of
# DIR (non-recursive). Include root is src/, so headers are included as
# "subsystem/file.h".
function(dalvo_library name dir)
  cmake_parse_arguments(A "" "" "LINK" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB hdrs CONFIGURE_DEPENDS ${dir}/*.h)
  if(srcs)
    add_library(${name} STATIC ${srcs} ${hdrs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${A_LINK})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${A_LINK})
  endif()
endfunction()

# Tests are registered case by case (GoogleTest's discovery, one test per Qt
# Test function) so that a hang is found within a case's limit and a failure
# names its case: "<program>.<case>". The sanitizer trees and cross builds keep
# one test per program (start-up costs under the sanitizers, no way to run the
# program at build time).
if(DALVO_SANITIZE STREQUAL "" AND NOT CMAKE_CROSSCOMPILING)
  set(dalvo_test_per_case_default ON)
else()
  set(dalvo_test_per_case_default OFF)
endif()
option(DALVO_TEST_PER_CASE "Register each test case as a CTest test" ${dalvo_test_per_case_default})
set(DALVO_CASE_TIMEOUT 120 CACHE STRING "Limit of one registered test case (s)")
set(DALVO_PROGRAM_TIMEOUT 600 CACHE STRING "Limit of a whole test program (s)")
include(GoogleTest)

# The one piece of each sanitizer's test defaults.
function(dalvo_test_defaults name)
  if(DALVO_SANITIZE STREQUAL "thread")
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/tsan/tsan_options.cpp)
  endif()
endfunction()

# dalvo_gtest(NAME SOURCES <files> LINK <libs> [LABELS <labels>])
function(dalvo_gtest name)
  cmake_parse_arguments(A "" "" "SOURCES;LINK;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LINK} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  dalvo_test_defaults(${name})
  if(DALVO_TEST_PER_CASE)
    # An empty LABELS value would be dropped and take the next word as its value.
    if(A_LABELS)
      gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60
                           PROPERTIES LABELS "${A_LABELS}" TIMEOUT ${DALVO_CASE_TIMEOUT})
    else()
      gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60
                           PROPERTIES TIMEOUT ${DALVO_CASE_TIMEOUT})
    endif()
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}" TIMEOUT ${DALVO_PROGRAM_TIMEOUT})
  endif()
endfunction()

# dalvo_qtest(NAME SOURCES <files> LINK <libs> [LABELS <labels>]): a Qt Test
# program run on the offscreen platform.
function(dalvo_qtest name)
  cmake_parse_arguments(A "" "" "SOURCES;LINK;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LINK} Qt6::Test)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  dalvo_test_defaults(${name})
  if(DALVO_TEST_PER_CASE)
    # After each build the program lists its test functions (-functions); the
    # list becomes one test per function when ctest reads this directory.
    set(cases ${CMAKE_CURRENT_BINARY_DIR}/${name}_cases.cmake)
    string(REPLACE ";" "," labels "${A_LABELS}")
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> -DNAME=${name} -DOUT=${cases}
              -DLABELS=${labels} -DTIMEOUT=${DALVO_CASE_TIMEOUT}
              -P ${PROJECT_SOURCE_DIR}/cmake/QtTestCases.cmake
      VERBATIM)
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
    file(WRITE ${include_file}
         "if(EXISTS \"${cases}\")\n  include(\"${cases}\")\nelse()\n  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}" TIMEOUT ${DALVO_PROGRAM_TIMEOUT}
                         ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()
