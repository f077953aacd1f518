// A small program for the front end's whole-run tests, built like the
// credits: mode 13h, three DAC colours, three 16x16 squares in the top left
// corner (colours 1, 2, 3), then it polls the keyboard controller:
// Space turns colour 1 white, Esc ends with status 0, Q with status 1.
#include <stdint.h>

#include "hw/hw.h"
#include "std/ports.h"

namespace {

const uint8_t esc_make = 0x01;
const uint8_t q_make = 0x10;
const uint8_t space_make = 0x39;

void set_colour(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    hw::out_byte(DAC_WRITE_INDEX, index);
    hw::out_byte(DAC_DATA, red);
    hw::out_byte(DAC_DATA, green);
    hw::out_byte(DAC_DATA, blue);
}

}  // namespace

int main() {
    hw::registers regs = {0x0013, 0, 0, 0};
    hw::video_bios(regs);
    set_colour(1, 63, 0, 0);
    set_colour(2, 0, 63, 0);
    set_colour(3, 0, 0, 63);
    for (uint16_t square = 0; square < 3; ++square) {
        for (uint16_t y = 0; y < 16; ++y) {
            for (uint16_t x = 0; x < 16; ++x)
                hw::video_write(static_cast<uint16_t>(y * 320 + square * 16 + x), static_cast<uint8_t>(square + 1));
        }
    }
    for (;;) {
        uint8_t key = hw::in_byte(KEYBOARD_DATA);
        if (key == esc_make) return 0;
        if (key == q_make) return 1;
        if (key == space_make) set_colour(1, 63, 63, 63);
        hw::idle();
    }
}
