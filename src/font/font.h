// A proportional bitmap font: 95 glyphs for the character codes 32 to 126,
// all of one height, each of its own width, one colour byte per pixel (0 is
// the background). Characters are drawn without gaps: spacing is part of
// the glyphs.
//
// The file format and its codec: font_codec.h.
//
// The font file is the one input of the program that it does not make
// itself: load checks it and ends the program with a message that names
// the file and the fault when it is missing, unreadable or damaged.
#ifndef FONT_FONT_H
#define FONT_FONT_H

#include "std/types.h"

class font {
public:
    BYTE** lpFont_Data;  // 95 glyph blocks of width x height bytes, owned
    BYTE* lpFont_Width;  // 95 widths, owned
    BYTE bFont_Height;
    char szFilename[65];  // at most 64 characters
    BOOL blFont_Created;  // 1 while the store above is allocated

    // Records the name (cut at 64 characters); touches no file.
    explicit font(const char* _szFilename);
    ~font();
    // Releases the store if there is one.
    void destroy();

    // Reads the file named szFilename and builds the store. A file that
    // cannot be opened or read, is too short for the glyphs its header
    // gives (checked before anything is allocated), ends early or holds a
    // packet that overruns its glyph ends the program with a message (exit
    // status 1).
    void load();
    // Writes the store to szFilename, creating or emptying it. A file that
    // cannot be created or written ends the program with a message.
    void save();
    // Text is drawn one glyph row a frame, so a font of height 0 has nothing
    // to show: ends the program with a message naming the file.
    void require_height();

    // Adds bColor (mod 256) to every non-zero glyph byte; zeros stay 0.
    void set_start_color(BYTE bColor);

    // Drawing on the write page; no clipping, codes 32 to 126 only, strings
    // of at most 255 characters. Map Mask 0Fh afterwards.
    void write_char(WORD x, WORD y, BYTE c);
    void write_char_xline(WORD x, WORD y, BYTE c, BYTE bLine_Number);  // glyph row, rightwards
    void write_char_yline(WORD x, WORD y, BYTE c, BYTE bLine_Number);  // glyph column, downwards
    WORD string_width(const char* szString);
    // Glyph row bLine_Number of every character, on screen row y from column x.
    void write_xline(WORD x, WORD y, BYTE bLine_Number, const char* szString);
    void write(WORD x, WORD y, const char* szString);
    // Starts at x - width / 2 (16-bit, rounded down).
    void write_centered(WORD x, WORD y, const char* szString);

private:
    font(const font&);
    font& operator=(const font&);
};

#endif
