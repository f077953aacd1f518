// The font store: loading and saving font files through the format's codec
// (font_codec.h), recolouring, and drawing whole characters, strings and
// single glyph rows and columns through the register-level routines of fontx.
//
// Loading checks the header against the file's length before it allocates
// anything, then reads the packed section through one buffer of at most 64000
// bytes (a section of up to 64000 bytes in a single read), block after block
// into the unpacker, which checks every packet, so a damaged file can never
// make it write outside the glyph blocks. Saving collects the packets in a
// 16000-byte staging buffer and writes it out when a glyph might not fit.
#include "font/font.h"

#include "font/font_codec.h"
#include "font/fontx.h"
#include "std/std.h"
#include "std/stdx.h"

namespace {

const WORD MAX_BLOCK_SIZE = 64000;
const WORD STAGING_SIZE = 16000;
const WORD FILE_FAILURE = 0xFFFF;  // read_file / write_file
const DWORD SEEK_FAILURE = 0xFFFFFFFF;
const int16_t NO_HANDLE = -1;

// "Font file NAME <fault>\n\n", built here because the program has no
// formatted output.
char szFault_Message[160];

// Closes the file (if open) and ends the program with the message of the
// fault.
[[noreturn]] void font_fault_end(const char* szFilename, int16_t iHandle, font_fault Fault) {
    if (iHandle != NO_HANDLE) close_file(iHandle);
    char szFault[64];
    describe_font_fault(Fault, szFault, sizeof(szFault));
    const char* lpszParts[] = {"Font file ", szFilename, " ", szFault, "\n\n"};
    WORD wLength = 0;
    for (const char* szPart : lpszParts)
        while (*szPart != 0 && wLength < sizeof(szFault_Message) - 1) szFault_Message[wLength++] = *szPart++;
    szFault_Message[wLength] = 0;
    exit_with_message(szFault_Message);
}

[[noreturn]] void file_fault(const char* szFilename, int16_t iHandle, font_fault_kind Kind) {
    font_fault Fault = {Kind, 0};
    font_fault_end(szFilename, iHandle, Fault);
}

// Reads wCount header bytes; a short read means the file ends inside them.
void read_header(const char* szFilename, int16_t iHandle, void* lpBuffer, WORD wCount) {
    WORD wBytes_Read = read_file(iHandle, lpBuffer, wCount);
    if (wBytes_Read == FILE_FAILURE) file_fault(szFilename, iHandle, FONT_CANNOT_BE_READ);
    if (wBytes_Read != wCount) file_fault(szFilename, iHandle, FONT_ENDS_IN_HEADER);
}

// Packets into the staging buffer, which is written out when the next
// packet does not fit (only ever inside a glyph of more than 8000 bytes).
class packet_writer {
public:
    packet_writer(const char* _szFilename, int16_t _iHandle) : szFilename(_szFilename), iHandle(_iHandle) {
        lpBuffer = new BYTE[STAGING_SIZE];
        wBuffer_Pos = 0;
    }

    ~packet_writer() { delete[] lpBuffer; }

    WORD free_room() const { return static_cast<WORD>(STAGING_SIZE - wBuffer_Pos); }

    void flush() {
        if (wBuffer_Pos == 0) return;
        write_all(lpBuffer, wBuffer_Pos);
        wBuffer_Pos = 0;
    }

    void write_all(const void* lpData, WORD wCount) {
        if (write_file(iHandle, lpData, wCount) != wCount) file_fault(szFilename, iHandle, FONT_CANNOT_BE_WRITTEN);
    }

    void pack(const BYTE* lpData, WORD wChar_Size) {
        for (WORD wData_Pos = 0; wData_Pos < wChar_Size;) {
            font_packet Packet = next_packet(lpData, wChar_Size, wData_Pos);
            if (free_room() < packet_length(Packet)) flush();
            write_packet(Packet, lpData + wData_Pos, lpBuffer + wBuffer_Pos);
            wBuffer_Pos = static_cast<WORD>(wBuffer_Pos + packet_length(Packet));
            wData_Pos = static_cast<WORD>(wData_Pos + Packet.wCount);
        }
    }

private:
    const char* szFilename;
    int16_t iHandle;
    BYTE* lpBuffer;
    WORD wBuffer_Pos;
};

}  // namespace

font::font(const char* _szFilename) : lpFont_Data(0), lpFont_Width(0), bFont_Height(0), blFont_Created(0) {
    int i = 0;
    for (; i < 64 && _szFilename[i] != 0; ++i) szFilename[i] = _szFilename[i];
    szFilename[i] = 0;
}

font::~font() { destroy(); }

void font::destroy() {
    if (!blFont_Created) return;
    for (int i = 0; i < FONT_GLYPHS; ++i) delete[] lpFont_Data[i];
    delete[] lpFont_Data;
    delete[] lpFont_Width;
    lpFont_Data = 0;
    lpFont_Width = 0;
    blFont_Created = 0;
}

void font::load() {
    destroy();
    int16_t iHandle = open_file(szFilename);
    if (iHandle == NO_HANDLE) file_fault(szFilename, NO_HANDLE, FONT_CANNOT_BE_OPENED);

    // The header and the file's length first: a header whose glyphs the
    // rest of the file cannot hold is damaged, and is refused before its
    // sizes are allocated.
    BYTE bHeight;
    BYTE abWidths[FONT_GLYPHS];
    read_header(szFilename, iHandle, &bHeight, 1);
    read_header(szFilename, iHandle, abWidths, FONT_GLYPHS);
    DWORD dwFile_Size = file_size(iHandle);
    DWORD dwPosition = seek_file(iHandle, 0, 1);
    if (dwFile_Size == SEEK_FAILURE || dwPosition == SEEK_FAILURE || dwPosition > dwFile_Size)
        file_fault(szFilename, iHandle, FONT_CANNOT_BE_READ);
    DWORD dwLength = dwFile_Size - dwPosition;
    if (dwLength < least_packed_length(bHeight, abWidths)) file_fault(szFilename, iHandle, FONT_TOO_SHORT);

    bFont_Height = bHeight;
    lpFont_Width = new BYTE[FONT_GLYPHS];
    for (int i = 0; i < FONT_GLYPHS; ++i) lpFont_Width[i] = abWidths[i];
    lpFont_Data = new BYTE*[FONT_GLYPHS];
    for (int i = 0; i < FONT_GLYPHS; ++i) lpFont_Data[i] = new BYTE[glyph_size(lpFont_Width[i], bFont_Height)];
    blFont_Created = 1;

    // The packed section through one buffer, a block at a time.
    WORD wBlock_Size = dwLength <= MAX_BLOCK_SIZE ? static_cast<WORD>(dwLength) : MAX_BLOCK_SIZE;
    BYTE* lpBuffer = new BYTE[wBlock_Size];
    font_unpacker Unpacker(bFont_Height, lpFont_Width, lpFont_Data);
    while (!Unpacker.complete()) {
        WORD wBytes_Read = read_file(iHandle, lpBuffer, wBlock_Size);
        if (wBytes_Read == FILE_FAILURE) file_fault(szFilename, iHandle, FONT_CANNOT_BE_READ);
        if (wBytes_Read == 0) font_fault_end(szFilename, iHandle, Unpacker.fault());
        for (DWORD dwUsed = 0; dwUsed < wBytes_Read && !Unpacker.complete();) {
            dwUsed += Unpacker.unpack(lpBuffer + dwUsed, wBytes_Read - dwUsed);
            if (Unpacker.overrun()) font_fault_end(szFilename, iHandle, Unpacker.fault());
        }
    }
    delete[] lpBuffer;
    close_file(iHandle);
}

void font::save() {
    int16_t iHandle = create_file(szFilename);
    if (iHandle == NO_HANDLE) file_fault(szFilename, NO_HANDLE, FONT_CANNOT_BE_CREATED);

    packet_writer Writer(szFilename, iHandle);
    Writer.write_all(&bFont_Height, 1);
    Writer.write_all(lpFont_Width, FONT_GLYPHS);
    for (int i = 0; i < FONT_GLYPHS; ++i) {
        WORD wChar_Size = glyph_size(lpFont_Width[i], bFont_Height);
        // Twice the byte count bounds a glyph's packed length.
        if (Writer.free_room() < 2 * static_cast<DWORD>(wChar_Size)) Writer.flush();
        Writer.pack(lpFont_Data[i], wChar_Size);
    }
    Writer.flush();
    if (close_file(iHandle) != 0) file_fault(szFilename, NO_HANDLE, FONT_CANNOT_BE_WRITTEN);
}

void font::require_height() {
    if (bFont_Height == 0) file_fault(szFilename, NO_HANDLE, FONT_CANNOT_BE_SHOWN);
}

void font::set_start_color(BYTE bColor) {
    for (int i = 0; i < FONT_GLYPHS; ++i) {
        WORD wChar_Size = static_cast<WORD>(lpFont_Width[i] * bFont_Height);
        BYTE* lpChar = lpFont_Data[i];
        for (WORD w = 0; w < wChar_Size; ++w)
            if (lpChar[w] != 0) lpChar[w] = static_cast<BYTE>(lpChar[w] + bColor);
    }
}

void font::write_char(WORD x, WORD y, BYTE c) {
    BYTE bGlyph = static_cast<BYTE>(c - FONT_FIRST_CODE);
    draw_char(x, y, lpFont_Width[bGlyph], bFont_Height, lpFont_Data[bGlyph]);
}

void font::write_char_xline(WORD x, WORD y, BYTE c, BYTE bLine_Number) {
    BYTE bGlyph = static_cast<BYTE>(c - FONT_FIRST_CODE);
    draw_char_xline(x, y, lpFont_Width[bGlyph], bLine_Number, lpFont_Data[bGlyph]);
}

void font::write_char_yline(WORD x, WORD y, BYTE c, BYTE bLine_Number) {
    BYTE bGlyph = static_cast<BYTE>(c - FONT_FIRST_CODE);
    draw_char_yline(x, y, lpFont_Width[bGlyph], bFont_Height, bLine_Number, lpFont_Data[bGlyph]);
}

WORD font::string_width(const char* szString) { return ::string_width(szString, lpFont_Width); }

void font::write_xline(WORD x, WORD y, BYTE bLine_Number, const char* szString) {
    WORD xCur = x;
    for (; *szString != 0; ++szString) {
        BYTE bGlyph = static_cast<BYTE>(*szString - FONT_FIRST_CODE);
        WORD wChar_Width = lpFont_Width[bGlyph];
        draw_char_xline(xCur, y, wChar_Width, bLine_Number, lpFont_Data[bGlyph]);
        xCur = static_cast<WORD>(xCur + wChar_Width);
    }
}

void font::write(WORD x, WORD y, const char* szString) {
    WORD xCur = x;
    for (; *szString != 0; ++szString) {
        write_char(xCur, y, static_cast<BYTE>(*szString));
        xCur = static_cast<WORD>(xCur + lpFont_Width[static_cast<BYTE>(*szString - FONT_FIRST_CODE)]);
    }
}

void font::write_centered(WORD x, WORD y, const char* szString) {
    write(static_cast<WORD>(x - (string_width(szString) >> 1)), y, szString);
}
