// Video pages and hardware scrolling. Page numbers are not checked: they
// must lie between 0 and 3.
#include "vga/vga.h"

#include "std/stdx.h"

const video_page Standard_Video_Pages[4] = {
    {319, 199, 80, 0x0000},
    {319, 199, 80, 0x4000},
    {319, 199, 80, 0x8000},
    {319, 199, 80, 0xC000},
};

const video_page Credit_Video_Pages[4] = {
    {319, 399, 80, 0x0000},
    {319, 399, 80, 0x8000},
    {0, 0, 0, 0x0000},
    {0, 0, 0, 0x0000},
};

namespace {

const BYTE TEXT_MODE = 0x03;

// Rows times the row distance as a signed 16-bit product, low 16 bits.
WORD row_offset(int16_t iNumber_Of_Lines, WORD wBytes) {
    return static_cast<WORD>(static_cast<int32_t>(iNumber_Of_Lines) * static_cast<int16_t>(wBytes));
}

void reset_page_globals(WORD _xMax, WORD _yMax) {
    xMax = _xMax;
    yMax = _yMax;
    wBytes_Per_Line = 80;
    wVideo_Offset = 0;
    wRestore_Offset = 0;
    blPixel_Mask = 0;
    blBit_Mask = 0;
}

}  // namespace

void set_graphics_mode() {
    reset_page_globals(319, 199);
    set_video_pages(Standard_Video_Pages);
    bDisplay_Page = 0;
    bWrite_Page = 0;
    init_tweaked_mode();
}

void set_text_mode() {
    reset_page_globals(79, 24);
    set_bios_mode(TEXT_MODE);
}

void set_video_pages(const video_page* lpVideo_Pages) {
    for (int i = 0; i < 4; ++i) Video_Pages[i] = lpVideo_Pages[i];
}

void set_display_page(BYTE bPage_Number) {
    bDisplay_Page = bPage_Number;
    set_display_offset(Video_Pages[bPage_Number].wOffset);
}

void set_write_page(BYTE bPage_Number) {
    bWrite_Page = bPage_Number;
    xMax = Video_Pages[bPage_Number].xMax;
    yMax = Video_Pages[bPage_Number].yMax;
    wBytes_Per_Line = Video_Pages[bPage_Number].wBytes_Per_Line;
    wVideo_Offset = Video_Pages[bPage_Number].wOffset;
}

void set_restore_page(BYTE bPage_Number) {
    bRestore_Page = bPage_Number;
    wRestore_Offset = Video_Pages[bPage_Number].wOffset;
}

void scroll_display_page(int16_t iNumber_Of_Lines) {
    const video_page& Page = Video_Pages[bDisplay_Page];
    set_display_offset(static_cast<WORD>(Page.wOffset + row_offset(iNumber_Of_Lines, Page.wBytes_Per_Line)));
}

void scroll_write_page(int16_t iNumber_Of_Lines) {
    wVideo_Offset =
        static_cast<WORD>(wVideo_Offset + row_offset(iNumber_Of_Lines, Video_Pages[bWrite_Page].wBytes_Per_Line));
}

void scroll_restore_page(int16_t iNumber_Of_Lines) {
    wRestore_Offset =
        static_cast<WORD>(wRestore_Offset + row_offset(iNumber_Of_Lines, Video_Pages[bRestore_Page].wBytes_Per_Line));
}
