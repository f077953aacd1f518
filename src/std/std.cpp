// The program frame, attached to the run-time library's start-up and exit
// tables so that every path that ends through exit removes the handlers.
#include "std/std.h"

#include "hw/runtime.h"

const char szNo_386_And_VGA[] = "You need a '386 and a VGA card to run this program\n\n";
const char szNo_386[] = "You need a '386 to run this program\n\n";
const char szNo_VGA[] = "You need a VGA card to run this program\n\n";
const char szOut_Of_Memory[] = "Error allocating memory - Free up some RAM and try again\n\n";
const char szSignature[] = "- Oskel / Vellorin -\n";

const BYTE EXIT_FAILURE_CODE = 1;

void init_program() {
    enable_retrace_timer();
    enable_keyboard_handler();
    bKey_Code = 0;
    blKey_Pressed = 0;

    BOOL blCPU_80386 = valid_cpu_type();
    BOOL blVideo_VGA = test_for_vga();
    if (!blCPU_80386 && !blVideo_VGA)
        rt::print(szNo_386_And_VGA);
    else if (!blCPU_80386)
        rt::print(szNo_386);
    else if (!blVideo_VGA)
        rt::print(szNo_VGA);
    if (!blCPU_80386 || !blVideo_VGA) {
        rt::print(szSignature);
        rt::exit(EXIT_FAILURE_CODE);
    }
    rt::set_new_handler(new_error_handler);
}
RT_STARTUP_ROUTINE(init_program, 64);

void exit_program() {
    disable_retrace_timer();
    disable_keyboard_handler();
}
RT_EXIT_ROUTINE(exit_program, 64);

void exit_with_message(const char* szMessage) {
    disable_retrace_timer();
    disable_keyboard_handler();
    set_bios_mode(0x03);
    rt::print(szMessage);
    rt::print(szSignature);
    rt::exit(EXIT_FAILURE_CODE);
}

void new_error_handler() { exit_with_message(szOut_Of_Memory); }

void wait_for_retrace(BYTE bNumber_Of_Retraces) {
    // Both sides as signed 16-bit: for 0 the bound is -1 and there is no wait.
    while (static_cast<int16_t>(bRetrace_Count) < static_cast<int16_t>(bNumber_Of_Retraces) - 1) idle_wait();
    bRetrace_Count = 0;
    while (bRetrace_Count == 0) idle_wait();
    bRetrace_Count = 0;
}

void wait_until_counted(BYTE bNumber_Of_Retraces) {
    while (bRetrace_Count < bNumber_Of_Retraces) idle_wait();
}
