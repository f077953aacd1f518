// Video pages: the page tables, which page is shown, which is drawn, and
// scrolling by whole rows.
#ifndef VGA_VGA_H
#define VGA_VGA_H

#include "std/types.h"
#include "vga/vgax.h"

// Four 320 x 200 pages, 4000h apart.
extern const video_page Standard_Video_Pages[4];
// Two 320 x 400 pages at 0000h and 8000h; records 2 and 3 are zero.
extern const video_page Credit_Video_Pages[4];

// Standard page table, page 0 shown and drawn, then the mode set.
void set_graphics_mode();
// Page globals for 80 x 25 text, then BIOS mode 03h.
void set_text_mode();
// Copies four records into Video_Pages; the globals change with the next
// set_write_page / set_display_page.
void set_video_pages(const video_page* lpVideo_Pages);
void set_display_page(BYTE bPage_Number);
void set_write_page(BYTE bPage_Number);
void set_restore_page(BYTE bPage_Number);
// Absolute: shows the display page from that row (nothing is stored).
void scroll_display_page(int16_t iNumber_Of_Lines);
// Cumulative: move the base by that many rows, modulo 65536.
void scroll_write_page(int16_t iNumber_Of_Lines);
void scroll_restore_page(int16_t iNumber_Of_Lines);

#endif
