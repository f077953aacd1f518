# Building one program for DOS: a tiny-model .COM compiled by g++ -m16 and
# linked (by g++, for link-time optimisation) with hw/dos/com.ld into a flat
# binary.
#
#   add_dos_program(NAME SOURCES... [INCLUDES dirs...] [DEPENDS targets...]
#                   [TEXT SYMBOL FILE FONT])
#
# compiles the sources together with the run-time frame (hw/runtime.cpp) and
# the DOS backend (hw/dos), with the system's drawing loops in assembly in
# place of their C++, and writes
#   ${CMAKE_BINARY_DIR}/dos/NAME.COM                   (target NAME_com, part of ALL)
#   ${CMAKE_BINARY_DIR}/generated/NAME_heap.h          #define <NAME>_HEAP_START n
# where n is the offset in the .COM's segment where its heap starts (PSP,
# code, data, text and stack lie below it) and <NAME> is NAME in capitals. The Linux build of the same program links
# the interface target NAME_heap to include that header and wait for it.
#
# A program's built-in text ends its file (hw/dos/com.ld). TEXT names a
# program that has one: SYMBOL is the name its code reads the text by, FILE
# the plain text file it is made from, checked against the font FONT by
# make_credits_text, which writes NAME.COM from the program linked with the
# empty text:
#   ${CMAKE_BINARY_DIR}/dos/NAME_without_text.COM      the program, its text to be appended
#   ${CMAKE_BINARY_DIR}/generated/NAME_text_room.h     #define <NAME>_TEXT_ROOM n
#   ${CMAKE_BINARY_DIR}/generated/NAME_text_room.txt   n, for the tool that checks the text
# n is the most bytes the text may take with its NUL, so that the stack
# above it still ends in the first 64 KiB (hw/dos/text_room.cmake); the
# target NAME_text_room makes the last three.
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

    set(text_symbol)
    if(DOS_TEXT)
        list(LENGTH DOS_TEXT text_arguments)
        if(NOT text_arguments EQUAL 3)
            message(FATAL_ERROR "add_dos_program: TEXT takes the text's symbol, its plain text file and the font")
        endif()
        list(GET DOS_TEXT 0 text_symbol)
        list(GET DOS_TEXT 1 text_file)
        list(GET DOS_TEXT 2 text_font)
    endif()

    # Each source is compiled through program_compile.sh, which names C++
    # that no program can use; the objects are checked before the link
    # (check_symbols.sh), for sources named in SOURCE=OBJECT pairs.
    set(compile ${root}/cmake/program_compile.sh)
    set(objects)
    set(checked_objects)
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
    endforeach()

    set(elf ${work}/${name}.elf)
    set(com ${CMAKE_BINARY_DIR}/dos/${name}.COM)
    set(linked_com ${com})  # the program with the empty text
    set(text_link_options)
    set(linked_symbols)
    if(text_symbol)
        set(linked_com ${CMAKE_BINARY_DIR}/dos/${name}_without_text.COM)
        set(text_link_options -Wl,--defsym=${text_symbol}=__text_start)
        set(linked_symbols --defsym=${text_symbol})
    endif()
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
        COMMAND sh ${dos_dir}/check_symbols.sh ${name}.COM ${DOS_NM} ${linker_script} ${linked_symbols}
                ${checked_objects}
        COMMAND ${CMAKE_COMMAND} -E touch ${work}/symbols.stamp
        DEPENDS ${objects} ${linker_script} ${dos_dir}/check_symbols.sh ${dos_dir}/program_features.sh
        COMMENT "Checking what ${name}.COM asks for"
        VERBATIM)
    add_custom_command(
        OUTPUT ${elf}
        COMMAND sh ${dos_dir}/link_com.sh ${name}.COM ${room}
                ${DOS_CXX} ${compile_options} ${lto_options} -static
                -Wl,-m,elf_i386 -Wl,-T,${linker_script} -Wl,--gc-sections -Wl,--build-id=none
                -Wl,--no-warn-rwx-segments ${text_link_options} -Wl,-Map=${work}/${name}.map -o ${elf} ${objects}
        DEPENDS ${objects} ${work}/symbols.stamp ${linker_script} ${dos_dir}/link_com.sh
        COMMENT "Linking ${name}.COM"
        VERBATIM)
    add_custom_command(
        OUTPUT ${linked_com}
        COMMAND ${DOS_OBJCOPY} -O binary ${elf} ${linked_com}
        DEPENDS ${elf}
        VERBATIM)
    if(text_symbol)
        set(room_header ${CMAKE_BINARY_DIR}/generated/${name}_text_room.h)
        set(room_file ${CMAKE_BINARY_DIR}/generated/${name}_text_room.txt)
        add_custom_command(
            OUTPUT ${work}/text_room.stamp
            BYPRODUCTS ${room_header} ${room_file}
            COMMAND ${CMAKE_COMMAND} -DNM=${DOS_NM} -DELF=${elf} -DSTACK_BYTES=${stack_bytes}
                    -DMACRO=${macro_prefix}_TEXT_ROOM -DHEADER=${room_header} -DROOM_FILE=${room_file}
                    -P ${dos_dir}/text_room.cmake
            COMMAND ${CMAKE_COMMAND} -E touch ${work}/text_room.stamp
            DEPENDS ${elf} ${dos_dir}/text_room.cmake ${dos_dir}/read_symbol.cmake
            VERBATIM)
        add_custom_target(${name}_text_room DEPENDS ${work}/text_room.stamp ${linked_com})
        add_custom_command(
            OUTPUT ${com}
            COMMAND make_credits_text --com ${linked_com} ${text_file} ${text_font} ${com} ${room_file}
            DEPENDS make_credits_text ${linked_com} ${text_file} ${text_font} ${work}/text_room.stamp
            COMMENT "Writing ${name}.COM with its text ${text_file}"
            VERBATIM)
    endif()
    add_custom_command(
        OUTPUT ${work}/heap_header.stamp
        BYPRODUCTS ${header}
        COMMAND ${CMAKE_COMMAND} -DCOM=${com} -DSTACK_BYTES=${stack_bytes} -DMACRO=${macro_prefix}_HEAP_START
                -DHEADER=${header} -P ${dos_dir}/heap_header.cmake
        COMMAND ${CMAKE_COMMAND} -E touch ${work}/heap_header.stamp
        DEPENDS ${com} ${dos_dir}/heap_header.cmake
        VERBATIM)
    add_custom_target(${name}_com ALL DEPENDS ${com} ${work}/heap_header.stamp)
    if(text_symbol)
        add_dependencies(${name}_com ${name}_text_room)
    endif()
    # The linked program with its symbols and debug information, for tools
    # that map addresses to routines.
    set_target_properties(${name}_com PROPERTIES DOS_ELF ${elf})

    add_library(${name}_heap INTERFACE)
    target_include_directories(${name}_heap INTERFACE ${CMAKE_BINARY_DIR}/generated)
    add_dependencies(${name}_heap ${name}_com)
endfunction()
