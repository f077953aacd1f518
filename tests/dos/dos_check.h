// The checks of the DOS test programs: one line per failed check on standard
// output; a program ends with the number of failures as its exit status.
#ifndef TESTS_DOS_DOS_CHECK_H
#define TESTS_DOS_DOS_CHECK_H

#include "hw/hw.h"

namespace dos_check {

inline int failures;

inline void check(bool condition, const char* what) {
    if (!condition) {
        hw::console_write("FAILED: ");
        hw::console_write(what);
        hw::console_write("\n");
        ++failures;
    }
}

}  // namespace dos_check

#endif
