# Makes a program's archive for the Linux target out of its compiled
# objects, in one objcopy pass:
#   cmake -DOBJCOPY=... -DOBJDUMP=... -DSYMBOLS=hw/pc/program_symbols.txt
#         -DINPUT=raw.a -DOUTPUT=out.a -P program_archive.cmake
#
# The program's writable data goes into the sections program_data and
# program_bss, which the emulated PC puts back as linked before every start
# (hw/pc/program_image.h). SYMBOLS holds one "old new" pair a line: the
# allocator's symbols and main, renamed so that the program allocates from
# its emulated heap and the machine calls its main.
foreach(input OBJCOPY OBJDUMP SYMBOLS INPUT OUTPUT)
    if(NOT DEFINED ${input})
        message(FATAL_ERROR "program_archive.cmake needs -D${input}=...")
    endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/program_symbols.cmake)
read_program_symbols(${SYMBOLS} old_names new_names)
set(arguments)
foreach(old new IN ZIP_LISTS old_names new_names)
    list(APPEND arguments --redefine-sym ${old}=${new})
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
