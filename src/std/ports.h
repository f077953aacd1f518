// Port and register map of the PC hardware the program drives: the VGA
// (Sequencer, Graphics Controller, CRT Controller, Attribute Controller, DAC,
// Input Status 1), the 8253 timer, the 8259 interrupt controller and the
// keyboard controller. Values are the IBM VGA / PC AT ones. The test
// programs that drive the hardware as the program does use it too.
#ifndef STD_PORTS_H
#define STD_PORTS_H

// Sequencer
const unsigned SC_INDEX = 0x3C4;
const unsigned SC_DATA = 0x3C5;
const unsigned SC_MAP_MASK = 0x02;
const unsigned SC_MEMORY_MODE = 0x04;
const unsigned SC_CHAIN_4 = 0x08;           // Memory Mode bit 3
const unsigned SC_ODD_EVEN_DISABLE = 0x04;  // Memory Mode bit 2

// Graphics Controller
const unsigned GC_INDEX = 0x3CE;
const unsigned GC_DATA = 0x3CF;
const unsigned GC_SET_RESET = 0x00;
const unsigned GC_ENABLE_SET_RESET = 0x01;
const unsigned GC_COLOR_COMPARE = 0x02;
const unsigned GC_DATA_ROTATE = 0x03;
const unsigned GC_READ_MAP_SELECT = 0x04;
const unsigned GC_GRAPHICS_MODE = 0x05;
const unsigned GC_MISCELLANEOUS = 0x06;
const unsigned GC_COLOR_DONT_CARE = 0x07;
const unsigned GC_BIT_MASK = 0x08;
const unsigned GC_FUNCTION_AND = 0x08;  // Data Rotate bits 3-4: the function
const unsigned GC_FUNCTION_OR = 0x10;
const unsigned GC_FUNCTION_XOR = 0x18;
const unsigned GC_HOST_ODD_EVEN = 0x10;   // Graphics Mode bit 4
const unsigned GC_CHAIN_ODD_EVEN = 0x02;  // Miscellaneous bit 1

// CRT Controller (colour addresses)
const unsigned CRTC_INDEX = 0x3D4;
const unsigned CRTC_DATA = 0x3D5;
const unsigned CRTC_START_HIGH = 0x0C;
const unsigned CRTC_START_LOW = 0x0D;
const unsigned CRTC_UNDERLINE = 0x14;
const unsigned CRTC_MODE_CONTROL = 0x17;
const unsigned CRTC_DOUBLE_WORD = 0x40;  // Underline Location bit 6
const unsigned CRTC_BYTE_MODE = 0x40;    // Mode Control bit 6

// Attribute Controller: index and data share one port; reading Input
// Status 1 puts its flip-flop into the index state.
const unsigned AC_INDEX = 0x3C0;
const unsigned AC_PALETTE_SOURCE = 0x20;  // index bit 5: 0 blanks the picture
const unsigned AC_MODE_CONTROL = 0x10;
const unsigned AC_PIXEL_PANNING = 0x13;

// DAC
const unsigned DAC_READ_INDEX = 0x3C7;
const unsigned DAC_WRITE_INDEX = 0x3C8;
const unsigned DAC_DATA = 0x3C9;

// Input Status 1
const unsigned INPUT_STATUS_1 = 0x3DA;
const unsigned IS1_VERTICAL_RETRACE = 0x08;

// 8253/8254 timer
const unsigned PIT_CHANNEL_0 = 0x40;
const unsigned PIT_CONTROL = 0x43;
const unsigned PIT_CHANNEL_0_MODE_2 = 0x34;  // channel 0, low then high byte, mode 2, binary
const unsigned PIT_LATCH_CHANNEL_0 = 0x00;   // counter latch: the next two reads give the count

// 8259 interrupt controller (master)
const unsigned PIC_COMMAND = 0x20;
const unsigned PIC_MASK = 0x21;
const unsigned PIC_END_OF_INTERRUPT = 0x20;
const unsigned PIC_IRQ1 = 0x02;

// Keyboard controller
const unsigned KEYBOARD_DATA = 0x60;
const unsigned KEYBOARD_CONTROL = 0x61;
const unsigned KEYBOARD_ACKNOWLEDGE = 0x80;

// Interrupt vectors
const unsigned TIMER_VECTOR = 0x08;
const unsigned KEYBOARD_VECTOR = 0x09;

#endif
