# add_dosbox_test: a CTest test that runs a .COM in DOSBox (tests/dos/
# dosbox_test.sh) and checks its ERRORLEVEL, its screenshots and its files.
#
#   add_dosbox_test(NAME test PROGRAM name          # a program of add_dos_program
#                   [SECONDS s]                     # longest run (default 30)
#                   [SHOTS seconds...]              # Ctrl+F5 screenshots
#                   [KEYS KEY@seconds...]           # X key names: Escape, Return
#                   [FILES files...]                # copied into its directory first
#                   [STDOUT]                        # standard output to STDOUT.TXT
#                   [MACHINE type]                  # DOSBox machine (default svga_s3)
#                   [CORE core]                     # DOSBox CPU core (default normal)
#                   [DOSBOX_DEFAULTS]               # DOSBox's own memory, CPU and DOS settings
#                   [EXPECT_STATUS n]               # default 0
#                   [EXPECT_FILES NAME=TEXT...])
#
# e.g. run X.COM, take a picture at 5 s, press Esc at 5.5 s, expect 0:
#   add_dosbox_test(NAME x_in_dosbox PROGRAM X SHOTS 5 KEYS Escape@5.5)
# The run's files (shots, logs, the program's directory) stay in
# <build>/.../<test>.run. Times count from the program's start.
set(DOSBOX_TEST_SCRIPT ${PROJECT_SOURCE_DIR}/tests/dos/dosbox_test.sh CACHE INTERNAL "the DOSBox test runner")

function(add_dosbox_test)
    cmake_parse_arguments(PARSE_ARGV 0 T "STDOUT;DOSBOX_DEFAULTS" "NAME;PROGRAM;SECONDS;MACHINE;CORE;EXPECT_STATUS"
                          "SHOTS;KEYS;FILES;EXPECT_FILES")
    if(NOT T_NAME OR NOT T_PROGRAM)
        message(FATAL_ERROR "add_dosbox_test: NAME and PROGRAM are required")
    endif()
    if(NOT T_SECONDS)
        set(T_SECONDS 30)
    endif()
    if(NOT DEFINED T_EXPECT_STATUS)
        set(T_EXPECT_STATUS 0)
    endif()
    set(run ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}.run)
    set(arguments --work ${run} --dir ${run}/c --timeout ${T_SECONDS} --expect-status ${T_EXPECT_STATUS})
    foreach(shot ${T_SHOTS})
        list(APPEND arguments --shot ${shot})
    endforeach()
    foreach(key ${T_KEYS})
        list(APPEND arguments --key ${key})
    endforeach()
    foreach(file ${T_FILES})
        list(APPEND arguments --file ${file})
    endforeach()
    foreach(expectation ${T_EXPECT_FILES})
        list(APPEND arguments --expect-file ${expectation})
    endforeach()
    if(T_STDOUT)
        list(APPEND arguments --stdout)
    endif()
    if(T_MACHINE)
        list(APPEND arguments --machine ${T_MACHINE})
    endif()
    if(T_DOSBOX_DEFAULTS)
        list(APPEND arguments --dosbox-defaults)
    endif()
    if(T_CORE)
        list(APPEND arguments --core ${T_CORE})
    endif()
    add_test(NAME ${T_NAME}
             COMMAND ${DOSBOX_TEST_SCRIPT} ${arguments} ${CMAKE_BINARY_DIR}/dos/${T_PROGRAM}.COM)
    math(EXPR limit "${T_SECONDS} + 60")
    # One DOSBox at a time: on a busy host its emulated time falls behind the
    # wall clock that the shots and keys are timed by.
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${limit} RESOURCE_LOCK dosbox)
endfunction()
