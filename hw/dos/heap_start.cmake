# read_heap_start(NM ELF VARIABLE): __heap_start of the linked DOS program
# ELF (hw/dos/com.ld), read with nm, the offset in its segment where its
# heap starts and where its code, data and stack end. For the scripts that
# the build runs with -P.
function(read_heap_start nm elf variable)
    execute_process(COMMAND ${nm} ${elf} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${nm} could not read ${elf}")
    endif()
    if(NOT symbols MATCHES "([0-9a-fA-F]+) [a-zA-Z] __heap_start\n")
        message(FATAL_ERROR "${elf} defines no __heap_start")
    endif()
    math(EXPR bytes "0x${CMAKE_MATCH_1}")
    set(${variable} ${bytes} PARENT_SCOPE)
endfunction()
