// The program's operator new and delete in the libFuzzer build: host blocks
// (which the sanitizer guards), each one remembered until the program
// deletes it, so that what a program ended early leaves behind can be freed
// before the next input instead of piling up.
#ifndef FUZZ_HOST_HEAP_H
#define FUZZ_HOST_HEAP_H

// Frees every block the program still holds.
void free_program_blocks();

#endif
