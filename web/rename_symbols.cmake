# Renames symbols in one LLVM IR file, as objcopy --redefine-syms does for
# the Linux build (llvm-objcopy cannot rename in WebAssembly objects).
#   cmake -DSYMBOLS=LIST -DINPUT=IN.ll -DOUTPUT=OUT.ll -P rename_symbols.cmake
# LIST holds one "old new" pair a line (hw/pc/program_symbols.txt).
file(STRINGS ${SYMBOLS} pairs)
file(READ ${INPUT} ir)
foreach(pair IN LISTS pairs)
    if(NOT pair MATCHES "^([^ ]+) ([^ ]+)$")
        message(FATAL_ERROR "${SYMBOLS}: '${pair}' is not an 'old new' pair")
    endif()
    set(old ${CMAKE_MATCH_1})
    set(new ${CMAKE_MATCH_2})
    # A global's name ends where a character that cannot be in it follows.
    string(REGEX REPLACE "@${old}([^A-Za-z0-9_.$])" "@${new}\\1" ir "${ir}")
endforeach()
file(WRITE ${OUTPUT} "${ir}")
