# The system's own modules, one list for every target: the Linux and DOS
# builds here, and the web build (web/CMakeLists.txt), which includes this
# file.
set(SYSTEM_SOURCES
    std/std.cpp std/stdx.cpp
    vga/vga.cpp vga/vgax.cpp
    palette/palette.cpp palette/palettex.cpp
    font/font.cpp font/fontx.cpp font/font_codec.cpp
    bitmap/bitmap.cpp bitmap/bitmapx.cpp
    sinbobs/sinbobs.cpp sinbobs/sinbobsx.cpp
    credits/credits.cpp credits/creditsx.cpp credits/text.cpp credits/ball.cpp)
list(TRANSFORM SYSTEM_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
