// The font file code as the DOS program runs it, for DOSBox: loads
// crystal.fnt, saves the store as COPY.FNT, loads that back and checks it
// holds the same store. The test then compares COPY.FNT with crystal.fnt
// byte for byte. A damaged crystal.fnt ends the program with its message.
#include "font/font.h"
#include "hw/runtime.h"

namespace {

const int NUMBER_OF_GLYPHS = 95;

// FNV-1a over the height, the widths and every glyph byte.
DWORD store_hash(const font& Font) {
    DWORD dwHash = 2166136261u;
    auto add = [&dwHash](BYTE bByte) { dwHash = (dwHash ^ bByte) * 16777619u; };
    add(Font.bFont_Height);
    for (int i = 0; i < NUMBER_OF_GLYPHS; ++i) add(Font.lpFont_Width[i]);
    for (int i = 0; i < NUMBER_OF_GLYPHS; ++i) {
        WORD wChar_Size = static_cast<WORD>(Font.lpFont_Width[i] * Font.bFont_Height);
        for (WORD w = 0; w < wChar_Size; ++w) add(Font.lpFont_Data[i][w]);
    }
    return dwHash;
}

}  // namespace

int main() {
    font Font("crystal.fnt");
    Font.load();
    DWORD dwHash = store_hash(Font);

    // The store is lent to a font of the new name.
    font Copy("COPY.FNT");
    Copy.bFont_Height = Font.bFont_Height;
    Copy.lpFont_Width = Font.lpFont_Width;
    Copy.lpFont_Data = Font.lpFont_Data;
    Copy.save();
    Font.destroy();

    font Back("COPY.FNT");
    Back.load();
    if (store_hash(Back) != dwHash) {
        rt::print("COPY.FNT loads as another store\n");
        return 1;
    }
    rt::print("crystal.fnt loaded, saved and loaded back\n");
    return 0;
}
