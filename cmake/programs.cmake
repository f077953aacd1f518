# Building one program for the Linux target: its sources (the system's own
# modules and the run-time frame) become a static library whose operator
# new/delete and main are renamed, so that the program allocates from its own
# emulated heap and its main can be called by the machine, while the host's
# own C++ keeps the ordinary allocator.
set(PROGRAM_COMPILE_OPTIONS -fno-exceptions -fno-rtti -fno-threadsafe-statics)

function(add_program_library name)
    add_library(${name}_raw STATIC ${ARGN} ${PROJECT_SOURCE_DIR}/hw/runtime.cpp)
    target_include_directories(${name}_raw PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${name}_raw PRIVATE ${PROGRAM_COMPILE_OPTIONS})
    set(renamed ${CMAKE_CURRENT_BINARY_DIR}/lib${name}_program.a)
    add_custom_command(
        OUTPUT ${renamed}
        COMMAND ${CMAKE_OBJCOPY} --redefine-syms=${PROJECT_SOURCE_DIR}/hw/pc/program_symbols.txt
                $<TARGET_FILE:${name}_raw> ${renamed}
        DEPENDS ${name}_raw ${PROJECT_SOURCE_DIR}/hw/pc/program_symbols.txt
        COMMENT "Renaming the program's allocator and main in ${name}")
    add_custom_target(${name}_renamed DEPENDS ${renamed})
    # An imported archive that names pc as its own dependency, so that pc
    # always follows it on a link line, whatever else links pc first.
    add_library(${name} STATIC IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES
        IMPORTED_LOCATION ${renamed}
        INTERFACE_INCLUDE_DIRECTORIES "${PROJECT_SOURCE_DIR};${PROJECT_SOURCE_DIR}/src"
        INTERFACE_LINK_LIBRARIES pc)
    add_dependencies(${name} ${name}_renamed)
endfunction()
