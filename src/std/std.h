// The program frame: the start-up and exit routines, the out-of-memory
// handler, the clean end on a fatal error, and the wait for frame ticks.
#ifndef STD_STD_H
#define STD_STD_H

#include "std/stdx.h"
#include "std/types.h"

// Start-up routine (priority 64): installs the timer and keyboard handlers,
// checks the processor and the VGA (message and exit status 1 when one is
// missing), installs the out-of-memory handler.
void init_program();

// Exit routine (priority 64), run inside every exit: removes both handlers.
void exit_program();

// Installed with set_new_handler; never returns.
void new_error_handler();

// Ends the program cleanly after a fatal error: handlers removed, text mode,
// the message and the signature on standard output, exit status 1.
[[noreturn]] void exit_with_message(const char* szMessage);

// Waits for frame ticks: returns on tick max(n, k + 1) counted from the last
// reset, k being the ticks already counted; resets the count.
void wait_for_retrace(BYTE bNumber_Of_Retraces);

// Waits until n frame ticks have been counted since the last reset, and not
// at all when they already have; keeps the count, so that the next
// wait_for_retrace still counts from that reset.
void wait_until_counted(BYTE bNumber_Of_Retraces);

// The fixed messages.
extern const char szNo_386_And_VGA[];
extern const char szNo_386[];
extern const char szNo_VGA[];
extern const char szOut_Of_Memory[];
extern const char szSignature[];

#endif
