# Writes the header that tells the Linux build of a program how large its
# heap is on DOS: __heap_bytes from the .COM's link (hw/dos/com.ld).
# Run with -DNM= -DELF= -DMACRO= -DHEADER= -P. The header is rewritten only
# when the size changes, so that what includes it is not rebuilt for nothing.
execute_process(COMMAND ${NM} ${ELF} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "heap_header: ${NM} could not read ${ELF}")
endif()
if(NOT symbols MATCHES "([0-9a-fA-F]+) [aA] __heap_bytes\n")
    message(FATAL_ERROR "heap_header: ${ELF} defines no __heap_bytes")
endif()
math(EXPR bytes "0x${CMAKE_MATCH_1}")
get_filename_component(name ${HEADER} NAME_WE)
string(TOUPPER ${name} guard)
set(text "// Made by the build from the link of the DOS program: the bytes its heap has
// when DOS gives it the whole 64 KiB segment.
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
