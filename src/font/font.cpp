// The font store: loading and saving the packed file format, recolouring,
// and drawing whole characters, strings and single glyph rows and columns
// through the register-level routines of fontx.
//
// Loading reads the packed section through one buffer of at most 64000
// bytes (a section of up to 64000 bytes in a single read) and checks every
// take from it, so a damaged file can never make it read or write outside
// its buffers. Saving collects packets in a 16000-byte staging buffer and
// writes it out when a glyph might not fit.
#include "font/font.h"

#include "font/fontx.h"
#include "std/std.h"
#include "std/stdx.h"

namespace {

const int NUMBER_OF_GLYPHS = 95;
const BYTE FIRST_CODE = 32;
const WORD MAX_BLOCK_SIZE = 64000;
const WORD STAGING_SIZE = 16000;
const WORD LONGEST_PACKET = 128;  // bytes produced by one literal or run
const BYTE NO_OPERATION = 0x80;
const BYTE RUN_PACKET = 0x80;      // control bytes 81h..FFh, taken as signed
const WORD FILE_FAILURE = 0xFFFF;  // read_file / write_file
const DWORD SEEK_FAILURE = 0xFFFFFFFF;
const int16_t NO_HANDLE = -1;

// "Font file NAME <fault>\n\n", built here because the program has no
// formatted output.
char szFault_Message[160];

class message_builder {
public:
    message_builder() : wLength(0) { szFault_Message[0] = 0; }

    message_builder& text(const char* szText) {
        while (*szText != 0 && wLength < sizeof(szFault_Message) - 1) szFault_Message[wLength++] = *szText++;
        szFault_Message[wLength] = 0;
        return *this;
    }

    message_builder& number(WORD wNumber) {
        char szDigits[6];
        int iDigit = 5;
        szDigits[iDigit] = 0;
        do {
            szDigits[--iDigit] = static_cast<char>('0' + wNumber % 10);
            wNumber = static_cast<WORD>(wNumber / 10);
        } while (wNumber != 0);
        return text(szDigits + iDigit);
    }

private:
    WORD wLength;
};

// Closes the file (if open) and ends the program with the message built.
[[noreturn]] void end_with_fault(int16_t iHandle) {
    if (iHandle != NO_HANDLE) close_file(iHandle);
    exit_with_message(szFault_Message);
}

[[noreturn]] void file_fault(const char* szFilename, int16_t iHandle, const char* szFault) {
    message_builder().text("Font file ").text(szFilename).text(" ").text(szFault).text("\n\n");
    end_with_fault(iHandle);
}

[[noreturn]] void glyph_fault(const char* szFilename, int16_t iHandle, const char* szBefore, WORD wGlyph,
                              const char* szAfter) {
    message_builder()
        .text("Font file ")
        .text(szFilename)
        .text(" is damaged: ")
        .text(szBefore)
        .number(wGlyph)
        .text(szAfter)
        .text("\n\n");
    end_with_fault(iHandle);
}

// Reads wCount header bytes; a short read means the file ends inside them.
void read_header(const char* szFilename, int16_t iHandle, void* lpBuffer, WORD wCount) {
    WORD wBytes_Read = read_file(iHandle, lpBuffer, wCount);
    if (wBytes_Read == FILE_FAILURE) file_fault(szFilename, iHandle, "cannot be read");
    if (wBytes_Read != wCount) file_fault(szFilename, iHandle, "is damaged: it ends inside its header");
}

// The packed section, taken byte by byte and literal by literal through
// one buffer of wBlock_Size bytes that is refilled when used up.
class packed_reader {
public:
    packed_reader(const char* _szFilename, int16_t _iHandle, DWORD dwLength)
        : szFilename(_szFilename), iHandle(_iHandle) {
        wBlock_Size = dwLength <= MAX_BLOCK_SIZE ? static_cast<WORD>(dwLength) : MAX_BLOCK_SIZE;
        lpBuffer = new BYTE[wBlock_Size];
        read_block();
    }

    ~packed_reader() { delete[] lpBuffer; }

    // A control or value byte of glyph wGlyph.
    BYTE take_byte(WORD wGlyph) {
        if (wBuffer_Pos >= wBytes_Read) ends_inside(wGlyph);
        BYTE bByte = lpBuffer[wBuffer_Pos];
        wBuffer_Pos = static_cast<WORD>(wBuffer_Pos + 1);
        if (wBuffer_Pos == wBytes_Read) read_block();
        return bByte;
    }

    // wCount (1 to 128) literal bytes of glyph wGlyph to lpDest. A literal
    // that reaches the end of the buffer is taken in two parts, around the
    // reading of the next block.
    void take_literal(BYTE* lpDest, WORD wCount, WORD wGlyph) {
        if (static_cast<DWORD>(wBuffer_Pos) + wCount >= wBlock_Size) {
            // Only a full block goes on in the next one.
            if (wBytes_Read != wBlock_Size) ends_inside(wGlyph);
            BYTE bCount = static_cast<BYTE>(wBlock_Size - wBuffer_Pos);
            copy_bytes(lpDest, lpBuffer + wBuffer_Pos, bCount);
            lpDest += bCount;
            wCount = static_cast<WORD>(wCount - bCount);
            read_block();
        }
        if (static_cast<DWORD>(wBuffer_Pos) + wCount > wBytes_Read) ends_inside(wGlyph);
        copy_bytes(lpDest, lpBuffer + wBuffer_Pos, static_cast<int16_t>(wCount));
        wBuffer_Pos = static_cast<WORD>(wBuffer_Pos + wCount);
    }

private:
    const char* szFilename;
    int16_t iHandle;
    BYTE* lpBuffer;
    WORD wBlock_Size;
    WORD wBytes_Read;
    WORD wBuffer_Pos;

    void read_block() {
        wBytes_Read = read_file(iHandle, lpBuffer, wBlock_Size);
        if (wBytes_Read == FILE_FAILURE) file_fault(szFilename, iHandle, "cannot be read");
        wBuffer_Pos = 0;
    }

    [[noreturn]] void ends_inside(WORD wGlyph) {
        glyph_fault(szFilename, iHandle, "it ends inside glyph ", wGlyph, "");
    }
};

// Packets of one glyph into the staging buffer, flushing it when the next
// packet does not fit (only ever for a glyph of more than 8000 bytes).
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
        if (write_file(iHandle, lpData, wCount) != wCount) file_fault(szFilename, iHandle, "cannot be written");
    }

    void literal(const BYTE* lpData, WORD wCount) {
        make_room(static_cast<WORD>(wCount + 1));
        lpBuffer[wBuffer_Pos] = static_cast<BYTE>(wCount - 1);
        copy_bytes(lpBuffer + wBuffer_Pos + 1, lpData, static_cast<int16_t>(wCount));
        wBuffer_Pos = static_cast<WORD>(wBuffer_Pos + wCount + 1);
    }

    void run(BYTE bData, WORD wCount) {
        make_room(2);
        lpBuffer[wBuffer_Pos] = static_cast<BYTE>(257 - wCount);
        lpBuffer[wBuffer_Pos + 1] = bData;
        wBuffer_Pos = static_cast<WORD>(wBuffer_Pos + 2);
    }

    // Literals stop in front of every run of three or more equal bytes;
    // runs and literals hold at most 128 bytes.
    void pack(const BYTE* lpData, WORD wChar_Size) {
        WORD wData_Pos = 0;
        while (wData_Pos < wChar_Size) {
            WORD wOld_Data_Pos = wData_Pos;
            while (wData_Pos < wChar_Size && wData_Pos - wOld_Data_Pos < LONGEST_PACKET &&
                   !run_starts(lpData, wChar_Size, wData_Pos))
                ++wData_Pos;
            if (wData_Pos > wOld_Data_Pos)
                literal(lpData + wOld_Data_Pos, static_cast<WORD>(wData_Pos - wOld_Data_Pos));

            if (wData_Pos < wChar_Size && run_starts(lpData, wChar_Size, wData_Pos)) {
                wOld_Data_Pos = wData_Pos;
                while (wData_Pos < wChar_Size && wData_Pos - wOld_Data_Pos < LONGEST_PACKET &&
                       lpData[wData_Pos] == lpData[wOld_Data_Pos])
                    ++wData_Pos;
                run(lpData[wOld_Data_Pos], static_cast<WORD>(wData_Pos - wOld_Data_Pos));
            }
        }
    }

private:
    const char* szFilename;
    int16_t iHandle;
    BYTE* lpBuffer;
    WORD wBuffer_Pos;

    void make_room(WORD wPacket_Length) {
        if (free_room() < wPacket_Length) flush();
    }

    static bool run_starts(const BYTE* lpData, WORD wChar_Size, WORD wPos) {
        return static_cast<DWORD>(wPos) + 3 <= wChar_Size && lpData[wPos] == lpData[wPos + 1] &&
               lpData[wPos] == lpData[wPos + 2];
    }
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
    for (int i = 0; i < NUMBER_OF_GLYPHS; ++i) delete[] lpFont_Data[i];
    delete[] lpFont_Data;
    delete[] lpFont_Width;
    lpFont_Data = 0;
    lpFont_Width = 0;
    blFont_Created = 0;
}

void font::load() {
    destroy();
    int16_t iHandle = open_file(szFilename);
    if (iHandle == NO_HANDLE) file_fault(szFilename, NO_HANDLE, "cannot be opened");

    read_header(szFilename, iHandle, &bFont_Height, 1);
    lpFont_Width = new BYTE[NUMBER_OF_GLYPHS];
    read_header(szFilename, iHandle, lpFont_Width, NUMBER_OF_GLYPHS);

    lpFont_Data = new BYTE*[NUMBER_OF_GLYPHS];
    for (int i = 0; i < NUMBER_OF_GLYPHS; ++i)
        lpFont_Data[i] = new BYTE[static_cast<WORD>(lpFont_Width[i] * bFont_Height)];
    blFont_Created = 1;

    DWORD dwFile_Size = file_size(iHandle);
    DWORD dwPosition = seek_file(iHandle, 0, 1);
    if (dwFile_Size == SEEK_FAILURE || dwPosition == SEEK_FAILURE || dwPosition > dwFile_Size)
        file_fault(szFilename, iHandle, "cannot be read");

    packed_reader Reader(szFilename, iHandle, dwFile_Size - dwPosition);
    for (WORD wGlyph = 0; wGlyph < NUMBER_OF_GLYPHS; ++wGlyph) {
        WORD wChar_Size = static_cast<WORD>(lpFont_Width[wGlyph] * bFont_Height);
        BYTE* lpChar = lpFont_Data[wGlyph];
        WORD wData_Pos = 0;
        while (wData_Pos < wChar_Size) {
            BYTE cId = Reader.take_byte(wGlyph);
            if (cId == NO_OPERATION) continue;
            WORD wCount = (cId & RUN_PACKET) ? static_cast<WORD>(257 - cId) : static_cast<WORD>(cId + 1);
            if (wCount > wChar_Size - wData_Pos)
                glyph_fault(szFilename, iHandle, "glyph ", wGlyph, " overruns its size");
            if (cId & RUN_PACKET)
                fill_bytes(lpChar + wData_Pos, Reader.take_byte(wGlyph), wCount);
            else
                Reader.take_literal(lpChar + wData_Pos, wCount, wGlyph);
            wData_Pos = static_cast<WORD>(wData_Pos + wCount);
        }
    }
    close_file(iHandle);
}

void font::save() {
    int16_t iHandle = create_file(szFilename);
    if (iHandle == NO_HANDLE) file_fault(szFilename, NO_HANDLE, "cannot be created");

    packet_writer Writer(szFilename, iHandle);
    Writer.write_all(&bFont_Height, 1);
    Writer.write_all(lpFont_Width, NUMBER_OF_GLYPHS);
    for (int i = 0; i < NUMBER_OF_GLYPHS; ++i) {
        WORD wChar_Size = static_cast<WORD>(lpFont_Width[i] * bFont_Height);
        // Twice the byte count bounds a glyph's packed length.
        if (Writer.free_room() < 2 * static_cast<DWORD>(wChar_Size)) Writer.flush();
        Writer.pack(lpFont_Data[i], wChar_Size);
    }
    Writer.flush();
    if (close_file(iHandle) != 0) file_fault(szFilename, NO_HANDLE, "cannot be written");
}

void font::require_height() {
    if (bFont_Height == 0) file_fault(szFilename, NO_HANDLE, "cannot be shown: its glyphs are 0 pixels high");
}

void font::set_start_color(BYTE bColor) {
    for (int i = 0; i < NUMBER_OF_GLYPHS; ++i) {
        WORD wChar_Size = static_cast<WORD>(lpFont_Width[i] * bFont_Height);
        BYTE* lpChar = lpFont_Data[i];
        for (WORD w = 0; w < wChar_Size; ++w)
            if (lpChar[w] != 0) lpChar[w] = static_cast<BYTE>(lpChar[w] + bColor);
    }
}

void font::write_char(WORD x, WORD y, BYTE c) {
    BYTE bGlyph = static_cast<BYTE>(c - FIRST_CODE);
    draw_char(x, y, lpFont_Width[bGlyph], bFont_Height, lpFont_Data[bGlyph]);
}

void font::write_char_xline(WORD x, WORD y, BYTE c, BYTE bLine_Number) {
    BYTE bGlyph = static_cast<BYTE>(c - FIRST_CODE);
    draw_char_xline(x, y, lpFont_Width[bGlyph], bLine_Number, lpFont_Data[bGlyph]);
}

void font::write_char_yline(WORD x, WORD y, BYTE c, BYTE bLine_Number) {
    BYTE bGlyph = static_cast<BYTE>(c - FIRST_CODE);
    draw_char_yline(x, y, lpFont_Width[bGlyph], bFont_Height, bLine_Number, lpFont_Data[bGlyph]);
}

WORD font::string_width(const char* szString) { return ::string_width(szString, lpFont_Width); }

void font::write_xline(WORD x, WORD y, BYTE bLine_Number, const char* szString) {
    WORD xCur = x;
    for (; *szString != 0; ++szString) {
        BYTE bGlyph = static_cast<BYTE>(*szString - FIRST_CODE);
        WORD wChar_Width = lpFont_Width[bGlyph];
        draw_char_xline(xCur, y, wChar_Width, bLine_Number, lpFont_Data[bGlyph]);
        xCur = static_cast<WORD>(xCur + wChar_Width);
    }
}

void font::write(WORD x, WORD y, const char* szString) {
    WORD xCur = x;
    for (; *szString != 0; ++szString) {
        write_char(xCur, y, static_cast<BYTE>(*szString));
        xCur = static_cast<WORD>(xCur + lpFont_Width[static_cast<BYTE>(*szString - FIRST_CODE)]);
    }
}

void font::write_centered(WORD x, WORD y, const char* szString) {
    write(static_cast<WORD>(x - (string_width(szString) >> 1)), y, szString);
}
