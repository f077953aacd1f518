// The sized types of the design. `int` is 32 bits on both targets, so every
// value the design gives as 8 or 16 bits uses one of these and wraps as such.
#ifndef STD_TYPES_H
#define STD_TYPES_H

#include <stddef.h>
#include <stdint.h>

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint8_t BOOL;

#endif
