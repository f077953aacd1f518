# Prepares one LLVM IR file of the program for the emulated PC, as
# cmake/program_archive.cmake prepares the Linux program's objects
# (llvm-objcopy can neither rename symbols nor sections in WebAssembly
# objects):
#   cmake -DSYMBOLS=LIST -DINPUT=IN.ll -DOUTPUT=OUT.ll -P program_ir.cmake
# The symbols of LIST (hw/pc/program_symbols.txt) are renamed, and every
# writable global the file defines goes into the section program_data,
# which the emulated PC puts back as linked before every start.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/program_symbols.cmake)
read_program_symbols(${SYMBOLS} old_names new_names)
file(READ ${INPUT} ir)
foreach(old new IN ZIP_LISTS old_names new_names)
    # A global's name ends where a character that cannot be in it follows.
    string(REGEX REPLACE "@${old}([^A-Za-z0-9_.$])" "@${new}\\1" ir "${ir}")
endforeach()

# A definition line: name, linkage and attributes, "global", then the type
# and the initializer; the section goes before the alignment, the last
# field. Each line is matched with the line breaks on both sides, so every
# definition gets a break of its own before it.
string(REPLACE "\n@" "\n\n@" ir "${ir}")
set(attribute "(internal|private|dso_local|local_unnamed_addr|unnamed_addr|hidden)")
string(REGEX REPLACE "\n(@[^ \n]+ = (${attribute} )*global )([^\n]*), align ([0-9]+)\n"
       "\n\\1\\4, section \"program_data\", align \\5\n" ir "${ir}")
# Any other writable definition would keep what a run left in it. (A ";"
# would split the list of lines.)
string(REPLACE ";" "," checked "${ir}")
string(REGEX MATCHALL "\n@[^ \n]+ = ([a-z_]+ )*global [^\n]*" definitions "${checked}")
foreach(definition IN LISTS definitions)
    if(NOT definition MATCHES " = (external|extern_weak|appending) " AND NOT definition MATCHES ", section \"")
        message(FATAL_ERROR "${INPUT}: a writable global outside program_data:${definition}")
    endif()
endforeach()
file(WRITE ${OUTPUT} "${ir}")
