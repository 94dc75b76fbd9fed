# The smoke test of vantrel-load: a short load run must finish (exit 0 or 1: a target met or
# missed) and end with its ratio line. The targets themselves are not checked here: two seconds
# of timing on a shared CI machine say nothing about them. Run as
#   cmake -DLOAD=<path of vantrel-load> -P smoke_test.cmake
execute_process(COMMAND ${LOAD} --seconds 2 --warmup 1 --rounds 1
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output)
message("${output}")
if(NOT result STREQUAL "0" AND NOT result STREQUAL "1")
    message(FATAL_ERROR "vantrel-load ended with ${result}")
endif()
string(STRIP "${output}" output)
string(REGEX MATCH "[^\n]*$" last "${output}")
if(NOT last MATCHES "^ratios: rate [0-9]+\\.[0-9]+ cpu [0-9]+\\.[0-9]+ memory [0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "the last line is not the ratio line: '${last}'")
endif()
