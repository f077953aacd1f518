// Low-level services of the program frame, on the hardware interface.
//
// The waits on Input Status 1 are bounded: on a machine whose retrace bit
// never changes, a wait gives up after RETRACE_POLL_LIMIT reads (more than a
// frame at the speed of an ISA port read). The first time the timer
// handler's wait gives up, the handler stops waiting for good: the timer then
// runs free at 72 Hz instead of locked to the display. (Waiting the bound on
// every tick would outlast the timer period, and the next tick would follow
// each return at once, starving the program.)
#include "std/stdx.h"

#include "hw/hw.h"
#include "std/ports.h"

volatile BYTE bRetrace_Count;
volatile BYTE bKey_Code;
volatile BOOL blKey_Pressed;
DWORD OLD_INT_08H;
DWORD OLD_INT_09H;

namespace {

const DWORD RETRACE_POLL_LIMIT = 65536;
BOOL blRetrace_Missing;
const WORD RETRACE_TIMER_COUNT = 0x40BC;  // 1193182 Hz / 16572 = 72.0 Hz, just faster than the display
const WORD STANDARD_TIMER_COUNT = 0x0000; // 65536: 18.2 Hz

bool in_retrace() { return (hw::in_byte(INPUT_STATUS_1) & IS1_VERTICAL_RETRACE) != 0; }

void wait_while_retrace() {
    for (DWORD dwPolls = 0; in_retrace() && dwPolls < RETRACE_POLL_LIMIT; ++dwPolls) hw::idle();
}

// False when the bound ran out.
bool wait_for_retrace_start() {
    for (DWORD dwPolls = 0; !in_retrace(); ++dwPolls) {
        if (dwPolls == RETRACE_POLL_LIMIT) return false;
        hw::idle();
    }
    return true;
}

void start_timer(WORD wCount) {
    hw::out_byte(PIT_CONTROL, PIT_CHANNEL_0_MODE_2);
    hw::out_byte(PIT_CHANNEL_0, static_cast<BYTE>(wCount));
    hw::out_byte(PIT_CHANNEL_0, static_cast<BYTE>(wCount >> 8));
}

}  // namespace

BOOL valid_cpu_type() {
    // An 8086 keeps FLAGS bits 12-15 at 1, an 80286 in real mode keeps bits
    // 12-14 at 0; an 80386 lets them change.
    if ((hw::load_flags(0x0000) & 0xF000) == 0xF000) return 0;
    if ((hw::load_flags(0x7000) & 0x7000) == 0) return 0;
    return 1;
}

BOOL test_for_vga() {
    // Read palette register 0 (AX = 1007h, BL = 0) with BH preset to FFh: only
    // a VGA BIOS has the function, and at start-up the register holds 0.
    hw::registers regs = {0x1007, 0xFF00, 0, 0};
    hw::video_bios(regs);
    return (regs.bx >> 8) == 0x00;
}

void enable_retrace_timer() {
    hw::disable_interrupts();
    OLD_INT_08H = hw::get_vector(TIMER_VECTOR);
    hw::set_vector(TIMER_VECTOR, hw::interrupt_entry(TIMER_INTERRUPT));
    blRetrace_Missing = 0;
    wait_while_retrace();
    wait_for_retrace_start();
    start_timer(RETRACE_TIMER_COUNT);
    hw::enable_interrupts();
}

void disable_retrace_timer() {
    hw::disable_interrupts();
    hw::set_vector(TIMER_VECTOR, OLD_INT_08H);
    start_timer(STANDARD_TIMER_COUNT);
    hw::enable_interrupts();
}

// The tick comes about 0.4 ms before the retrace; wait for the retrace and
// restart the period from it, so the count advances once per frame.
void TIMER_INTERRUPT() {
    bRetrace_Count = static_cast<BYTE>(bRetrace_Count + 1);
    if (!blRetrace_Missing && !wait_for_retrace_start()) blRetrace_Missing = 1;
    start_timer(RETRACE_TIMER_COUNT);
    hw::out_byte(PIC_COMMAND, PIC_END_OF_INTERRUPT);
}

void enable_keyboard_handler() {
    hw::disable_interrupts();
    OLD_INT_09H = hw::get_vector(KEYBOARD_VECTOR);
    hw::set_vector(KEYBOARD_VECTOR, hw::interrupt_entry(KEYBOARD_HANDLER));
    hw::enable_interrupts();
}

void disable_keyboard_handler() {
    hw::disable_interrupts();
    hw::set_vector(KEYBOARD_VECTOR, OLD_INT_09H);
    hw::enable_interrupts();
}

void KEYBOARD_HANDLER() {
    bKey_Code = hw::in_byte(KEYBOARD_DATA);
    blKey_Pressed = 1;
    BYTE bControl = hw::in_byte(KEYBOARD_CONTROL);
    hw::out_byte(KEYBOARD_CONTROL, static_cast<BYTE>(bControl | KEYBOARD_ACKNOWLEDGE));
    hw::out_byte(KEYBOARD_CONTROL, bControl);
    hw::out_byte(PIC_COMMAND, PIC_END_OF_INTERRUPT);
}

void lock_keyboard() {
    hw::out_byte(PIC_MASK, static_cast<BYTE>(hw::in_byte(PIC_MASK) | PIC_IRQ1));
}

void unlock_keyboard() {
    hw::out_byte(PIC_MASK, static_cast<BYTE>(hw::in_byte(PIC_MASK) & ~PIC_IRQ1));
}

void raster_meter(BYTE blFlag) {
    BYTE bIntensity = blFlag ? 0xFF : 0x00;
    hw::out_byte(DAC_WRITE_INDEX, 0x00);
    for (int i = 0; i < 3; ++i) hw::out_byte(DAC_DATA, bIntensity);
}

void idle_wait() { hw::idle(); }

void set_bios_mode(BYTE bMode) {
    hw::registers regs = {bMode, 0, 0, 0};
    hw::video_bios(regs);
}

void copy_bytes(void* lpDest, const void* lpSource, int16_t iCount) {
    BYTE* lpTo = static_cast<BYTE*>(lpDest);
    const BYTE* lpFrom = static_cast<const BYTE*>(lpSource);
    if (iCount > 0) {
        for (int16_t i = 0; i < iCount; ++i) lpTo[i] = lpFrom[i];
    } else {
        // Descending: the byte at each address first, then the ones below it.
        for (int32_t i = 0; i < -static_cast<int32_t>(iCount); ++i) lpTo[-i] = lpFrom[-i];
    }
}

void fill_bytes(void* lpDest, BYTE bValue, WORD wCount) {
    BYTE* lpTo = static_cast<BYTE*>(lpDest);
    for (WORD i = 0; i < wCount; ++i) lpTo[i] = bValue;
}

WORD swap_word(WORD wValue) { return static_cast<WORD>((wValue << 8) | (wValue >> 8)); }

DWORD swap_dword(DWORD dwValue) {
    return (dwValue << 24) | ((dwValue & 0xFF00) << 8) | ((dwValue >> 8) & 0xFF00) | (dwValue >> 24);
}

int16_t create_file(const char* szPath) {
    hw::dos_result result = hw::dos_create(szPath, 0x0000);
    return result.carry ? -1 : static_cast<int16_t>(result.ax);
}

int16_t open_file(const char* szPath) {
    hw::dos_result result = hw::dos_open(szPath, 0x02);
    return result.carry ? -1 : static_cast<int16_t>(result.ax);
}

int16_t close_file(int16_t iHandle) {
    return hw::dos_close(static_cast<WORD>(iHandle)).carry ? -1 : 0;
}

WORD read_file(int16_t iHandle, void* lpBuffer, WORD wCount) {
    hw::dos_result result = hw::dos_read(static_cast<WORD>(iHandle), lpBuffer, wCount);
    return result.carry ? 0xFFFF : result.ax;
}

WORD write_file(int16_t iHandle, const void* lpBuffer, WORD wCount) {
    hw::dos_result result = hw::dos_write(static_cast<WORD>(iHandle), lpBuffer, wCount);
    return result.carry ? 0xFFFF : result.ax;
}

DWORD seek_file(int16_t iHandle, DWORD dwOffset, BYTE bOrigin) {
    hw::dos_result result = hw::dos_seek(static_cast<WORD>(iHandle), bOrigin,
                                         static_cast<WORD>(dwOffset >> 16), static_cast<WORD>(dwOffset));
    return result.carry ? 0xFFFFFFFF : (static_cast<DWORD>(result.dx) << 16) | result.ax;
}

namespace {

// The current position and the length, with the position put back; false
// when any of the three seeks fails.
bool position_and_length(int16_t iHandle, DWORD* lpdwPosition, DWORD* lpdwLength) {
    DWORD dwPosition = seek_file(iHandle, 0, 1);
    if (dwPosition == 0xFFFFFFFF) return false;
    DWORD dwLength = seek_file(iHandle, 0, 2);
    if (dwLength == 0xFFFFFFFF) return false;
    DWORD dwRestored = seek_file(iHandle, dwPosition, 0);
    if (dwRestored == 0xFFFFFFFF) return false;
    *lpdwPosition = dwRestored;
    *lpdwLength = dwLength;
    return true;
}

}  // namespace

DWORD file_size(int16_t iHandle) {
    DWORD dwPosition, dwLength;
    return position_and_length(iHandle, &dwPosition, &dwLength) ? dwLength : 0xFFFFFFFF;
}

int16_t end_of_file(int16_t iHandle) {
    DWORD dwPosition, dwLength;
    if (!position_and_length(iHandle, &dwPosition, &dwLength)) return -1;
    return dwPosition >= dwLength ? 1 : 0;
}
