// A program of the library's user with four faults of the kind a program of
// one's own has, each made when its key is pressed (1 to 4): a tab in a
// string (the font looks its glyph up before its tables), a null pointer
// written through, a write through a wild pointer and a division by zero.
// Until then it shows a red screen with a line of text.
#include <stdint.h>

#include "font/font.h"
#include "palette/palette.h"
#include "std/std.h"
#include "vga/vga.h"

// Never allocated: a buffer the program forgot to create.
BYTE* lpScores;
// A pointer the program made of something that is no address.
volatile uintptr_t dwWild_Address = 0xDEADBEEF;
volatile int iDivisor = 0;
volatile int iQuotient;

int main() {
    set_graphics_mode();
    palette colours;
    const palette_index black = {0, 0, 0};
    const palette_index red = {63, 0, 0};
    colours.clear_palette(0, 255, black);
    colours.set_palette_index(1, red);
    colours.save_palette(0, 255);
    clear_screen(1);
    font Font("crystal.fnt");
    Font.load();
    Font.write(10, 10, "Faults");
    bKey_Code = 0;
    for (;;) {
        wait_for_retrace(1);
        switch (bKey_Code) {
        case 0x02: Font.write(10, 40, "Name:\tValue"); break;            // key 1
        case 0x03: lpScores[3] = 100; break;                             // key 2
        case 0x04: *reinterpret_cast<BYTE*>(dwWild_Address) = 1; break;  // key 3
        case 0x05: iQuotient = 1000 / iDivisor; break;                   // key 4
        }
    }
}
