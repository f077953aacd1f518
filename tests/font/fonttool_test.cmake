# The font tool from its command line: the glyph sheet of crystal.fnt packs
# back into the identical file, and files it cannot use give a message that
# names them and exit status 1 (2 for a wrong command line).
#   cmake -DFONTTOOL=... -DCRYSTAL_FONT=... -DDATA_DIR=... -DWORK_DIR=... -P fonttool_test.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(expect_run expected_status expected_error)
    execute_process(COMMAND ${FONTTOOL} ${ARGN} RESULT_VARIABLE status ERROR_VARIABLE error OUTPUT_QUIET
                    TIMEOUT 30)
    if(NOT status STREQUAL expected_status)
        message(FATAL_ERROR "fonttool ${ARGN}: status ${status}, expected ${expected_status}\n${error}")
    endif()
    if(NOT error MATCHES "${expected_error}")
        message(FATAL_ERROR "fonttool ${ARGN}: said \"${error}\", expected \"${expected_error}\"")
    endif()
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
expect_run(2 "unknown command" frobnicate)
expect_run(2 "--color takes" import-bdf a.bdf b.fnt --color 300)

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
expect_run(1 "^fonttool: Font file ${WORK_DIR}/a\\\\x1B\\[2Jb.fnt cannot be opened\n$" info "${WORK_DIR}/a${escape}[2Jb.fnt")
