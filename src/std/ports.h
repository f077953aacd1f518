// Port and register map of the PC hardware the program drives: the VGA
// (Sequencer, Graphics Controller, CRT Controller, Attribute Controller, DAC,
// Input Status 1), the 8253 timer, the 8259 interrupt controller and the
// keyboard controller. Values are the IBM VGA / PC AT ones. The test
// programs that drive the hardware as the program does use it too.
//
// Plain #defines of numbers, so that the DOS program's assembly loops (.S
// files, which the C preprocessor reads first) take their ports from here as
// well. The u makes each value unsigned in C++; the assembler accepts it.
#ifndef STD_PORTS_H
#define STD_PORTS_H

// Sequencer
#define SC_INDEX 0x3C4u
#define SC_DATA 0x3C5u
#define SC_MAP_MASK 0x02u
#define SC_MEMORY_MODE 0x04u
#define SC_CHAIN_4 0x08u           // Memory Mode bit 3
#define SC_ODD_EVEN_DISABLE 0x04u  // Memory Mode bit 2

// Graphics Controller
#define GC_INDEX 0x3CEu
#define GC_DATA 0x3CFu
#define GC_SET_RESET 0x00u
#define GC_ENABLE_SET_RESET 0x01u
#define GC_COLOR_COMPARE 0x02u
#define GC_DATA_ROTATE 0x03u
#define GC_READ_MAP_SELECT 0x04u
#define GC_GRAPHICS_MODE 0x05u
#define GC_MISCELLANEOUS 0x06u
#define GC_COLOR_DONT_CARE 0x07u
#define GC_BIT_MASK 0x08u
#define GC_FUNCTION_AND 0x08u  // Data Rotate bits 3-4: the function
#define GC_FUNCTION_OR 0x10u
#define GC_FUNCTION_XOR 0x18u
#define GC_HOST_ODD_EVEN 0x10u   // Graphics Mode bit 4
#define GC_CHAIN_ODD_EVEN 0x02u  // Miscellaneous bit 1

// CRT Controller (colour addresses)
#define CRTC_INDEX 0x3D4u
#define CRTC_DATA 0x3D5u
#define CRTC_START_HIGH 0x0Cu
#define CRTC_START_LOW 0x0Du
#define CRTC_UNDERLINE 0x14u
#define CRTC_MODE_CONTROL 0x17u
#define CRTC_DOUBLE_WORD 0x40u  // Underline Location bit 6
#define CRTC_BYTE_MODE 0x40u    // Mode Control bit 6

// Attribute Controller: index and data share one port; reading Input
// Status 1 puts its flip-flop into the index state.
#define AC_INDEX 0x3C0u
#define AC_PALETTE_SOURCE 0x20u  // index bit 5: 0 blanks the picture
#define AC_MODE_CONTROL 0x10u
#define AC_PIXEL_PANNING 0x13u

// DAC
#define DAC_READ_INDEX 0x3C7u
#define DAC_WRITE_INDEX 0x3C8u
#define DAC_DATA 0x3C9u

// Input Status 1
#define INPUT_STATUS_1 0x3DAu
#define IS1_VERTICAL_RETRACE 0x08u

// 8253/8254 timer
#define PIT_CHANNEL_0 0x40u
#define PIT_CONTROL 0x43u
#define PIT_CHANNEL_0_MODE_2 0x34u  // channel 0, low then high byte, mode 2, binary
#define PIT_LATCH_CHANNEL_0 0x00u   // counter latch: the next two reads give the count

// 8259 interrupt controller (master)
#define PIC_COMMAND 0x20u
#define PIC_MASK 0x21u
#define PIC_END_OF_INTERRUPT 0x20u
#define PIC_IRQ1 0x02u

// Keyboard controller
#define KEYBOARD_DATA 0x60u
#define KEYBOARD_CONTROL 0x61u
#define KEYBOARD_ACKNOWLEDGE 0x80u

// Interrupt vectors
#define TIMER_VECTOR 0x08u
#define KEYBOARD_VECTOR 0x09u

#endif
