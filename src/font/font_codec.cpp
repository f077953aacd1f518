// The font file format as bytes. See font_codec.h. Blocks are moved by the
// compiler's own memcpy and memset, which every target provides (on DOS the
// run-time frame's, hw/dos/memory.cpp).
#include "font/font_codec.h"

namespace {

const BYTE NO_OPERATION = 0x80;
const BYTE RUN_PACKET = 0x80;  // control bytes 81h..FFh, taken as signed
const WORD LONGEST_RUN = 128;
const WORD SHORTEST_RUN = 3;

// Appends szText to the zero-terminated text in szOut, cut to wSize - 1
// characters in all.
void append(char* szOut, WORD wSize, const char* szText) {
    WORD wLength = 0;
    while (szOut[wLength] != 0) ++wLength;
    while (*szText != 0 && wLength + 1 < wSize) szOut[wLength++] = *szText++;
    szOut[wLength] = 0;
}

void append_number(char* szOut, WORD wSize, WORD wNumber) {
    char szDigits[6];
    int iDigit = 5;
    szDigits[iDigit] = 0;
    do {
        szDigits[--iDigit] = static_cast<char>('0' + wNumber % 10);
        wNumber = static_cast<WORD>(wNumber / 10);
    } while (wNumber != 0);
    append(szOut, wSize, szDigits + iDigit);
}

BOOL run_starts(const BYTE* lpData, WORD wSize, WORD wPos) {
    return static_cast<DWORD>(wPos) + SHORTEST_RUN <= wSize && lpData[wPos] == lpData[wPos + 1] &&
           lpData[wPos] == lpData[wPos + 2];
}

}  // namespace

void describe_font_fault(font_fault Fault, char* szText, WORD wSize) {
    if (wSize == 0) return;
    szText[0] = 0;
    switch (Fault.Kind) {
    case FONT_NO_FAULT: break;
    case FONT_CANNOT_BE_OPENED: append(szText, wSize, "cannot be opened"); break;
    case FONT_CANNOT_BE_READ: append(szText, wSize, "cannot be read"); break;
    case FONT_ENDS_IN_HEADER: append(szText, wSize, "is damaged: it ends inside its header"); break;
    case FONT_ENDS_IN_GLYPH:
        append(szText, wSize, "is damaged: it ends inside glyph ");
        append_number(szText, wSize, Fault.wGlyph);
        break;
    case FONT_GLYPH_OVERRUNS:
        append(szText, wSize, "is damaged: glyph ");
        append_number(szText, wSize, Fault.wGlyph);
        append(szText, wSize, " overruns its size");
        break;
    case FONT_TOO_SHORT: append(szText, wSize, "is damaged: it is too short for the glyphs its header gives"); break;
    case FONT_CANNOT_BE_SHOWN: append(szText, wSize, "cannot be shown: its glyphs are 0 pixels high"); break;
    case FONT_CANNOT_BE_CREATED: append(szText, wSize, "cannot be created"); break;
    case FONT_CANNOT_BE_WRITTEN: append(szText, wSize, "cannot be written"); break;
    }
}

DWORD least_packed_length(BYTE bHeight, const BYTE* lpWidths) {
    DWORD dwLength = 0;
    for (int i = 0; i < FONT_GLYPHS; ++i) {
        WORD wSize = glyph_size(lpWidths[i], bHeight);
        dwLength += 2 * ((static_cast<DWORD>(wSize) + LONGEST_RUN - 1) / LONGEST_RUN);
    }
    return dwLength;
}

font_unpacker::font_unpacker(BYTE _bHeight, const BYTE* _lpWidths, BYTE** _lpGlyphs)
    : bHeight(_bHeight),
      lpWidths(_lpWidths),
      lpGlyphs(_lpGlyphs),
      wGlyph(0),
      wGlyph_Size(glyph_size(_lpWidths[0], _bHeight)),
      wData_Pos(0),
      wLiteral_Left(0),
      wRun_Count(0),
      blOverrun(0) {
    next_glyph_if_full();
}

void font_unpacker::next_glyph_if_full() {
    while (wGlyph < FONT_GLYPHS && wData_Pos == wGlyph_Size) {
        ++wGlyph;
        wData_Pos = 0;
        wGlyph_Size = wGlyph < FONT_GLYPHS ? glyph_size(lpWidths[wGlyph], bHeight) : 0;
    }
}

DWORD font_unpacker::unpack(const BYTE* lpData, DWORD dwCount) {
    DWORD dwUsed = 0;
    while (dwUsed < dwCount && !complete() && !blOverrun) {
        BYTE* lpGlyph = lpGlyphs != 0 ? lpGlyphs[wGlyph] : 0;
        if (wLiteral_Left != 0) {
            // As much of the literal as this piece holds.
            DWORD dwTaken = dwCount - dwUsed < wLiteral_Left ? dwCount - dwUsed : wLiteral_Left;
            if (lpGlyph != 0) __builtin_memcpy(lpGlyph + wData_Pos, lpData + dwUsed, dwTaken);
            dwUsed += dwTaken;
            wData_Pos = static_cast<WORD>(wData_Pos + dwTaken);
            wLiteral_Left = static_cast<WORD>(wLiteral_Left - dwTaken);
        } else if (wRun_Count != 0) {
            BYTE bValue = lpData[dwUsed++];
            if (lpGlyph != 0) __builtin_memset(lpGlyph + wData_Pos, bValue, wRun_Count);
            wData_Pos = static_cast<WORD>(wData_Pos + wRun_Count);
            wRun_Count = 0;
        } else {
            BYTE cId = lpData[dwUsed++];
            if (cId == NO_OPERATION) continue;
            WORD wCount = (cId & RUN_PACKET) ? static_cast<WORD>(257 - cId) : static_cast<WORD>(cId + 1);
            if (wCount > wGlyph_Size - wData_Pos) {
                blOverrun = 1;
                break;
            }
            if (cId & RUN_PACKET)
                wRun_Count = wCount;
            else
                wLiteral_Left = wCount;
            continue;
        }
        if (wData_Pos == wGlyph_Size) {
            next_glyph_if_full();
            break;
        }
    }
    return dwUsed;
}

font_fault font_unpacker::fault() const {
    font_fault Fault = {FONT_NO_FAULT, wGlyph};
    if (blOverrun)
        Fault.Kind = FONT_GLYPH_OVERRUNS;
    else if (!complete())
        Fault.Kind = FONT_ENDS_IN_GLYPH;
    return Fault;
}

font_packet next_packet(const BYTE* lpData, WORD wSize, WORD wPos) {
    font_packet Packet = {0, run_starts(lpData, wSize, wPos)};
    if (Packet.blRun) {
        while (wPos + Packet.wCount < wSize && Packet.wCount < LONGEST_RUN &&
               lpData[wPos + Packet.wCount] == lpData[wPos])
            ++Packet.wCount;
    } else {
        while (wPos + Packet.wCount < wSize && Packet.wCount < LONGEST_PACKET - 1 &&
               !run_starts(lpData, wSize, static_cast<WORD>(wPos + Packet.wCount)))
            ++Packet.wCount;
    }
    return Packet;
}

WORD packet_length(font_packet Packet) { return Packet.blRun ? 2 : static_cast<WORD>(Packet.wCount + 1); }

void write_packet(font_packet Packet, const BYTE* lpData, BYTE* lpOut) {
    if (Packet.blRun) {
        lpOut[0] = static_cast<BYTE>(257 - Packet.wCount);
        lpOut[1] = lpData[0];
        return;
    }
    lpOut[0] = static_cast<BYTE>(Packet.wCount - 1);
    __builtin_memcpy(lpOut + 1, lpData, Packet.wCount);
}
