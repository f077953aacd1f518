# The font tool from its command line: the glyph sheet of crystal.fnt packs
# back into the identical file, and files it cannot use give a message that
# names them and exit status 1 (2 for a wrong command line, for makefont too).
#   cmake -DFONTTOOL=... -DMAKEFONT=... -DCRYSTAL_FONT=... -DDATA_DIR=... -DWORK_DIR=... -P fonttool_test.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# Runs PROGRAM ARGS...; its status and its stderr (or, with status 0 and
# an expected text, its stdout) must match.
function(expect_program program expected_status expected_text)
    execute_process(COMMAND ${program} ${ARGN} RESULT_VARIABLE status ERROR_VARIABLE error OUTPUT_VARIABLE output
                    TIMEOUT 30)
    get_filename_component(name ${program} NAME)
    if(NOT status STREQUAL expected_status)
        message(FATAL_ERROR "${name} ${ARGN}: status ${status}, expected ${expected_status}\n${error}")
    endif()
    set(said "${error}")
    if(status EQUAL 0 AND NOT expected_text STREQUAL "^$")
        set(said "${output}")
    endif()
    if(NOT said MATCHES "${expected_text}")
        message(FATAL_ERROR "${name} ${ARGN}: said \"${said}\", expected \"${expected_text}\"")
    endif()
endfunction()

function(expect_run)
    expect_program(${FONTTOOL} ${ARGN})
endfunction()

# Round trip.
expect_run(0 "^$" unpack ${CRYSTAL_FONT} ${WORK_DIR}/sheet.png)
expect_run(0 "^$" pack ${WORK_DIR}/sheet.png ${WORK_DIR}/back.fnt)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${CRYSTAL_FONT} ${WORK_DIR}/back.fnt RESULT_VARIABLE differ)
if(differ)
    message(FATAL_ERROR "crystal.fnt -> sheet -> font file is not byte-identical")
endif()

# Files it cannot use.
expect_run(1 "Font file ${WORK_DIR}/missing.fnt cannot be opened" info ${WORK_DIR}/missing.fnt)
file(WRITE ${WORK_DIR}/short.fnt "0123456789")
expect_run(1 "Font file ${WORK_DIR}/short.fnt is damaged: it ends inside its header" info ${WORK_DIR}/short.fnt)
expect_run(1 "${CRYSTAL_FONT}: is not a PNG file" pack ${CRYSTAL_FONT} ${WORK_DIR}/x.fnt)
expect_run(1 "${WORK_DIR}/missing.bdf: cannot be opened" import-bdf ${WORK_DIR}/missing.bdf ${WORK_DIR}/x.fnt)
# The command lines, every fault in one table: the fault, then the way to the help.
set(try_fonttool "\nTry 'fonttool --help' for more information.\n$")
expect_run(2 "^fonttool: no command${try_fonttool}")
expect_run(2 "^fonttool: unknown command 'frobnicate'${try_fonttool}" frobnicate)
expect_run(2 "^fonttool: unrecognized option '--frobnicate'${try_fonttool}" --frobnicate)
expect_run(2 "^fonttool: option '--scale' requires an argument${try_fonttool}" render a.fnt x o.png --scale)
expect_run(2 "^fonttool: option '--margin' requires an argument${try_fonttool}" render a.fnt x o.png --margin --scale 2)
expect_run(2 "^fonttool: option '--color' does not apply to render${try_fonttool}" render a.fnt x o.png --color 1)
expect_run(2 "^fonttool: option '--help' doesn't allow an argument${try_fonttool}" --help=all)
expect_run(2 "^fonttool: invalid option -- ' '${try_fonttool}" render a.fnt "- x -" o.png)
expect_run(2 "^fonttool: unpack takes FILE.fnt SHEET.png${try_fonttool}" unpack a.fnt)
expect_run(2 "^fonttool: --color takes a colour value from 1 to 255" import-bdf a.bdf b.fnt --color 300)
expect_run(2 "^fonttool: --scale takes 1 to 16" render a.fnt x o.png --scale 0)
set(try_makefont "\nTry 'makefont --help' for more information.\n$")
expect_program(${MAKEFONT} 2 "^makefont: makefont takes a font file and the font file to write${try_makefont}" a.ttf)
expect_program(${MAKEFONT} 2 "^makefont: option '--size' requires an argument${try_makefont}" a.ttf b.fnt --size)
expect_program(${MAKEFONT} 2 "^makefont: --size: '3' is not a whole number of pixels from 4 to 100${try_makefont}"
               a.ttf b.fnt --size 3)
expect_program(${MAKEFONT} 2 "^makefont: unrecognized option '--colour'${try_makefont}" --colour 3)
expect_program(${MAKEFONT} 1 "^makefont: ${WORK_DIR}/none.ttf: cannot be opened: No such file or directory\n$"
               ${WORK_DIR}/none.ttf x.fnt)

# Help and version on stdout; a text that starts with '-' follows "--".
expect_run(0 "The glyph sheet: 16 x 6 cells" --help)
expect_run(0 "^fonttool [0-9]+\\.[0-9]+" --version)
expect_program(${MAKEFONT} 0 "^Usage: makefont FONT OUT.fnt" -h)
expect_program(${MAKEFONT} 0 "^makefont [0-9]+\\.[0-9]+" --version)
expect_run(0 "^$" render --scale 2 ${CRYSTAL_FONT} -- "- Oskel -" ${WORK_DIR}/dash.png)

# A font of height 0 is a valid file, but the credits cannot show it: its
# 12-pixel-high sheet is not packed into a font file.
string(REPEAT "\\x00" 96 zeros)
execute_process(COMMAND printf "${zeros}" OUTPUT_FILE ${WORK_DIR}/flat.fnt)
expect_run(0 "^$" unpack ${WORK_DIR}/flat.fnt ${WORK_DIR}/flat.png)
expect_run(1 "Font file ${WORK_DIR}/packed.fnt is not written: its glyphs would be 0 pixels high"
           pack ${WORK_DIR}/flat.png ${WORK_DIR}/packed.fnt)
if(EXISTS ${WORK_DIR}/packed.fnt)
    message(FATAL_ERROR "fonttool pack wrote a font of height 0")
endif()

# Hostile inputs: a FIFO is no file (reading it would wait for a writer), a
# sheet larger than any font needs is refused before it is decoded, and a
# picture too large to make is refused before it is allocated.
execute_process(COMMAND mkfifo ${WORK_DIR}/pipe.fnt ${WORK_DIR}/pipe.png ${WORK_DIR}/pipe.bdf)
expect_run(1 "Font file ${WORK_DIR}/pipe.fnt cannot be opened" info ${WORK_DIR}/pipe.fnt)
expect_run(1 "${WORK_DIR}/pipe.png: cannot be opened: it is not a regular file" pack ${WORK_DIR}/pipe.png ${WORK_DIR}/x.fnt)
expect_run(1 "${WORK_DIR}/pipe.bdf: cannot be opened: it is not a regular file" import-bdf ${WORK_DIR}/pipe.bdf ${WORK_DIR}/x.fnt)
expect_run(1 "huge_sheet.png: is too large: 65536 x 65536 pixels, at most 4096 x 1542"
           pack ${DATA_DIR}/huge_sheet.png ${WORK_DIR}/x.fnt)
string(REPEAT "W" 2000 long_text)
expect_run(2 "^fonttool: the picture would be [0-9]+ x [0-9]+ pixels, more than 8192 each way: use a shorter text or a smaller --scale\n$"
           render ${CRYSTAL_FONT} ${long_text} ${WORK_DIR}/long.png --scale 16)
if(EXISTS ${WORK_DIR}/long.png OR EXISTS ${WORK_DIR}/x.fnt)
    message(FATAL_ERROR "fonttool wrote a file it refused to make")
endif()

# Names are quoted as text: an escape sequence in one does not reach the
# terminal.
string(ASCII 27 escape)
# (Run directly: the name's lone "[" would join list items passed on twice.)
execute_process(COMMAND ${FONTTOOL} info "${WORK_DIR}/a${escape}[2Jb.fnt" RESULT_VARIABLE status
                ERROR_VARIABLE error OUTPUT_QUIET TIMEOUT 30)
if(NOT status EQUAL 1 OR NOT error MATCHES "^fonttool: Font file ${WORK_DIR}/a\\\\x1B\\[2Jb.fnt cannot be opened\n$")
    message(FATAL_ERROR "fonttool info with an escape in the name: status ${status}\n${error}")
endif()
