# The system's own modules (the display library's, LIBRARY_MODULE_SOURCES,
# and the credits'), one list for every target: the Linux and DOS
# builds here, and the web build (web/CMakeLists.txt), which includes this
# file. A DOS program takes the drawing loops that have assembly beside them
# (font/draw_char_row, bitmap/set_bitmap_rows, sinbobs/clear_bitmap_rows)
# as the .S instead (cmake/dos.cmake). The credits' text is no source: the
# DOS program's file ends with it (cmake/dos.cmake), and on Linux and in the
# page the executable holds it (session/program_text.h).
set(LIBRARY_MODULE_SOURCES
    std/std.cpp std/stdx.cpp
    vga/vga.cpp vga/vgax.cpp
    palette/palette.cpp palette/palettex.cpp
    font/font.cpp font/fontx.cpp font/draw_char_row.cpp font/font_codec.cpp
    bitmap/bitmap.cpp bitmap/bitmapx.cpp bitmap/set_bitmap_rows.cpp
    sinbobs/sinbobs.cpp sinbobs/sinbobsx.cpp sinbobs/clear_bitmap_rows.cpp)
list(TRANSFORM LIBRARY_MODULE_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
# The credits, the library's first user.
set(CREDITS_SOURCES credits/credits.cpp credits/creditsx.cpp credits/ball.cpp)
list(TRANSFORM CREDITS_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
set(SYSTEM_SOURCES ${LIBRARY_MODULE_SOURCES} ${CREDITS_SOURCES})
