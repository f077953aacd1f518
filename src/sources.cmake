# The system's own modules, one list for every target: the Linux and DOS
# builds here, and the web build (web/CMakeLists.txt), which includes this
# file. A DOS program takes the drawing loops that have assembly beside them
# (font/draw_char_row, bitmap/set_bitmap_rows, sinbobs/clear_bitmap_rows)
# as the .S instead (cmake/dos.cmake). The credits' text, credits/text.cpp,
# is the DOS program's alone: on Linux and in the page the executable holds
# it (session/program_text.h), and the program is built from
# SYSTEM_SOURCES_WITHOUT_TEXT.
set(SYSTEM_SOURCES
    std/std.cpp std/stdx.cpp
    vga/vga.cpp vga/vgax.cpp
    palette/palette.cpp palette/palettex.cpp
    font/font.cpp font/fontx.cpp font/draw_char_row.cpp font/font_codec.cpp
    bitmap/bitmap.cpp bitmap/bitmapx.cpp bitmap/set_bitmap_rows.cpp
    sinbobs/sinbobs.cpp sinbobs/sinbobsx.cpp sinbobs/clear_bitmap_rows.cpp
    credits/credits.cpp credits/creditsx.cpp credits/text.cpp credits/ball.cpp)
list(TRANSFORM SYSTEM_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
set(SYSTEM_SOURCES_WITHOUT_TEXT ${SYSTEM_SOURCES})
list(REMOVE_ITEM SYSTEM_SOURCES_WITHOUT_TEXT ${CMAKE_CURRENT_LIST_DIR}/credits/text.cpp)
