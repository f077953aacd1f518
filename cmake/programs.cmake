# Building a program for the Linux target: its sources (the system's own
# modules or a test's, with the run-time frame) become an archive whose
# writable data, allocator and main are prepared for the emulated PC by
# program_archive.cmake.
#
#   add_program_library(NAME SOURCES...
#                       [COMPILE_OPTIONS options...]       default PROGRAM_COMPILE_OPTIONS
#                       [MACHINE target])                  default pc
# makes the imported archive target NAME, which links MACHINE after itself.
# The program allocates from its emulated heap.
set(PROGRAM_COMPILE_OPTIONS -fno-exceptions -fno-rtti -fno-threadsafe-statics)

function(add_program_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "MACHINE" "SOURCES;COMPILE_OPTIONS")
    set(root ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/..)
    cmake_path(NORMAL_PATH root)
    if(NOT DEFINED arg_COMPILE_OPTIONS)
        set(arg_COMPILE_OPTIONS ${PROGRAM_COMPILE_OPTIONS})
    endif()
    if(NOT arg_MACHINE)
        set(arg_MACHINE pc)
    endif()

    add_library(${name}_raw STATIC ${arg_SOURCES} ${root}/hw/runtime.cpp)
    target_include_directories(${name}_raw PUBLIC ${root} ${root}/src)
    target_compile_options(${name}_raw PRIVATE ${arg_COMPILE_OPTIONS})
    set(archive ${CMAKE_CURRENT_BINARY_DIR}/lib${name}_program.a)
    set(symbols ${root}/hw/pc/program_symbols.txt)
    set(script ${root}/cmake/program_archive.cmake)
    add_custom_command(
        OUTPUT ${archive}
        COMMAND ${CMAKE_COMMAND} -DOBJCOPY=${CMAKE_OBJCOPY} -DOBJDUMP=${CMAKE_OBJDUMP} -DSYMBOLS=${symbols}
                -DINPUT=$<TARGET_FILE:${name}_raw> -DOUTPUT=${archive} -P ${script}
        DEPENDS ${name}_raw ${symbols} ${script} ${root}/cmake/program_symbols.cmake
        COMMENT "Preparing ${name} for the emulated PC")
    add_custom_target(${name}_archive DEPENDS ${archive})
    # An imported archive that names the machine as its own dependency, so
    # that the machine always follows it on a link line, whatever else links
    # the machine first.
    add_library(${name} STATIC IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES
        IMPORTED_LOCATION ${archive}
        INTERFACE_INCLUDE_DIRECTORIES "${root};${root}/src"
        INTERFACE_LINK_LIBRARIES ${arg_MACHINE})
    add_dependencies(${name} ${name}_archive)
endfunction()
