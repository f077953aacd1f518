// The DOS program with a text of its own, made without compiling. The
// program's file ends with its built-in text (hw/dos/com.ld): the build links
// it once with the empty text, a lone NUL, and a program with any other text
// is that file without its NUL and with the stored text, NUL and all,
// appended. The build's CREDITS.COM is made this way too, so the two are
// the same bytes for the same text.
#ifndef UTIL_CREDITS_COM_H
#define UTIL_CREDITS_COM_H

#include <string>
#include <string_view>

namespace frontend {

// The program file for `stored` (CR LF lines and a NUL, as read_credits_text
// makes it, checked against the program's room), from `program`, the
// program with the empty text. False, with the fault in `error`, when
// `program` does not end in its empty text or `stored` does not end in a
// NUL.
bool credits_com(std::string_view program, std::string_view stored, std::string& com, std::string& error);

}  // namespace frontend

#endif
