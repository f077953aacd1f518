// The credits' built-in text: lines of printable characters, each ending in
// CR LF, then one NUL; at most 24 characters and 320 pixels a line, empty
// lines making all the spacing. The build makes credits_text.inc from a
// plain text file (credits.txt here, or the one CREDITS_TEXT names) and
// checks it against the font.
#include "credits/credits.h"

const char lpszText[] =
#include "credits_text.inc"
    ;
