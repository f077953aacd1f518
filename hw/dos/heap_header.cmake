# Writes the header that tells the Linux build of a program where its heap
# starts on DOS: the built-in text ends the .COM, and the stack of
# STACK_BYTES above it ends where the heap starts (hw/dos/com.ld, crt0.S),
# so the file's size gives it.
# Run with -DCOM= -DSTACK_BYTES= -DMACRO= -DHEADER= -P. The header is
# rewritten only when the size changes, so that what includes it is not
# rebuilt for nothing.
file(SIZE ${COM} size)
math(EXPR bytes "(0x100 + ${size} + 15) / 16 * 16 + ${STACK_BYTES}")
get_filename_component(name ${HEADER} NAME_WE)
string(TOUPPER ${name} guard)
set(text "// Made by the build from the DOS program's file: the offset in its
// segment where its heap starts.
#ifndef ${guard}_H
#define ${guard}_H
#define ${MACRO} ${bytes}
#endif
")
file(CONFIGURE OUTPUT ${HEADER} CONTENT "${text}")
