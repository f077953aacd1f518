// A program of the library's user, built out of the tree against the
// installed package: a red screen with a green 40x20 rectangle at (100, 60)
// and a copy of its top-left 10x10 corner at (200, 150), shown until the
// machine is powered off.
#include "bitmap/bitmap.h"
#include "palette/palette.h"
#include "std/std.h"
#include "vga/vga.h"

int main() {
    set_graphics_mode();
    palette colours;
    const palette_index black = {0, 0, 0};
    const palette_index red = {63, 0, 0};
    const palette_index green = {0, 63, 0};
    colours.clear_palette(0, 255, black);
    colours.set_palette_index(1, red);
    colours.set_palette_index(2, green);
    colours.save_palette(0, 255);  // the table into the DAC
    clear_screen(1);

    bitmap rectangle;
    const WORD width = 40, height = 20;
    rectangle.create(width, height);
    BYTE* image = rectangle.lpBitmap;
    image[0] = width & 0xFF;
    image[1] = width >> 8;
    image[2] = height & 0xFF;
    image[3] = height >> 8;
    for (WORD i = 0; i < width * height; ++i) image[4 + i] = 2;
    rectangle.write(100, 60);

    bitmap corner;
    corner.read(100, 60, 109, 69);
    corner.write(200, 150);
    for (;;) wait_for_retrace(1);
}
