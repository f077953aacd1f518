// Low-level services of the program frame, on the hardware interface.
//
// The retrace-locked timer. The timer's period (16572 clocks of 1.193 MHz)
// is a little shorter than the display's frame (about 17025 clocks at
// 70.086 Hz), so a tick comes about 0.38 ms before the retrace; its handler
// waits for the retrace and restarts the period from it. The handler's wait
// is bounded by the timer itself: it reads channel 0's count and never waits
// past the end of the period, so no tick ever falls due while the handler
// runs. An unbounded wait is what locks a slow machine up for good: a request
// that comes when no retrace is near (the one the installation's control word
// can raise, or a tick taken late) waits a whole frame, longer than the
// period; the next tick is then already pending when the handler returns, and
// the handler it starts again comes too late for that short retrace pulse on a
// slow processor, so it waits a whole frame again, and the program never runs.
//
// The waits on Input Status 1 in the installation are bounded by
// RETRACE_POLL_LIMIT reads (more than a frame at the speed of an ISA port
// read). When the handler finds no retrace in two periods running, or the
// installation's wait gives up, the handler stops waiting for good: the timer
// then runs free at 72 Hz instead of locked to the display.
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
BYTE bPeriods_Without_Retrace;
const WORD RETRACE_TIMER_COUNT = 0x40BC;   // 1193182 Hz / 16572 = 72.0 Hz, just faster than the display
const WORD STANDARD_TIMER_COUNT = 0x0000;  // 65536: 18.2 Hz
// One frame of the 400-line timing (25.175 MHz / (800 x 449) = 70.086 Hz) in
// timer clocks, and how long before the retrace a tick comes.
const WORD FRAME_CLOCKS = 17025;
const WORD TICK_LEAD = FRAME_CLOCKS - RETRACE_TIMER_COUNT;  // 453 clocks, 0.38 ms
// The handler's wait ends this long before the period does (1 ms), so that it
// has returned before the next tick falls due.
const WORD PERIOD_END_MARGIN = 1193;
// Input Status 1 reads between two looks at the timer.
const int POLLS_PER_TIMER_READ = 8;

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

// A count written without a control word: a running rate generator takes it
// at its next reload, so the period under way is left as it is.
void load_next_count(WORD wCount) {
    hw::out_byte(PIT_CHANNEL_0, static_cast<BYTE>(wCount));
    hw::out_byte(PIT_CHANNEL_0, static_cast<BYTE>(wCount >> 8));
}

// Timer clocks since channel 0 began the period under way, for a period of
// RETRACE_TIMER_COUNT (mode 2 counts it down to 1, then reloads).
WORD period_elapsed() {
    hw::out_byte(PIT_CONTROL, PIT_LATCH_CHANNEL_0);
    WORD wCount = hw::in_byte(PIT_CHANNEL_0);
    wCount = static_cast<WORD>(wCount | hw::in_byte(PIT_CHANNEL_0) << 8);
    return static_cast<WORD>(RETRACE_TIMER_COUNT - wCount);
}

// Waits for the start of a vertical retrace until PERIOD_END_MARGIN before the
// period's end; false when none came. A count that went back means the period
// has ended (a wait that overran its bound): that ends the wait too. The
// polls themselves are the wait, without hw::idle(), so that time passes in
// steps of one port read here as on a PC.
bool wait_for_retrace_in_period() {
    const WORD wBound = RETRACE_TIMER_COUNT - PERIOD_END_MARGIN;
    WORD wLast = 0;
    for (;;) {
        for (int i = 0; i < POLLS_PER_TIMER_READ; ++i) {
            if (in_retrace()) return true;
        }
        WORD wElapsed = period_elapsed();
        if (wElapsed >= wBound || wElapsed < wLast) return false;
        wLast = wElapsed;
    }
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
    bPeriods_Without_Retrace = 0;
    wait_while_retrace();
    if (!wait_for_retrace_start()) blRetrace_Missing = 1;
    start_timer(RETRACE_TIMER_COUNT);
    hw::enable_interrupts();
}

void disable_retrace_timer() {
    hw::disable_interrupts();
    hw::set_vector(TIMER_VECTOR, OLD_INT_08H);
    start_timer(STANDARD_TIMER_COUNT);
    hw::enable_interrupts();
}

// Counts the frame whose retrace the tick came for and restarts the period
// from that retrace.
void TIMER_INTERRUPT() {
    if (blRetrace_Missing) {
        bRetrace_Count = static_cast<BYTE>(bRetrace_Count + 1);
        start_timer(RETRACE_TIMER_COUNT);
    } else if (period_elapsed() > TICK_LEAD && !in_retrace()) {
        // Taken after its retrace had begun and ended (interrupts were held
        // off that long): count that frame, and bring the next tick to where
        // it belongs, one frame after this one, without a wait.
        bRetrace_Count = static_cast<BYTE>(bRetrace_Count + 1);
        start_timer(static_cast<WORD>(FRAME_CLOCKS - period_elapsed()));
        load_next_count(RETRACE_TIMER_COUNT);
    } else if (wait_for_retrace_in_period()) {
        bRetrace_Count = static_cast<BYTE>(bRetrace_Count + 1);
        start_timer(RETRACE_TIMER_COUNT);
        bPeriods_Without_Retrace = 0;
    } else if (++bPeriods_Without_Retrace == 2) {
        // No retrace in this period: a request with no tick behind it, or a
        // display whose timing moved; the period runs on and the next tick
        // finds the retrace. Twice running: the retrace bit never changes.
        blRetrace_Missing = 1;
    }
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

void lock_keyboard() { hw::out_byte(PIC_MASK, static_cast<BYTE>(hw::in_byte(PIC_MASK) | PIC_IRQ1)); }

void unlock_keyboard() { hw::out_byte(PIC_MASK, static_cast<BYTE>(hw::in_byte(PIC_MASK) & ~PIC_IRQ1)); }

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

int16_t close_file(int16_t iHandle) { return hw::dos_close(static_cast<WORD>(iHandle)).carry ? -1 : 0; }

WORD read_file(int16_t iHandle, void* lpBuffer, WORD wCount) {
    hw::dos_result result = hw::dos_read(static_cast<WORD>(iHandle), lpBuffer, wCount);
    return result.carry ? 0xFFFF : result.ax;
}

WORD write_file(int16_t iHandle, const void* lpBuffer, WORD wCount) {
    hw::dos_result result = hw::dos_write(static_cast<WORD>(iHandle), lpBuffer, wCount);
    return result.carry ? 0xFFFF : result.ax;
}

DWORD seek_file(int16_t iHandle, DWORD dwOffset, BYTE bOrigin) {
    hw::dos_result result = hw::dos_seek(static_cast<WORD>(iHandle), bOrigin, static_cast<WORD>(dwOffset >> 16),
                                         static_cast<WORD>(dwOffset));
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
