// The font file format as bytes, without files, hardware or globals: bytes
// in, the glyphs or a fault with its place out (the header, glyph N); glyphs
// in, bytes out. font::load and font::save wrap it in the DOS file calls and
// the program's messages; the font tools and the fuzz harnesses call it
// directly.
//
// The file (no byte order: every field is one byte):
//   offset 0     height
//   offset 1     95 widths, codes 32 to 126
//   offset 96    each glyph's width x height bytes (row order) packed on
//                their own into packets, glyph after glyph:
//                  00h..7Fh  n: the next n + 1 bytes are copied
//                  81h..FFh  n: the next byte is repeated 257 - n times
//                  80h       no operation
//                A glyph of 0 bytes has no packets; anything after the last
//                packet of the last glyph is no part of the font.
#ifndef FONT_FONT_CODEC_H
#define FONT_FONT_CODEC_H

#include "std/types.h"

const int FONT_GLYPHS = 95;  // character codes 32 to 126
const BYTE FONT_FIRST_CODE = 32;
const WORD FONT_HEADER_SIZE = 1 + FONT_GLYPHS;  // the height and the widths
const WORD LONGEST_PACKET = 1 + 128;            // a control byte and 128 literal bytes

// A glyph's bytes: width x height, formed as a 16-bit value.
inline WORD glyph_size(BYTE bWidth, BYTE bHeight) { return static_cast<WORD>(bWidth * bHeight); }

// What is wrong with a font file. The codec finds the faults of the format;
// the others are its callers' (the file system's, the credits'), listed here
// so that one table words every message about a font file.
enum font_fault_kind {
    FONT_NO_FAULT,
    FONT_CANNOT_BE_OPENED,
    FONT_CANNOT_BE_READ,
    FONT_ENDS_IN_HEADER,   // the file is shorter than the header
    FONT_ENDS_IN_GLYPH,    // the file ends before glyph wGlyph is complete
    FONT_GLYPH_OVERRUNS,   // a packet of glyph wGlyph makes more bytes than it has left
    FONT_TOO_SHORT,        // the packed section is shorter than the glyphs' packets could be
    FONT_CANNOT_BE_SHOWN,  // height 0: the credits draw text one glyph row at a time
    FONT_CANNOT_BE_CREATED,
    FONT_CANNOT_BE_WRITTEN
};

struct font_fault {
    font_fault_kind Kind;
    WORD wGlyph;  // the place of FONT_ENDS_IN_GLYPH and FONT_GLYPH_OVERRUNS
};

// The fault as the messages say it after "Font file NAME ", e.g. "is
// damaged: it ends inside glyph 12": at most wSize - 1 characters and the
// terminator into szText.
void describe_font_fault(font_fault Fault, char* szText, WORD wSize);

// The fewest bytes the packed section of glyphs of these sizes can have: a
// packet of two bytes makes at most 128 of a glyph, and packets do not span
// glyphs. A file whose section is shorter is damaged, whatever its packets
// hold, and is refused before its header's sizes are allocated.
DWORD least_packed_length(BYTE bHeight, const BYTE* lpWidths);

// Unpacks the packed section (the file from offset 96 on) into the 95 glyph
// blocks, from pieces of any size fed in turn: a section read block by block
// unpacks as it would in one piece.
class font_unpacker {
public:
    // lpGlyphs[i] has room for glyph_size(lpWidths[i], bHeight) bytes. Both
    // tables must stay valid while the unpacker is used; an entry is first
    // used when its glyph becomes the current one (glyph()), so a caller may
    // fill it in only then. A null table, or a null entry, checks the
    // packets without keeping the bytes.
    font_unpacker(BYTE bHeight, const BYTE* lpWidths, BYTE** lpGlyphs);

    // Takes the next bytes of the section, at most dwCount, and returns how
    // many it used: it stops when a glyph becomes complete (call it again
    // for the rest), when the last one is (the rest is no part of the font)
    // and when a packet overruns its glyph.
    DWORD unpack(const BYTE* lpData, DWORD dwCount);

    // The glyph being filled; FONT_GLYPHS when complete.
    WORD glyph() const { return wGlyph; }

    // All 95 glyphs are complete.
    BOOL complete() const { return wGlyph == FONT_GLYPHS; }
    // A packet overran its glyph: nothing more is taken.
    BOOL overrun() const { return blOverrun; }
    // The fault of a section that ends here: the overrun, or the glyph it
    // ends inside, or none when complete.
    font_fault fault() const;

private:
    BYTE bHeight;
    const BYTE* lpWidths;
    BYTE** lpGlyphs;
    WORD wGlyph;         // the glyph being filled; FONT_GLYPHS when complete
    WORD wGlyph_Size;    // its byte count
    WORD wData_Pos;      // its bytes filled so far
    WORD wLiteral_Left;  // bytes of a literal still to come
    WORD wRun_Count;     // a run's byte count while its value byte is to come
    BOOL blOverrun;

    // Moves to the next glyph that has bytes once the current one is full.
    void next_glyph_if_full();
};

// One packet of a glyph: wCount of its bytes, as a run (all equal) or as a
// literal.
struct font_packet {
    WORD wCount;
    BOOL blRun;
};

// The packet that the bytes of a glyph of wSize bytes from wPos on (below
// wSize) are saved as: a run of the 3 to 128 equal bytes that start there,
// otherwise a literal of 1 to 128 bytes that stops in front of the next
// three equal bytes. Runs of two and the packets 80h and FFh are never made.
font_packet next_packet(const BYTE* lpData, WORD wSize, WORD wPos);

// The packet's length in the file: 2 for a run, wCount + 1 for a literal.
WORD packet_length(font_packet Packet);

// Writes the packet for the bytes at lpData (its first byte) to lpOut,
// packet_length(Packet) bytes.
void write_packet(font_packet Packet, const BYTE* lpData, BYTE* lpOut);

#endif
