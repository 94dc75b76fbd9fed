# Runs a program on a command line it refuses and checks what it answers: exit status 1, nothing
# on stdout, and on stderr exactly the reason and the usage line.
#   -DPROGRAM=path -DARGS=a|b|c -DREASON=regex [-DDISPLAY_RUNNER=xvfb-run]
string(REPLACE "|" ";" arguments "${ARGS}")
get_filename_component(name "${PROGRAM}" NAME)
set(command "${PROGRAM}" ${arguments})
if(DISPLAY_RUNNER)
    # A display of its own, so that the application could connect to one if it got that far.
    set(command "${DISPLAY_RUNNER}" -a ${command})
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err
                TIMEOUT 30)
if(NOT code STREQUAL "1")
    message(FATAL_ERROR "exit status ${code}, not 1\nstderr:\n${err}")
endif()
if(NOT out STREQUAL "")
    message(FATAL_ERROR "output on stdout:\n${out}")
endif()
if(NOT err MATCHES "^${REASON}\nUsage: ([^\n]*/)?${name} \\[options\\]( \\[FILE\\.\\.\\.\\])?\n$")
    message(FATAL_ERROR "stderr is not the reason and the usage line:\n${err}")
endif()
