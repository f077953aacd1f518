# The system's modules with their operator new and delete made local and
# main renamed program_main, so that the program allocates from the host's
# heap, where sanitizers guard every block, instead of the emulated one.
# Used by the fuzz driver (tests/font) and the libFuzzer build (fuzz/clang).
#
#   add_host_heap_program(NAME ROOT COMPILE_OPTIONS SOURCES...)
# makes the imported archive target NAME, built from SOURCES and ROOT's
# hw/runtime.cpp with COMPILE_OPTIONS (a list). With HOST_HEAP_TRACKED set,
# the program calls host_heap_new, host_heap_new_array, host_heap_delete
# and host_heap_delete_array instead, which the harness provides (to free
# what a program ended early leaves behind).
function(add_host_heap_program name root compile_options)
    add_library(${name}_raw STATIC ${ARGN} ${root}/hw/runtime.cpp)
    target_include_directories(${name}_raw PUBLIC ${root} ${root}/src)
    target_compile_options(${name}_raw PRIVATE ${compile_options})
    set(archive ${CMAKE_CURRENT_BINARY_DIR}/lib${name}.a)
    set(allocator_symbols _Znwm _Znam _ZdlPv _ZdaPv _ZdlPvm _ZdaPvm)
    list(TRANSFORM allocator_symbols PREPEND --localize-symbol=)
    set(tracked)
    if(HOST_HEAP_TRACKED)
        # A second pass: the run-time's own definitions are local by now, so
        # only the program's calls are renamed.
        set(tracked COMMAND ${CMAKE_OBJCOPY} --redefine-sym _Znwm=host_heap_new
            --redefine-sym _Znam=host_heap_new_array --redefine-sym _ZdlPv=host_heap_delete
            --redefine-sym _ZdaPv=host_heap_delete_array --redefine-sym _ZdlPvm=host_heap_delete_sized
            --redefine-sym _ZdaPvm=host_heap_delete_array_sized ${archive})
    endif()
    add_custom_command(
        OUTPUT ${archive}
        COMMAND ${CMAKE_OBJCOPY} --redefine-sym main=program_main ${allocator_symbols}
                $<TARGET_FILE:${name}_raw> ${archive}
        ${tracked}
        DEPENDS ${name}_raw
        COMMENT "Giving ${name} the host's allocator")
    add_custom_target(${name}_archive DEPENDS ${archive})
    add_library(${name} STATIC IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES
        IMPORTED_LOCATION ${archive}
        INTERFACE_INCLUDE_DIRECTORIES "${root};${root}/src")
    add_dependencies(${name} ${name}_archive)
endfunction()
