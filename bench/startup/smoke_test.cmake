# The smoke test of vantrel-startup: two rounds must finish (exit 0 or 1: the target met or
# missed) and end with the ratio line. The target itself is not checked here. Run as
#   cmake -DSTARTUP=<path of vantrel-startup> -P smoke_test.cmake
execute_process(COMMAND ${STARTUP} --rounds 2 --pause 50
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output)
message("${output}")
if(NOT result STREQUAL "0" AND NOT result STREQUAL "1")
    message(FATAL_ERROR "vantrel-startup ended with ${result}")
endif()
string(STRIP "${output}" output)
string(REGEX MATCH "[^\n]*$" last "${output}")
if(NOT last MATCHES "^ratio: startup [0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "the last line is not the ratio line: '${last}'")
endif()
