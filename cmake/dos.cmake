# Building one program for DOS: a tiny-model .COM compiled by g++ -m16 and
# linked (by g++, for link-time optimisation) with hw/dos/com.ld into a flat
# binary.
#
#   add_dos_program(NAME SOURCES... [INCLUDES dirs...] [DEPENDS targets...])
#
# compiles the sources together with the run-time frame (hw/runtime.cpp) and
# the DOS backend (hw/dos), with the system's drawing loops in assembly in
# place of their C++, and writes
#   ${CMAKE_BINARY_DIR}/dos/NAME.COM                   (target NAME_com, part of ALL)
#   ${CMAKE_BINARY_DIR}/generated/NAME_heap.h          #define <NAME>_HEAP_START n
# where n is the offset in the .COM's segment where its heap starts (PSP,
# code, data and stack lie below it) and <NAME> is NAME in capitals. The Linux build of the same program links
# the interface target NAME_heap to include that header and wait for it.
# The compiler and flags are fixed here on purpose: the host build's flags
# (sanitisers, PIE, debug levels) do not apply to a 16-bit program.

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(DOS_CXX ${CMAKE_CXX_COMPILER} CACHE FILEPATH "g++ that compiles the DOS programs (-m16)")
else()
    find_program(DOS_CXX NAMES g++ REQUIRED)
endif()
find_program(DOS_OBJCOPY NAMES objcopy REQUIRED)
find_program(DOS_NM NAMES nm REQUIRED)
# Links the boot sectors and the floppy's loader (hw/boot) into flat binaries.
find_program(BOOT_SECTOR_LD NAMES ld REQUIRED)

function(add_dos_program name)
    cmake_parse_arguments(PARSE_ARGV 1 DOS "" "" "INCLUDES;DEPENDS")
    get_filename_component(root ${CMAKE_CURRENT_FUNCTION_LIST_DIR} DIRECTORY)
    set(dos_dir ${root}/hw/dos)
    set(linker_script ${dos_dir}/com.ld)
    set(runtime_sources
        ${dos_dir}/crt0.S
        ${dos_dir}/interrupt_entry.S
        ${dos_dir}/segment_limits.S
        ${dos_dir}/hw_dos.cpp
        ${dos_dir}/memory.cpp
        ${root}/hw/runtime.cpp)
    # The drawing loops the system has in assembly beside their C++:
    # src/MODULE/NAME.S stands in for src/MODULE/NAME.cpp in every DOS program
    # (the linker drops those a program does not call).
    set(assembly_loops font/draw_char_row bitmap/set_bitmap_rows sinbobs/clear_bitmap_rows)
    set(replaced_sources)
    foreach(loop ${assembly_loops})
        list(APPEND runtime_sources ${root}/src/${loop}.S)
        list(APPEND replaced_sources ${root}/src/${loop}.cpp)
    endforeach()
    # -g: debug information in the linked ELF, which tools read to map
    # addresses to routines (bench/dos_work.cpp); the .COM is the same.
    set(compile_options
        -m16 -march=i386 -ffreestanding -nostdlib -O2 -g
        -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables
        -fno-threadsafe-statics -fno-pic -fno-pie -fno-stack-protector -fcf-protection=none
        -ffunction-sections -fdata-sections
        # The compiler's own string instructions would address through SI and
        # DI only, which cannot reach heap blocks past 64 KiB: it calls
        # memcpy and memset (hw/dos/memory.cpp) instead.
        -mstringop-strategy=libcall
        -std=c++17 -Wall -Wextra)
    # Link-time optimisation lets the one-instruction hw calls (a port OUT, a
    # video read or write) be inlined into the drawing loops: as calls they
    # made a frame too slow for a 386SX.
    set(lto_options -flto -flto-partition=none)
    if(NOT name MATCHES "^[A-Za-z0-9_]+$")
        message(FATAL_ERROR "add_dos_program: '${name}' is not a DOS file name (letters, digits, _)")
    endif()
    string(LENGTH "${name}" name_length)
    if(name_length GREATER 8)
        message(FATAL_ERROR "add_dos_program: '${name}' is longer than the 8 characters of a DOS file name")
    endif()
    if(NOT DOS_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "add_dos_program: ${name} has no sources")
    endif()

    set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}.dos)
    file(MAKE_DIRECTORY ${work} ${CMAKE_BINARY_DIR}/dos ${CMAKE_BINARY_DIR}/generated)
    set(includes -I${root} -I${root}/src)
    foreach(dir ${DOS_INCLUDES})
        list(APPEND includes -I${dir})
    endforeach()

    set(objects)
    foreach(source ${DOS_UNPARSED_ARGUMENTS} ${runtime_sources})
        get_filename_component(source ${source} ABSOLUTE)
        if(source IN_LIST replaced_sources)
            continue()
        endif()
        file(RELATIVE_PATH object_name ${root} ${source})
        string(REGEX REPLACE "[/.]" "_" object_name ${object_name})
        set(object ${work}/${object_name}.o)
        add_custom_command(
            OUTPUT ${object}
            COMMAND ${DOS_CXX} ${compile_options} ${lto_options} ${includes}
                    -MD -MF ${object}.d -c ${source} -o ${object}
            DEPENDS ${source} ${DOS_DEPENDS}
            DEPFILE ${object}.d
            COMMENT "Compiling ${object_name} for DOS (${name})"
            VERBATIM)
        list(APPEND objects ${object})
    endforeach()

    set(elf ${work}/${name}.elf)
    set(com ${CMAKE_BINARY_DIR}/dos/${name}.COM)
    set(header ${CMAKE_BINARY_DIR}/generated/${name}_heap.h)
    string(TOUPPER ${name} macro_prefix)
    add_custom_command(
        OUTPUT ${elf}
        COMMAND ${DOS_CXX} ${compile_options} ${lto_options} -static
                -Wl,-m,elf_i386 -Wl,-T,${linker_script} -Wl,--gc-sections -Wl,--build-id=none
                -Wl,--no-warn-rwx-segments -Wl,-Map=${work}/${name}.map -o ${elf} ${objects}
        DEPENDS ${objects} ${linker_script}
        COMMENT "Linking ${name}.COM"
        VERBATIM)
    add_custom_command(
        OUTPUT ${com}
        COMMAND ${DOS_OBJCOPY} -O binary ${elf} ${com}
        DEPENDS ${elf}
        VERBATIM)
    add_custom_command(
        OUTPUT ${work}/heap_header.stamp
        BYPRODUCTS ${header}
        COMMAND ${CMAKE_COMMAND} -DNM=${DOS_NM} -DELF=${elf} -DMACRO=${macro_prefix}_HEAP_START
                -DHEADER=${header} -P ${dos_dir}/heap_header.cmake
        COMMAND ${CMAKE_COMMAND} -E touch ${work}/heap_header.stamp
        DEPENDS ${elf} ${dos_dir}/heap_header.cmake
        VERBATIM)
    add_custom_target(${name}_com ALL DEPENDS ${com} ${work}/heap_header.stamp)
    # The linked program with its symbols and debug information, for tools
    # that map addresses to routines.
    set_target_properties(${name}_com PROPERTIES DOS_ELF ${elf})

    add_library(${name}_heap INTERFACE)
    target_include_directories(${name}_heap INTERFACE ${CMAKE_BINARY_DIR}/generated)
    add_dependencies(${name}_heap ${name}_com)
endfunction()
