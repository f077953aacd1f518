# read_symbol(NM ELF SYMBOL VARIABLE): the value of SYMBOL in the linked DOS
# program ELF, read with nm. For the scripts that the build runs with -P.
function(read_symbol nm elf symbol variable)
    execute_process(COMMAND ${nm} ${elf} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${nm} could not read ${elf}")
    endif()
    if(NOT symbols MATCHES "([0-9a-fA-F]+) [a-zA-Z] ${symbol}\n")
        message(FATAL_ERROR "${elf} defines no ${symbol}")
    endif()
    math(EXPR value "0x${CMAKE_MATCH_1}")
    set(${variable} ${value} PARENT_SCOPE)
endfunction()
