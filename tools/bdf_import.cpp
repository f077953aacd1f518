// The BDF reader keeps only what placing a glyph needs: the font's ascent
// and descent (FONT_ASCENT / FONT_DESCENT, else FONTBOUNDINGBOX), and per
// character ENCODING, DWIDTH, BBX and the BITMAP rows (hex, most
// significant bit leftmost, each row padded to whole bytes).
#include "tools/bdf_import.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "util/input_file.h"
#include "util/printable.h"

namespace fonttools {
namespace {

// Every number of the file is read whole and checked in range before use,
// so that no sum or product of them can overflow.
constexpr long largest_size = 4096;   // widths, heights and offsets in pixels
// Bounds FONT_ASCENT and FONT_DESCENT each; build also requires their sum to be 1 to 255.
constexpr long largest_height = 255;  // the format's glyph height

// The next word of `words` as a whole decimal number from low to high.
bool read_number(std::istream& words, long low, long high, long& value) {
    // strtol with errno cleared rejects an empty word, trailing characters such as "12px" or
    // "0x10" and values beyond a long, then the bounds apply. `value` may be set even when false
    // is returned.
    std::string word;
    if (!(words >> word)) return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtol(word.c_str(), &end, 10);
    return errno == 0 && end != word.c_str() && *end == 0 && value >= low && value <= high;
}

std::string range(long low, long high) { return std::to_string(low) + " to " + std::to_string(high); }

// An advance of -1 means neither the character nor the font gave DWIDTH; build then uses the box's
// right edge. Rows are kept as the hex text that was read.
struct bdf_glyph {
    int advance = -1;
    int box_width = 0, box_height = 0, box_x = 0, box_y = 0;
    std::vector<std::string> rows;
};

class bdf_parser {
public:
    explicit bdf_parser(const std::string& path) : path_(path) {}

    // Three states: header, for the font level and between characters; character, after STARTCHAR;
    // and bitmap, from BITMAP to ENDCHAR. Blank lines are skipped and a trailing CR is removed, so
    // files with CRLF line ends parse too. Unknown keywords are ignored. The first error stops the
    // parse and is reported with its line number.
    bool parse(std::istream& in, std::string& error) {
        std::string line;
        bdf_glyph glyph;
        long encoding = -1;
        enum { header, character, bitmap } state = header;
        bool started = false;
        while (std::getline(in, line)) {
            ++line_number_;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::istringstream words(line);
            std::string keyword;
            words >> keyword;
            if (keyword.empty()) continue;
            // The first line that is not blank must be STARTFONT; the rest of that line is not
            // read.
            if (!started) {
                if (keyword != "STARTFONT") return fail("is not a BDF font: it does not begin with STARTFONT", error);
                started = true;
                continue;
            }
            if (state == bitmap) {
                if (keyword == "ENDCHAR") {
                    // The row count must equal BBX's height: BBX 8 16 0 -4 needs exactly 16 rows.
                    if (int(glyph.rows.size()) != glyph.box_height)
                        return fail("the bitmap has " + std::to_string(glyph.rows.size()) + " rows, BBX says " +
                                        std::to_string(glyph.box_height),
                                    error);
                    // Only encodings from first_code up to, but not including, first_code +
                    // glyph_count are kept; ENCODING -1, or no ENCODING at all, drops the glyph. A
                    // later glyph with the same encoding replaces the earlier one.
                    if (encoding >= first_code && encoding < first_code + glyph_count) glyphs_[int(encoding)] = glyph;
                    state = header;
                    continue;
                }
                // Only the line's first word is taken as the row. A row must be hex and hold at
                // least box_width bits, so the column / 4 lookup in build stays inside the string;
                // any digits beyond that are never read.
                if (keyword.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos ||
                    keyword.size() * 4 < std::size_t(glyph.box_width))
                    return fail(
                        "a bitmap row must hold " + std::to_string((glyph.box_width + 7) / 8 * 2) + " hex digits",
                        error);
                glyph.rows.push_back(keyword);
                continue;
            }
            // Accepted outside a bitmap in any state, also inside a character.
            if (keyword == "FONT_ASCENT" || keyword == "FONT_DESCENT") {
                long value;
                if (!read_number(words, 0, largest_height, value))
                    return fail(keyword + " needs a number from " + range(0, largest_height), error);
                (keyword == "FONT_ASCENT" ? ascent_ : descent_) = int(value);
            } else if (keyword == "FONTBOUNDINGBOX") {
                long w, h, x, y;
                if (!read_box(words, keyword, w, h, x, y, error)) return false;
                // FONTBOUNDINGBOX 8 16 0 -4 gives an ascent of 12 and a descent of 4. A positive y
                // offset makes the descent negative, which build rejects.
                box_ascent_ = int(h + y);
                box_descent_ = int(-y);
            } else if (keyword == "DWIDTH" && state == header) {
                if (!read_advance(words, default_advance_, error)) return false;
            } else if (keyword == "STARTCHAR") {
                // STARTCHAR starts the glyph afresh, and it does so even inside an unfinished
                // character. The default advance is copied now, so a font-level DWIDTH that comes
                // later applies only to characters after it.
                glyph = bdf_glyph();
                glyph.advance = default_advance_;
                encoding = -1;
                state = character;
            } else if (state == character) {
                if (keyword == "ENCODING") {
                    if (!read_number(words, -1, 0x7FFFFFFF, encoding))
                        return fail("ENCODING needs a number from -1 to 2147483647", error);
                } else if (keyword == "DWIDTH") {
                    if (!read_advance(words, glyph.advance, error)) return false;
                } else if (keyword == "BBX") {
                    long w, h, x, y;
                    if (!read_box(words, keyword, w, h, x, y, error)) return false;
                    glyph.box_width = int(w);
                    glyph.box_height = int(h);
                    glyph.box_x = int(x);
                    glyph.box_y = int(y);
                } else if (keyword == "BITMAP") {
                    state = bitmap;
                } else if (keyword == "ENDCHAR") {
                    return fail("ENDCHAR without BITMAP", error);
                }
            }
        }
        if (!started) return fail("is not a BDF font: it is empty", error);
        // Ending in the character or bitmap state means that a character was never closed by
        // ENDCHAR.
        if (state != header) return fail("the file ends inside a character", error);
        return true;
    }

    bool build(uint8_t colour, font_image& font, std::vector<std::string>& warnings, std::string& error) {
        // FONT_ASCENT and FONT_DESCENT each override the bounding box's value on their own; -1
        // means the keyword was not given.
        int ascent = ascent_ >= 0 ? ascent_ : box_ascent_;
        int descent = descent_ >= 0 ? descent_ : box_descent_;
        if (ascent < 0 || descent < 0 || ascent + descent < 1 || ascent + descent > 255) {
            error = frontend::shown_path(path_) +
                    ": the font's ascent plus descent must be 1 to 255 pixels (FONT_ASCENT, "
                    "FONT_DESCENT or FONTBOUNDINGBOX)";
            return false;
        }
        font = font_image();
        font.height = ascent + descent;
        std::string missing;
        for (int i = 0; i < glyph_count; ++i) {
            auto found = glyphs_.find(first_code + i);
            if (found == glyphs_.end()) {
                missing += char(first_code + i);
                continue;
            }
            const bdf_glyph& glyph = found->second;
            // Without DWIDTH, the advance is the box's right edge: BBX 6 10 1 -2 gives 7. A
            // negative DWIDTH is refused here.
            int advance = glyph.advance >= 0 ? glyph.advance : glyph.box_x + glyph.box_width;
            if (advance < 0 || advance > 255) {
                error = frontend::shown_path(path_) + ": character '" + char(first_code + i) + "' advances " +
                        std::to_string(advance) + " pixels; the format holds 0 to 255";
                return false;
            }
            font.widths[i] = advance;
            // The cell is advance × height bytes, row by row, with 0 left where no pixel is set;
            // an advance of 0 gives an empty glyph.
            font.glyphs[i].assign(std::size_t(advance) * font.height, 0);
            int dropped = 0;
            for (int row = 0; row < glyph.box_height; ++row)
                for (int column = 0; column < glyph.box_width; ++column) {
                    // Column 5 reads hex digit 1 and tests mask 4, so the most significant bit is
                    // the leftmost pixel.
                    int digit = std::stoi(glyph.rows[row].substr(column / 4, 1), nullptr, 16);
                    if (!(digit & (8 >> (column % 4)))) continue;
                    int x = glyph.box_x + column;
                    // The BBX y offset puts the bottom of the box relative to the baseline. With
                    // ascent 12, height 10 and y -2, row 0 lands on cell row 4 and the last row on
                    // 13, two rows below the baseline.
                    int y = ascent - glyph.box_y - glyph.box_height + row;
                    if (x < 0 || x >= advance || y < 0 || y >= font.height)
                        ++dropped;
                    else
                        font.glyphs[i][std::size_t(y) * advance + x] = colour;
                }
            if (dropped)
                warnings.push_back(frontend::shown_path(path_) + ": character '" + char(first_code + i) +
                                   "': " + std::to_string(dropped) + " pixels outside its cell were dropped");
        }
        // All characters that have no glyph are named in one warning instead of one warning each.
        if (!missing.empty())
            warnings.push_back(frontend::shown_path(path_) + ": no glyph for \"" + missing + "\": width 0");
        return true;
    }

private:
    // DWIDTH's first number, the advance in pixels.
    bool read_advance(std::istream& words, int& advance, std::string& error) {
        long value;
        if (!read_number(words, -largest_size, largest_size, value))
            return fail("DWIDTH needs a number from " + range(-largest_size, largest_size), error);
        advance = int(value);
        return true;
    }

    // The four numbers of FONTBOUNDINGBOX and BBX: width and height, then
    // the offsets of the box.
    bool read_box(std::istream& words, const std::string& keyword, long& w, long& h, long& x, long& y,
                  std::string& error) {
        if (!read_number(words, 0, largest_size, w) || !read_number(words, 0, largest_size, h) ||
            !read_number(words, -largest_size, largest_size, x) || !read_number(words, -largest_size, largest_size, y))
            return fail(keyword + " needs four numbers: width and height from " + range(0, largest_size) +
                            ", offsets from " + range(-largest_size, largest_size),
                        error);
        return true;
    }

    bool fail(const std::string& fault, std::string& error) {
        error = frontend::shown_path(path_) + ":" + std::to_string(line_number_) + ": " + fault;
        return false;
    }

    std::string path_;
    int line_number_ = 0;
    int ascent_ = -1, descent_ = -1;
    int box_ascent_ = -1, box_descent_ = -1;
    int default_advance_ = -1;
    std::map<int, bdf_glyph> glyphs_;
};

}  // namespace

// Reading stops after the block that takes the text past 64 MB, so the text can reach the limit
// plus 64 KB, and that case is then refused. The stream's error flag is read before fclose.
bool import_bdf(const std::string& path, uint8_t colour, font_image& font, std::vector<std::string>& warnings,
                std::string& error) {
    std::FILE* file = frontend::open_input_file(path, error);
    if (!file) return false;
    // Far more than any font of 95 glyphs of at most 255 x 255 pixels needs.
    constexpr std::size_t largest_file = 64u << 20;
    std::string text;
    char block[65536];
    std::size_t count;
    while ((count = std::fread(block, 1, sizeof block, file)) > 0 && text.size() <= largest_file)
        text.append(block, count);
    const bool read_error = std::ferror(file);
    std::fclose(file);
    if (read_error) {
        error = frontend::shown_path(path) + ": cannot be read";
        return false;
    }
    if (text.size() > largest_file) {
        error = frontend::shown_path(path) + ": is larger than " + std::to_string(largest_file >> 20) +
                " MB, too large for a BDF font";
        return false;
    }
    return import_bdf_text(path, text, colour, font, warnings, error);
}

// build runs only after parse succeeds; `name` serves only in messages.
bool import_bdf_text(const std::string& name, const std::string& text, uint8_t colour, font_image& font,
                     std::vector<std::string>& warnings, std::string& error) {
    std::istringstream in(text);
    bdf_parser parser(name);
    return parser.parse(in, error) && parser.build(colour, font, warnings, error);
}

}  // namespace fonttools
