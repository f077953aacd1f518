# Building one program for DOS: a tiny-model .COM compiled by g++ -m16 and
# linked (by g++, for link-time optimisation) with hw/dos/com.ld into a flat
# binary.
#
#   add_dos_program(NAME SOURCES... [INCLUDES dirs...] [DEPENDS targets...]
#                   [TEXT SOURCE INCLUDED])
#
# compiles the sources together with the run-time frame (hw/runtime.cpp) and
# the DOS backend (hw/dos), with the system's drawing loops in assembly in
# place of their C++, and writes
#   ${CMAKE_BINARY_DIR}/dos/NAME.COM                   (target NAME_com, part of ALL)
#   ${CMAKE_BINARY_DIR}/generated/NAME_heap.h          #define <NAME>_HEAP_START n
# where n is the offset in the .COM's segment where its heap starts (PSP,
# code, data and stack lie below it) and <NAME> is NAME in capitals. The Linux build of the same program links
# the interface target NAME_heap to include that header and wait for it.
#
# TEXT names a program whose built-in text is made at build time: SOURCE, one
# of the sources, holds it as the string literal it includes from the file
# INCLUDED, which the build makes. The program is then also linked with a
# stand-in text, before that file exists, to find the room its code, data and
# stack leave the text in the first 64 KiB (hw/dos/text_room.cmake):
#   ${CMAKE_BINARY_DIR}/generated/NAME_text_room.h     #define <NAME>_TEXT_ROOM n
#   ${CMAKE_BINARY_DIR}/generated/NAME_text_room.txt   n, for the tool that checks the text
# under the target NAME_text_room, which that tool's target depends on, and
# which NAME_com waits for.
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
find_program(DOS_READELF NAMES readelf REQUIRED)

function(add_dos_program name)
    cmake_parse_arguments(PARSE_ARGV 1 DOS "" "" "INCLUDES;DEPENDS;TEXT")
    get_filename_component(root ${CMAKE_CURRENT_FUNCTION_LIST_DIR} DIRECTORY)
    set(dos_dir ${root}/hw/dos)
    set(linker_script ${dos_dir}/com.ld)
    set(runtime_sources
        ${dos_dir}/crt0.S
        ${dos_dir}/interrupt_entry.S
        ${dos_dir}/segment_limits.S
        ${dos_dir}/hw_dos.cpp
        ${dos_dir}/memory.cpp
        ${dos_dir}/compiler_support.cpp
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

    set(text_source)
    if(DOS_TEXT)
        list(LENGTH DOS_TEXT text_arguments)
        if(NOT text_arguments EQUAL 2)
            message(FATAL_ERROR "add_dos_program: TEXT takes the source that holds the text and the file it includes")
        endif()
        list(GET DOS_TEXT 0 text_source)
        list(GET DOS_TEXT 1 text_included)
        get_filename_component(text_source ${text_source} ABSOLUTE)
    endif()

    # Each source is compiled through program_compile.sh, which names C++
    # that no program can use; the objects are checked before the link
    # (check_symbols.sh), for sources named in SOURCE=OBJECT pairs.
    set(compile ${root}/cmake/program_compile.sh)
    set(objects)
    set(checked_objects)
    set(objects_with_stand_in)  # the same in the same order, the text's compiled with a stand-in text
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
            COMMAND sh ${compile} ${DOS_CXX} ${compile_options} ${lto_options} ${includes}
                    -MD -MF ${object}.d -c ${source} -o ${object}
            DEPENDS ${source} ${DOS_DEPENDS} ${compile}
            DEPFILE ${object}.d
            COMMENT "Compiling ${object_name} for DOS (${name})"
            VERBATIM)
        list(APPEND objects ${object})
        list(APPEND checked_objects ${source}=${object})
        if(source STREQUAL text_source)
            list(APPEND objects_with_stand_in ${work}/stand_in_text.o)
        else()
            list(APPEND objects_with_stand_in ${object})
        endif()
    endforeach()

    set(elf ${work}/${name}.elf)
    set(com ${CMAKE_BINARY_DIR}/dos/${name}.COM)
    set(header ${CMAKE_BINARY_DIR}/generated/${name}_heap.h)
    string(TOUPPER ${name} macro_prefix)
    # A program too large for a .COM stops here with one line that gives the
    # room (link_com.sh): the 64 KiB of the segment less the PSP and the
    # stack that com.ld sets aside.
    file(STRINGS ${linker_script} stack_line REGEX "^__stack_bytes = 0x[0-9a-fA-F]+;")
    if(NOT stack_line)
        message(FATAL_ERROR "add_dos_program: ${linker_script} sets no __stack_bytes")
    endif()
    string(REGEX MATCH "0x[0-9a-fA-F]+" stack_bytes "${stack_line}")
    math(EXPR room "0x10000 - 0x100 - ${stack_bytes}")
    add_custom_command(
        OUTPUT ${work}/symbols.stamp
        COMMAND sh ${dos_dir}/check_symbols.sh ${name}.COM ${DOS_NM} ${linker_script} ${checked_objects}
        COMMAND ${CMAKE_COMMAND} -E touch ${work}/symbols.stamp
        DEPENDS ${objects} ${linker_script} ${dos_dir}/check_symbols.sh ${dos_dir}/program_features.sh
        COMMENT "Checking what ${name}.COM asks for"
        VERBATIM)
    add_custom_command(
        OUTPUT ${elf}
        COMMAND sh ${dos_dir}/link_com.sh ${name}.COM ${room}
                ${DOS_CXX} ${compile_options} ${lto_options} -static
                -Wl,-m,elf_i386 -Wl,-T,${linker_script} -Wl,--gc-sections -Wl,--build-id=none
                -Wl,--no-warn-rwx-segments -Wl,-Map=${work}/${name}.map -o ${elf} ${objects}
        DEPENDS ${objects} ${work}/symbols.stamp ${linker_script} ${dos_dir}/link_com.sh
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
        DEPENDS ${elf} ${dos_dir}/heap_header.cmake ${dos_dir}/heap_start.cmake
        VERBATIM)
    add_custom_target(${name}_com ALL DEPENDS ${com} ${work}/heap_header.stamp)

    if(text_source)
        # The stand-in text: 63 characters and the NUL, as long as any text
        # the compiler aligns as it aligns a real one (from 32 bytes on).
        set(stand_in ${work}/stand_in_text)
        set(stand_in_bytes 64)
        string(REPEAT "x" 63 stand_in_characters)
        file(CONFIGURE OUTPUT ${stand_in}/${text_included} CONTENT "\"${stand_in_characters}\"\n")
        set(stand_in_object ${work}/stand_in_text.o)  # as objects_with_stand_in names it
        add_custom_command(
            OUTPUT ${stand_in_object}
            COMMAND ${DOS_CXX} ${compile_options} ${lto_options} -I${stand_in} ${includes}
                    -MD -MF ${stand_in_object}.d -c ${text_source} -o ${stand_in_object}
            DEPENDS ${text_source} ${DOS_DEPENDS}
            DEPFILE ${stand_in_object}.d
            COMMENT "Compiling ${name}'s text source with a stand-in text"
            VERBATIM)
        set(stand_in_elf ${work}/${name}_stand_in_text.elf)
        add_custom_command(
            OUTPUT ${stand_in_elf}
            COMMAND ${DOS_CXX} ${compile_options} ${lto_options} -static
                    -Wl,-m,elf_i386 -Wl,-T,${linker_script} -Wl,--gc-sections -Wl,--build-id=none
                    -Wl,--no-warn-rwx-segments -o ${stand_in_elf} ${objects_with_stand_in}
            DEPENDS ${objects_with_stand_in} ${linker_script}
            COMMENT "Linking ${name}.COM with a stand-in text, for the room of its own"
            VERBATIM)
        set(room_header ${CMAKE_BINARY_DIR}/generated/${name}_text_room.h)
        set(room_file ${CMAKE_BINARY_DIR}/generated/${name}_text_room.txt)
        add_custom_command(
            OUTPUT ${work}/text_room.stamp
            BYPRODUCTS ${room_header} ${room_file}
            COMMAND ${CMAKE_COMMAND} -DNM=${DOS_NM} -DREADELF=${DOS_READELF} -DELF=${stand_in_elf}
                    -DSTAND_IN_BYTES=${stand_in_bytes} -DMACRO=${macro_prefix}_TEXT_ROOM -DHEADER=${room_header}
                    -DROOM_FILE=${room_file} -P ${dos_dir}/text_room.cmake
            COMMAND ${CMAKE_COMMAND} -E touch ${work}/text_room.stamp
            DEPENDS ${stand_in_elf} ${dos_dir}/text_room.cmake ${dos_dir}/heap_start.cmake
            VERBATIM)
        add_custom_target(${name}_text_room DEPENDS ${work}/text_room.stamp)
        # The objects both links share are made once, for the room first.
        add_dependencies(${name}_com ${name}_text_room)
    endif()
    # The linked program with its symbols and debug information, for tools
    # that map addresses to routines.
    set_target_properties(${name}_com PROPERTIES DOS_ELF ${elf})

    add_library(${name}_heap INTERFACE)
    target_include_directories(${name}_heap INTERFACE ${CMAKE_BINARY_DIR}/generated)
    add_dependencies(${name}_heap ${name}_com)
endfunction()
