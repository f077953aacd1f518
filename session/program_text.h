// The credits' text on Linux and in the web page. There the program is built
// without its text (the DOS program's file ends with it): the front
// end holds the text that the program reads as its lpszText, outside the
// program's image, and puts the text of a run in place before the program
// starts. Until then it is the text the credits were built with.
#ifndef SESSION_PROGRAM_TEXT_H
#define SESSION_PROGRAM_TEXT_H

#include <string>
#include <string_view>

#include "util/credits_text.h"

namespace frontend {

// The text the credits were built with, as stored: CR LF lines and a NUL.
std::string_view built_in_text();

// Puts a stored text, as read_credits_text makes it, in place for the
// program's next start.
void use_program_text(std::string_view stored);

// The stored text in place, its NUL included.
std::string_view program_text();

// A text file for a run, and where the run's font is.
struct text_file {
    std::string path;           // the file to read
    std::string name;           // the file as messages name it
    std::string dos_directory;  // the directory the program loads crystal.fnt from
    std::string font_name;      // that font as messages name it
    // The most bytes the stored text may take with its NUL: less than the
    // program here holds for a text that goes into CREDITS.COM.
    std::size_t room = text_stored_limit - 1;
};

// Reads the text file and checks it against the font the program will load
// (crystal.fnt found as DOS finds it, decoded by the font format's codec)
// and the room, then puts it in place. False with one line in `error` when the file
// cannot be read ("NAME: ...") or breaks the text's rules ("NAME:LINE:
// ..."); the text in place is then unchanged. A font that cannot be read or
// is damaged is the program's to report when it loads it: the lines' width
// is then not checked. A text whose last line would not rise through the
// picture in that font is put in place with one line in `warning` ("NAME:
// LINE: warning: ..."); otherwise `warning` is empty.
bool use_text_file(const text_file& file, std::string& error, std::string& warning);

}  // namespace frontend

#endif
