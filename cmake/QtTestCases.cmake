# Writes OUT: one add_test per test function of the Qt Test program PROGRAM
# (its -functions list), named NAME.<function>, with LABELS (comma-separated)
# and TIMEOUT.
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${PROGRAM} -functions
                OUTPUT_VARIABLE listed RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} -functions failed (${status})")
endif()
string(REPLACE "," ";" LABELS "${LABELS}")
string(REPLACE "\n" ";" lines "${listed}")
set(content "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\(\\)$")
    set(fn ${CMAKE_MATCH_1})
    string(APPEND content "add_test([=[${NAME}.${fn}]=] [=[${PROGRAM}]=] [=[${fn}]=])\n"
           "set_tests_properties([=[${NAME}.${fn}]=] PROPERTIES LABELS [=[${LABELS}]=] TIMEOUT ${TIMEOUT} "
           "ENVIRONMENT QT_QPA_PLATFORM=offscreen)\n")
  endif()
endforeach()
if(content STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} lists no test functions")
endif()
file(WRITE ${OUT} "${content}")
