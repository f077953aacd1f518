# Writes the room a DOS program has for its built-in text: the text starts
# at __text_start, the last bytes of the file (hw/dos/com.ld), and the stack
# of STACK_BYTES above it, from the next multiple of 16 on, must end by
# FFF0h, the last paragraph of the first 64 KiB of the segment. The room is
# the most bytes, the NUL included, that keeps it there.
# Run with -DNM= -DELF= -DSTACK_BYTES= -DMACRO= -DHEADER= -DROOM_FILE= -P.
# Both files are rewritten only when the room changes, so that what uses
# them is not rebuilt for nothing.
include(${CMAKE_CURRENT_LIST_DIR}/read_symbol.cmake)
read_symbol(${NM} ${ELF} __text_start text_start)
math(EXPR room "0xFFF0 - ${STACK_BYTES} - ${text_start}")
if(room LESS 1)
    message(FATAL_ERROR "text_room: ${ELF} leaves no room for a text at ${text_start}")
endif()

get_filename_component(name ${HEADER} NAME_WE)
string(TOUPPER ${name} guard)
set(header "// Made by the build from the link of the DOS program: the most bytes its
// built-in text may take, the NUL included.
#ifndef ${guard}_H
#define ${guard}_H
#define ${MACRO} ${room}
#endif
")
file(CONFIGURE OUTPUT ${HEADER} CONTENT "${header}")
file(CONFIGURE OUTPUT ${ROOM_FILE} CONTENT "${room}\n")
