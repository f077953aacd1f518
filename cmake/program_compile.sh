#!/bin/sh
# Compiles one source of a program of the display library (the command
# given: the compiler and its arguments, for DOS or for Linux) and passes on
# what the compiler says, but for the errors about C++ that no program of
# the library can use: the compiler's advice there (turn the feature on)
# would build for Linux and never for DOS, so each becomes one line that
# names the source and the feature (docs/library.md, "The C++ a program
# takes").
# usage: program_compile.sh COMMAND...
log=$(mktemp) || exit 1
"$@" >"$log" 2>&1
status=$?
not_here="not available in a program of the display library (docs/library.md, The C++ a program takes)"
sed -e "s|error: exception handling disabled, use .*-fexceptions.* to enable|error: C++ exceptions (throw, try, catch) are $not_here|" \
    -e "s|error: .dynamic_cast. not permitted with .*-fno-rtti.*|error: run-time type information (dynamic_cast) is $not_here|" \
    -e "s|error: cannot use .typeid. with .*-fno-rtti.*|error: run-time type information (typeid) is $not_here|" \
    "$log" >&2
rm -f "$log"
exit $status
