# Writes the header that tells the Linux build of a program where its heap
# starts on DOS: __heap_start from the .COM's link (hw/dos/com.ld), the bytes
# that PSP, code, data and stack take at the start of its memory.
# Run with -DNM= -DELF= -DMACRO= -DHEADER= -P. The header is rewritten only
# when the size changes, so that what includes it is not rebuilt for nothing.
include(${CMAKE_CURRENT_LIST_DIR}/heap_start.cmake)
read_heap_start(${NM} ${ELF} bytes)
get_filename_component(name ${HEADER} NAME_WE)
string(TOUPPER ${name} guard)
set(text "// Made by the build from the link of the DOS program: the offset in its
// segment where its heap starts.
#ifndef ${guard}_H
#define ${guard}_H
#define ${MACRO} ${bytes}
#endif
")
if(EXISTS ${HEADER})
    file(READ ${HEADER} old)
    if(old STREQUAL text)
        return()
    endif()
endif()
file(WRITE ${HEADER} "${text}")
