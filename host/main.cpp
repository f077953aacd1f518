// The Linux program: the credits on the emulated PC.
#include "host/runner.h"

// Where the DOS program's heap starts, and the room it has for its text,
// generated with the DOS build.
#include "CREDITS_heap.h"
#include "CREDITS_text_room.h"

int main(int argc, char** argv) { return host::run_command_line(argc, argv, CREDITS_HEAP_START, CREDITS_TEXT_ROOM); }
