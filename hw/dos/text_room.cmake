# Writes the room a DOS program has for its built-in text, found from a link
# of the program with a stand-in text of STAND_IN_BYTES bytes (its NUL
# included): the link stops where code, data and stack outgrow the first
# 64 KiB of the segment (hw/dos/com.ld), that is, where __heap_start, a
# multiple of 16, passes FFF0h. A longer text moves everything after it by
# its added length, rounded up at most to the largest alignment of the
# program's sections; the room is the longest text that cannot pass FFF0h.
# Run with -DNM= -DREADELF= -DELF= -DSTAND_IN_BYTES= -DMACRO= -DHEADER=
# -DROOM_FILE= -P. Both files are rewritten only when the room changes, so
# that what uses them is not rebuilt for nothing.
include(${CMAKE_CURRENT_LIST_DIR}/heap_start.cmake)
read_heap_start(${NM} ${ELF} heap_start)

# The sections the program loads: flag A (alloc), alignment in the last column.
execute_process(COMMAND ${READELF} -S -W ${ELF} OUTPUT_VARIABLE sections RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "text_room: ${READELF} could not read ${ELF}")
endif()
set(alignment 16)
string(REGEX MATCHALL "\\] [^\n]+" lines "${sections}")
foreach(line ${lines})
    if(line MATCHES " [A-Za-z]*A[A-Za-z]* +[0-9]+ +[0-9]+ +([0-9]+)$" AND CMAKE_MATCH_1 GREATER alignment)
        set(alignment ${CMAKE_MATCH_1})
    endif()
endforeach()

math(EXPR spare "0xFFF0 - ${heap_start}")
if(spare LESS 0)
    message(FATAL_ERROR "text_room: ${ELF} ends at ${heap_start}, past the first 64 KiB, with a text of ${STAND_IN_BYTES} bytes")
endif()
math(EXPR room "${STAND_IN_BYTES} + ${spare} / ${alignment} * ${alignment}")

get_filename_component(name ${HEADER} NAME_WE)
string(TOUPPER ${name} guard)
set(header "// Made by the build from a link of the DOS program with a stand-in text: the
// most bytes its built-in text may take, the NUL included.
#ifndef ${guard}_H
#define ${guard}_H
#define ${MACRO} ${room}
#endif
")
file(CONFIGURE OUTPUT ${HEADER} CONTENT "${header}")
file(CONFIGURE OUTPUT ${ROOM_FILE} CONTENT "${room}\n")
