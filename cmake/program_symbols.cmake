# Reads the program's symbol renames (hw/pc/program_symbols.txt, one
# "old new" pair a line: the allocator's symbols and main) into two lists of
# the same length.
function(read_program_symbols file old_names new_names)
    file(STRINGS ${file} pairs)
    set(olds)
    set(news)
    foreach(pair IN LISTS pairs)
        if(NOT pair MATCHES "^([^ ]+) ([^ ]+)$")
            message(FATAL_ERROR "${file}: '${pair}' is not an 'old new' pair")
        endif()
        list(APPEND olds ${CMAKE_MATCH_1})
        list(APPEND news ${CMAKE_MATCH_2})
    endforeach()
    set(${old_names} ${olds} PARENT_SCOPE)
    set(${new_names} ${news} PARENT_SCOPE)
endfunction()
