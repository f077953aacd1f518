# Makes a program's archive for the Linux target out of its compiled
# objects, in one objcopy pass (two for HEAP host_tracked):
#   cmake -DOBJCOPY=... -DOBJDUMP=... -DSYMBOLS=hw/pc/program_symbols.txt
#         -DHEAP=emulated|host|host_tracked -DINPUT=raw.a -DOUTPUT=out.a
#         -P program_archive.cmake
#
# The program's writable data goes into the sections program_data and
# program_bss, which the emulated PC puts back as linked before every start
# (hw/pc/program_image.h). SYMBOLS holds one "old new" pair a line: the
# allocator's symbols and main. With HEAP emulated every pair is renamed, so
# the program allocates from its emulated heap and the machine calls its
# main. With HEAP host only main is renamed and the run-time's operator
# new/delete are made local, so the program allocates from the host's heap,
# where sanitizers guard every block; host_tracked then sends the program's
# calls to host_heap_* (host_heap_new for program_operator_new, and so on),
# which the harness provides to free what a program ended early leaves.
foreach(input OBJCOPY OBJDUMP SYMBOLS HEAP INPUT OUTPUT)
    if(NOT DEFINED ${input})
        message(FATAL_ERROR "program_archive.cmake needs -D${input}=...")
    endif()
endforeach()
if(NOT HEAP MATCHES "^(emulated|host|host_tracked)$")
    message(FATAL_ERROR "HEAP '${HEAP}' is none of emulated, host, host_tracked")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/program_symbols.cmake)
read_program_symbols(${SYMBOLS} old_names new_names)
set(arguments)
set(tracked)
foreach(old new IN ZIP_LISTS old_names new_names)
    if(HEAP STREQUAL "emulated" OR NOT new MATCHES "^program_operator_(.*)$")
        list(APPEND arguments --redefine-sym ${old}=${new})
    else()
        list(APPEND arguments --localize-symbol=${old})
        # A second pass: the run-time's own definitions are local by then,
        # so only the program's calls are renamed.
        list(APPEND tracked --redefine-sym ${old}=host_heap_${CMAKE_MATCH_1})
    endif()
endforeach()

# Every kind of writable data the compiler makes, by name, in any member.
execute_process(COMMAND ${OBJDUMP} -h ${INPUT} OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "\n *[0-9]+ [^ \n]+" sections "${headers}")
list(TRANSFORM sections REPLACE "^\n *[0-9]+ " "")
list(REMOVE_DUPLICATES sections)
foreach(section IN LISTS sections)
    if(section MATCHES "^\\.(tdata|tbss)")
        message(FATAL_ERROR "${INPUT}: thread-local data (${section}) cannot be put back before a start")
    elseif(section MATCHES "^\\.data\\.rel\\.ro")
        # Read-only once relocated: nothing for a run to change.
    elseif(section MATCHES "^\\.data")
        list(APPEND arguments --rename-section ${section}=program_data)
    elseif(section MATCHES "^\\.bss")
        list(APPEND arguments --rename-section ${section}=program_bss)
    endif()
endforeach()

execute_process(COMMAND ${OBJCOPY} ${arguments} ${INPUT} ${OUTPUT} COMMAND_ERROR_IS_FATAL ANY)
if(HEAP STREQUAL "host_tracked")
    execute_process(COMMAND ${OBJCOPY} ${tracked} ${OUTPUT} COMMAND_ERROR_IS_FATAL ANY)
endif()
