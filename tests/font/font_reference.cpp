#include "tests/font/font_reference.h"

#include "font/font.h"
#include "std/std.h"
#include "vga/vga.h"

namespace font_test {
namespace {

const int glyph_count = 95;

load_outcome refused(const std::string& fault) {
    load_outcome result;
    result.status = 1;
    result.console = "Font file crystal.fnt " + fault + "\n\n" + szSignature;
    return result;
}

}  // namespace

load_outcome reference_load(const bytes& file) {
    if (file.size() < 96) return refused("is damaged: it ends inside its header");
    load_outcome result;
    result.height_and_widths.assign(file.begin(), file.begin() + 96);
    std::size_t position = 96;
    for (int glyph = 0; glyph < glyph_count; ++glyph) {
        const std::size_t size = std::size_t(file[0]) * file[1 + glyph];
        const std::string ends = "is damaged: it ends inside glyph " + std::to_string(glyph);
        bytes pixels;
        while (pixels.size() < size) {
            if (position >= file.size()) return refused(ends);
            uint8_t control = file[position++];
            if (control == 0x80) continue;
            std::size_t count = control > 0x80 ? 257u - control : control + 1u;
            if (count > size - pixels.size())
                return refused("is damaged: glyph " + std::to_string(glyph) + " overruns its size");
            if (control > 0x80) {
                if (position >= file.size()) return refused(ends);
                pixels.insert(pixels.end(), count, file[position++]);
            } else {
                if (position + count > file.size()) return refused(ends);
                pixels.insert(pixels.end(), file.begin() + long(position), file.begin() + long(position + count));
                position += count;
            }
        }
        result.glyphs.push_back(pixels);
    }
    // The credits draw a line one glyph row a frame: a font without rows
    // cannot be shown.
    if (file[0] == 0) return refused("cannot be shown: its glyphs are 0 pixels high");
    return result;
}

load_outcome module_load(program_machine& pc, const temp_directory& directory, const bytes& file) {
    directory.write("crystal.fnt", file);
    pc.console.clear();
    load_outcome result;
    result.status = pc.run_as_program([&result] {
        font Font("crystal.fnt");
        Font.load();
        Font.require_height();
        result.height_and_widths.push_back(Font.bFont_Height);
        result.height_and_widths.insert(result.height_and_widths.end(), Font.lpFont_Width, Font.lpFont_Width + 95);
        for (int i = 0; i < glyph_count; ++i)
            result.glyphs.emplace_back(Font.lpFont_Data[i],
                                       Font.lpFont_Data[i] + std::size_t(Font.lpFont_Width[i]) * Font.bFont_Height);
        char szAll[glyph_count + 1];
        for (int i = 0; i < glyph_count; ++i) szAll[i] = char(32 + i);
        szAll[glyph_count] = 0;
        set_video_pages(Credit_Video_Pages);
        Font.write_xline(0, 0, 0, szAll);
        Font.write_xline(0, 1, BYTE(Font.bFont_Height - 1), szAll);
    });
    result.console = pc.console;
    return result;
}

}  // namespace font_test
