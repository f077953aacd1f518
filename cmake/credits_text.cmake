# The credits' text source, made from a plain text file at build time.
#
#   add_credits_text(TARGET TEXT FONT OUTPUT [ROOM FILE] [DEPENDS targets...])
#
# makes OUTPUT, the C++ string literal of the text that the front ends
# (session/program_text.cpp) include, from the plain text file TEXT, with make_credits_text (tools/),
# under the custom target TARGET. The tool checks the text against the font
# FONT (made by the targets DEPENDS names) and, with ROOM, against the room
# the DOS program has for it (the bytes written in FILE, cmake/dos.cmake): a
# text that breaks the rules stops the build with one line naming the file,
# the line and the fault. Give TEXT quoted: a path is taken whole.
function(add_credits_text target text font output)
    cmake_parse_arguments(PARSE_ARGV 4 arg "" "ROOM" "DEPENDS")
    # A ';' makes a CMake list of the path, which no command takes whole.
    if(text MATCHES ";")
        message(FATAL_ERROR "The credits' text '${text}' has a ';' in its path, which CMake cannot pass on: "
                            "CREDITS_TEXT names a file whose path has none")
    endif()
    if(NOT EXISTS "${text}" OR IS_DIRECTORY "${text}")
        message(FATAL_ERROR "The credits' text '${text}' is no file: CREDITS_TEXT names a plain text file")
    endif()
    add_custom_command(
        OUTPUT ${output}
        COMMAND make_credits_text ${text} ${font} ${output} ${arg_ROOM}
        DEPENDS make_credits_text ${text} ${font} ${arg_ROOM} ${arg_DEPENDS}
        COMMENT "Checking the credits' text ${text}"
        VERBATIM)
    add_custom_target(${target} DEPENDS ${output})
endfunction()
