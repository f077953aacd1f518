// A program that records what the run-time frame calls, in order.
#include "hw/runtime.h"

char szTrace[256];
int iTrace_Length;
int iExit_Status_Of_Main = 5;
const char* lpszMain = "main ";  // a pointer, relocated when the host loads
bool blExit_Again;

void trace(const char* szWhat) {
    while (*szWhat) szTrace[iTrace_Length++] = *szWhat++;
}

void startup_10() { trace("s10 "); }
void startup_64() { trace("s64 "); }
void startup_200() { trace("s200 "); }
void exit_10() { trace("e10 "); }
void exit_64() { trace("e64 "); }
void exit_200() {
    trace("e200 ");
    if (blExit_Again) rt::exit(9);  // exiting again from an exit routine ends the process at once
}
RT_STARTUP_ROUTINE(startup_200, 200);
RT_STARTUP_ROUTINE(startup_10, 10);
RT_STARTUP_ROUTINE(startup_64, 64);
RT_EXIT_ROUTINE(exit_10, 10);
RT_EXIT_ROUTINE(exit_200, 200);
RT_EXIT_ROUTINE(exit_64, 64);

// main changes its data on the way, so that a second start shows whether
// the data was put back.
int run_main() {
    trace(lpszMain);
    lpszMain = "main again ";
    return iExit_Status_Of_Main++;
}

int main() { return run_main(); }

// The same program, whose last exit routine exits again.
int main_exiting_again() {
    blExit_Again = true;
    return run_main();
}

// Allocations made the way the system makes them.
unsigned char* allocate_bytes(unsigned long size) { return new unsigned char[size]; }
void release_bytes(unsigned char* block) { delete[] block; }
