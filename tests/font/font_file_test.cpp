// The font file format as the font module reads and writes it on the
// emulated PC: the packets save writes, what load makes of every packet
// kind and of the 64000-byte read blocks, save-then-load, and the clean end
// of the program on every kind of bad file. The format's codec, which the
// tools call directly, must give the same bytes, stores and messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "font/font.h"
#include "hw/pc/hw_pc.h"
#include "std/std.h"
#include "tests/font/font_test_support.h"
#include "tools/font_io.h"
#include "vga/vga.h"

namespace {

using font_test::bytes;
using font_test::font_file;
using font_test::program_machine;
using fonttools::font_image;

bytes repeated(int count, uint8_t value) { return bytes(count, value); }

// `count` bytes with never three equal ones in a row.
bytes varied(int count, uint8_t seed = 1) {
    bytes data;
    for (int i = 0; i < count; ++i) data.push_back(uint8_t(seed + i * 7 + i / 5));
    return data;
}

bytes slice(const bytes& data, std::size_t from, std::size_t to) {
    return bytes(data.begin() + long(from), data.begin() + long(to));
}

bytes operator+(bytes a, const bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A font whose glyph 0 holds `pixels` (`width` columns); all others are empty.
font_image one_glyph_font(const bytes& pixels, int width) {
    font_image font;
    font.height = int(pixels.size()) / width;
    font.widths[0] = width;
    font.glyphs[0] = pixels;
    return font;
}

// The file font::save writes, which the codec must write too.
bytes saved_file(const font_image& font) {
    bytes file = font_test::module_save(font);
    EXPECT_TRUE(fonttools::encode_font(font) == file) << "the codec packs otherwise than font::save";
    return file;
}

// The store font::load makes of the file, which the codec must make too.
font_image loaded(const bytes& file) {
    font_image font;
    std::string console;
    EXPECT_TRUE(font_test::module_load_image(file, font, console)) << console;
    font_image decoded;
    font_fault fault;
    EXPECT_TRUE(fonttools::decode_font(file, decoded, fault)) << fonttools::font_fault_message("crystal.fnt", fault);
    EXPECT_EQ(decoded.height, font.height);
    EXPECT_EQ(decoded.widths, font.widths);
    EXPECT_TRUE(decoded.glyphs == font.glyphs) << "the codec unpacks otherwise than font::load";
    return font;
}

TEST(font_file_test, save_packs_each_glyph_into_literals_and_runs) {
    const struct {
        const char* name;
        bytes pixels;
        int width;
        bytes packed;
    } cases[] = {
        {"run, literal, run", {0, 0, 0, 0, 5, 6, 7, 7, 7}, 9, {0xFD, 0x00, 0x01, 0x05, 0x06, 0xFE, 0x07}},
        {"130 equal: a run of 128, a literal of 2", repeated(130, 9), 130, {0x81, 0x09, 0x01, 0x09, 0x09}},
        {"200 varied: literals of 128 and 72", varied(200), 200,
         bytes{0x7F} + slice(varied(200), 0, 128) + bytes{0x47} + slice(varied(200), 128, 200)},
        {"one byte", {0x42}, 1, {0x00, 0x42}},
        {"two equal bytes are a literal", {0x42, 0x42}, 2, {0x01, 0x42, 0x42}},
        {"three equal bytes are a run", {0x42, 0x42, 0x42}, 3, {0xFE, 0x42}},
        {"128 equal", repeated(128, 3), 128, {0x81, 0x03}},
        {"129 equal: the last one a literal", repeated(129, 3), 129, {0x81, 0x03, 0x00, 0x03}},
        {"131 equal: a run of 128 and one of 3", repeated(131, 3), 131, {0x81, 0x03, 0xFE, 0x03}},
        {"literal stops in front of a run", {1, 2, 3, 3, 3, 3}, 6, {0x01, 0x01, 0x02, 0xFD, 0x03}},
        {"a pair after a run", {7, 7, 7, 7, 7, 8, 8}, 7, {0xFC, 0x07, 0x01, 0x08, 0x08}},
        {"a pair before a run", {5, 5, 6, 6, 6}, 5, {0x01, 0x05, 0x05, 0xFE, 0x06}},
        {"129 varied: the last one a literal of its own", varied(129), 129,
         bytes{0x7F} + slice(varied(129), 0, 128) + bytes{0x00, varied(129)[128]}},
        {"128 varied then a run", varied(128) + repeated(3, 0xEE), 131, bytes{0x7F} + varied(128) + bytes{0xFE, 0xEE}},
        {"rows are packed as one sequence", {1, 1, 1, 2}, 2, {0xFE, 0x01, 0x00, 0x02}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        font_image font = one_glyph_font(c.pixels, c.width);
        bytes expected = font_file(font.height, {{0, c.width}}, c.packed);
        EXPECT_EQ(saved_file(font), expected);
    }
}

TEST(font_file_test, load_takes_every_packet_kind) {
    const struct {
        const char* name;
        int height;
        std::map<int, int> widths;
        bytes packed;
        std::map<int, bytes> glyphs;  // the rest are empty
    } cases[] = {
        // clang-format off
        {"literal and runs", 1, {{0, 9}}, {0xFD, 0x00, 0x01, 0x05, 0x06, 0xFE, 0x07}, {{0, {0, 0, 0, 0, 5, 6, 7, 7, 7}}}},
        {"no-operation packets anywhere", 1, {{0, 9}},
         {0x80, 0x80, 0xFD, 0x00, 0x80, 0x01, 0x05, 0x06, 0x80, 0xFE, 0x07}, {{0, {0, 0, 0, 0, 5, 6, 7, 7, 7}}}},
        {"FFh repeats twice", 1, {{0, 2}}, {0xFF, 0x07}, {{0, {7, 7}}}},
        {"a run of 128", 2, {{0, 64}}, {0x81, 0x31}, {{0, repeated(128, 0x31)}}},
        {"a glyph of 129 bytes in the fewest bytes", 1, {{0, 129}}, {0x81, 0x31, 0x00, 0x32},
         {{0, repeated(128, 0x31) + bytes{0x32}}}},
        {"a glyph of width 0 has no packets", 3, {{0, 1}, {1, 0}, {2, 1}},
         {0x02, 0xA, 0xB, 0xC, 0x80, 0xFE, 0xD}, {{0, {0xA, 0xB, 0xC}}, {1, {}}, {2, {0xD, 0xD, 0xD}}}},
        {"bytes after the last glyph are not read", 1, {{94, 2}},
         {0x01, 0x11, 0x22, 0x7F, 0xFF, 0x80, 0x05}, {{94, {0x11, 0x22}}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        font_image font = loaded(font_file(c.height, c.widths, c.packed));
        EXPECT_EQ(font.height, c.height);
        for (int i = 0; i < fonttools::glyph_count; ++i) {
            auto width = c.widths.find(i);
            auto glyph = c.glyphs.find(i);
            EXPECT_EQ(font.widths[i], width == c.widths.end() ? 0 : width->second) << "glyph " << i;
            EXPECT_EQ(font.glyphs[i], glyph == c.glyphs.end() ? bytes() : glyph->second) << "glyph " << i;
        }
    }
}

// A packed section of more than one 64000-byte block whose special packet
// (a literal or a run) begins at `position` in it: before it, 1-byte
// literals, after it 128-byte literals, all into one glyph of 255 x 255.
struct long_section {
    bytes packed;
    bytes pixels;

    long_section(std::size_t position, const bytes& special_packet, const bytes& special_pixels) {
        uint8_t value = 1;
        if (position % 2 == 1) add({0x01, value++, value++}, 2);
        while (packed.size() < position) add({0x00, value++}, 1);
        packed.insert(packed.end(), special_packet.begin(), special_packet.end());
        pixels.insert(pixels.end(), special_pixels.begin(), special_pixels.end());
        while (pixels.size() < 255 * 255) {
            int count = int(std::min<std::size_t>(128, 255 * 255 - pixels.size()));
            bytes literal = {uint8_t(count - 1)};
            for (int i = 0; i < count; ++i) literal.push_back(value++);
            add(literal, count);
        }
    }

    void add(const bytes& packet, int produced) {
        packed.insert(packed.end(), packet.begin(), packet.end());
        pixels.insert(pixels.end(), packet.end() - produced, packet.end());
    }
};

TEST(font_file_test, packets_across_read_blocks_load_as_in_one_piece) {
    const bytes literal_128 = bytes{0x7F} + varied(128, 0x40);
    const struct {
        const char* name;
        std::size_t position;
        bytes packet;
        bytes pixels;
    } cases[] = {
        {"a literal crossing into the next block", 64000 - 50, literal_128, varied(128, 0x40)},
        {"a literal ending at the end of the block", 64000 - 129, literal_128, varied(128, 0x40)},
        {"a literal's control byte last in the block", 64000 - 1, literal_128, varied(128, 0x40)},
        {"a literal beginning the next block", 64000, literal_128, varied(128, 0x40)},
        {"a run's value byte first in the next block", 64000 - 1, {0x90, 0x5A}, repeated(113, 0x5A)},
        {"a no-operation packet last in the block", 64000 - 1, {0x80, 0xFE, 0x5A}, repeated(3, 0x5A)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        long_section section(c.position, c.packet, c.pixels);
        ASSERT_GT(section.packed.size(), 64000u);
        font_image font = loaded(font_file(255, {{0, 255}}, section.packed));
        EXPECT_TRUE(font.glyphs[0] == section.pixels);
    }
}

// A store of every kind of glyph: empty ones, literal-heavy and run-heavy.
font_image mixed_font() {
    font_image font;
    font.height = 13;
    for (int i = 0; i < fonttools::glyph_count; ++i) {
        font.widths[i] = (i * 37 + 11) % 31;
        bytes& glyph = font.glyphs[i];
        for (int p = 0; p < font.widths[i] * font.height; ++p)
            glyph.push_back(i % 3 == 0 ? uint8_t(p * 13 + i) : i % 3 == 1 ? uint8_t(p / 9 * 16) : uint8_t(p % 11 < 4));
    }
    return font;
}

TEST(font_file_test, save_then_load_gives_the_same_store) {
    font_image font = mixed_font();
    font_image back = loaded(saved_file(font));
    EXPECT_EQ(back.height, font.height);
    EXPECT_EQ(back.widths, font.widths);
    EXPECT_EQ(back.glyphs, font.glyphs);
}

// font::load feeds the codec a read block at a time; any cut between two
// pieces (inside a literal, between a run's control and value bytes, between
// glyphs) must unpack as the whole section does.
TEST(font_file_test, the_codec_unpacks_pieces_of_any_size_as_one) {
    const font_image font = mixed_font();
    const bytes file = fonttools::encode_font(font);
    const uint8_t* widths = file.data() + 1;
    for (std::size_t piece : {1, 2, 3, 5, 127, 128, 129, 1000}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece) + " bytes");
        font_image back = font;
        uint8_t* glyphs[fonttools::glyph_count];
        for (int i = 0; i < fonttools::glyph_count; ++i) {
            std::fill(back.glyphs[i].begin(), back.glyphs[i].end(), 0xEE);
            glyphs[i] = back.glyphs[i].data();
        }
        font_unpacker unpacker(file[0], widths, glyphs);
        std::size_t position = FONT_HEADER_SIZE;
        while (!unpacker.complete() && position < file.size()) {
            const std::size_t end = std::min(file.size(), position + piece);
            while (position < end && !unpacker.complete())
                position += unpacker.unpack(file.data() + position, end - position);
        }
        EXPECT_TRUE(unpacker.complete());
        EXPECT_EQ(position, file.size());
        EXPECT_EQ(back.glyphs, font.glyphs);
    }
}

TEST(font_file_test, the_tools_save_and_load_files_as_the_program_does) {
    font_image font = mixed_font();
    test::temp_dir directory;
    std::string error;
    ASSERT_TRUE(fonttools::save_font_file(directory.file("crystal.fnt"), font, error)) << error;
    font_image back;
    ASSERT_TRUE(fonttools::load_font_file(directory.file("crystal.fnt"), back, error)) << error;
    EXPECT_TRUE(directory.read("crystal.fnt") == saved_file(font));
    EXPECT_EQ(back.height, font.height);
    EXPECT_EQ(back.widths, font.widths);
    EXPECT_EQ(back.glyphs, font.glyphs);
}

TEST(font_file_test, glyphs_larger_than_the_staging_buffer_are_saved_packet_for_packet) {
    // Glyph 33: 200 units of 123 varied bytes and 5 equal ones, 25600 bytes
    // that pack to 25200; glyph 34: 200 equal bytes; glyph 35: 51000 zeros.
    const bytes unit = varied(123, 0x10) + repeated(5, 0xEE);
    font_image font;
    font.height = 200;
    font.widths[33] = 128;
    font.widths[34] = 1;
    font.widths[35] = 255;
    bytes expected_packets;
    for (int i = 0; i < 200; ++i) {
        font.glyphs[33].insert(font.glyphs[33].end(), unit.begin(), unit.end());
        expected_packets = expected_packets + bytes{0x7A} + varied(123, 0x10) + bytes{0xFC, 0xEE};
    }
    font.glyphs[34] = repeated(200, 0x33);
    expected_packets = expected_packets + bytes{0x81, 0x33, 0xB9, 0x33};
    font.glyphs[35] = repeated(51000, 0);
    for (int i = 0; i < 398; ++i) expected_packets = expected_packets + bytes{0x81, 0x00};
    expected_packets = expected_packets + bytes{0xC9, 0x00};

    bytes file = saved_file(font);
    EXPECT_TRUE(file == font_file(200, {{33, 128}, {34, 1}, {35, 255}}, expected_packets));
    font_image back = loaded(file);
    EXPECT_TRUE(back.glyphs == font.glyphs);
}

TEST(font_file_test, a_font_never_loaded_releases_nothing) {
    test::temp_dir directory;
    program_machine pc(directory.path());
    int status = pc.run_as_program([] {
        // Whatever the memory held before, construction leaves no store to free.
        alignas(font) unsigned char storage[sizeof(font)];
        std::fill(std::begin(storage), std::end(storage), 0xA5);
        font* Font = new (storage) font("crystal.fnt");
        EXPECT_EQ(Font->blFont_Created, 0);
        Font->~font();
    });
    EXPECT_EQ(status, 0);
}

TEST(font_file_test, the_name_is_cut_at_64_characters) {
    font Font(std::string(80, 'x').c_str());
    EXPECT_EQ(std::string(Font.szFilename), std::string(64, 'x'));
}

// The machine's state after a program that set the graphics mode and then
// loaded the font file ended: as the BIOS left it before the program ran.
void expect_handlers_removed_and_text_mode(pc::machine& m) {
    pc::machine fresh;
    EXPECT_EQ(m.vectors.entry[0x08], fresh.vectors.entry[0x08]);
    EXPECT_EQ(m.vectors.entry[0x09], fresh.vectors.entry[0x09]);
    EXPECT_EQ(m.timer.period, 65536u);
    EXPECT_TRUE(
        std::equal(std::begin(m.vga.sequencer.reg), std::end(m.vga.sequencer.reg), std::begin(fresh.vga.sequencer.reg)))
        << "Sequencer registers (Map Mask " << int(m.vga.sequencer.map_mask()) << ") differ from text mode's";
    EXPECT_TRUE(
        std::equal(std::begin(m.vga.graphics.reg), std::end(m.vga.graphics.reg), std::begin(fresh.vga.graphics.reg)))
        << "Graphics Controller registers differ from text mode's";
}

TEST(font_file_test, a_bad_font_file_ends_the_program_with_a_message) {
    long_section long_file(64000 - 50, bytes{0x7F} + varied(128), varied(128));
    bytes cut_in_literal = slice(long_file.packed, 0, 64000 + 20);
    // A header whose first 16 bytes were overwritten: its glyphs would take
    // more memory than the machine has, and the file is far too short for
    // them.
    std::map<int, int> widest;
    for (int glyph = 0; glyph < 15; ++glyph) widest[glyph] = 255;
    const bytes overwritten_header = font_file(255, widest, repeated(2000, 0x81));
    const std::string too_short =
        "Font file crystal.fnt is damaged: it is too short for the glyphs its header gives\n\n";
    const struct {
        const char* name;
        bool present;
        bytes file;
        std::string message;
    } cases[] = {
        {"missing", false, {}, "Font file crystal.fnt cannot be opened\n\n"},
        {"empty", true, {}, "Font file crystal.fnt is damaged: it ends inside its header\n\n"},
        {"one width short", true, bytes(95, 1), "Font file crystal.fnt is damaged: it ends inside its header\n\n"},
        {"no packets", true, font_file(1, {{0, 2}}, {}), too_short},
        {"overwritten header", true, overwritten_header, too_short},
        {"a glyph of 129 bytes in three bytes", true, font_file(1, {{0, 129}}, {0x81, 0, 0}), too_short},
        {"only no-operation packets", true, font_file(1, {{0, 2}}, {0x80, 0x80}),
         "Font file crystal.fnt is damaged: it ends inside glyph 0\n\n"},
        {"a literal cut short", true, font_file(1, {{0, 3}}, {0x02, 0xAA}),
         "Font file crystal.fnt is damaged: it ends inside glyph 0\n\n"},
        {"a run without its value", true, font_file(1, {{0, 3}}, {0x80, 0xFE}),
         "Font file crystal.fnt is damaged: it ends inside glyph 0\n\n"},
        {"ends before the last glyph", true, font_file(1, {{0, 1}, {94, 1}}, {0x00, 0x01, 0x80, 0x80}),
         "Font file crystal.fnt is damaged: it ends inside glyph 94\n\n"},
        {"a literal cut short in the second block", true, font_file(255, {{0, 255}}, cut_in_literal),
         "Font file crystal.fnt is damaged: it ends inside glyph 0\n\n"},
        {"a literal overruns its glyph", true, font_file(1, {{0, 3}}, {0x05, 1, 2, 3, 4, 5, 6}),
         "Font file crystal.fnt is damaged: glyph 0 overruns its size\n\n"},
        {"a run overruns its glyph", true, font_file(1, {{0, 3}}, {0xFD, 0x01}),
         "Font file crystal.fnt is damaged: glyph 0 overruns its size\n\n"},
        {"a run overruns what a literal left", true, font_file(2, {{12, 2}}, {0x01, 0xA, 0xB, 0xFE, 0xC}),
         "Font file crystal.fnt is damaged: glyph 12 overruns its size\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::temp_dir directory;
        if (c.present) directory.write("crystal.fnt", c.file);
        program_machine pc(directory.path(), 4u << 20);
        bool loaded = false;
        int status = pc.run_as_program([&loaded] {
            set_graphics_mode();
            font Font("crystal.fnt");
            Font.load();
            loaded = true;
        });
        EXPECT_FALSE(loaded);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(pc.console, c.message + szSignature);
        expect_handlers_removed_and_text_mode(pc.machine);

        // The tools refuse the file with the program's words, the file named
        // by its path.
        const std::string program_name = "Font file crystal.fnt";
        font_image font;
        std::string error;
        EXPECT_FALSE(fonttools::load_font_file(directory.file("crystal.fnt"), font, error));
        EXPECT_EQ(error, "Font file " + directory.file("crystal.fnt") +
                             c.message.substr(program_name.size(), c.message.size() - program_name.size() - 2));
    }
}

TEST(font_file_test, a_font_file_that_cannot_be_created_ends_the_program_with_a_message) {
    test::temp_dir directory;
    program_machine pc(directory.path());
    int status = pc.run_as_program([] {
        font Font("missing/crystal.fnt");
        BYTE widths[95] = {};
        BYTE* glyphs[95] = {};
        Font.lpFont_Width = widths;
        Font.lpFont_Data = glyphs;
        Font.save();
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(pc.console, std::string("Font file missing/crystal.fnt cannot be created\n\n") + szSignature);

    font_image one_row;
    one_row.height = 1;
    std::string error;
    // The tools word it as the program does and add the system's reason.
    EXPECT_FALSE(fonttools::save_font_file(directory.file("missing/crystal.fnt"), one_row, error));
    EXPECT_EQ(error, "Font file " + directory.file("missing/crystal.fnt") + " cannot be created: " +
                         std::strerror(ENOENT) + " (a temporary file in " + directory.file("missing") + ")");
}

}  // namespace
