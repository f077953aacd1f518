// The BDF reader keeps only what placing a glyph needs: the font's ascent
// and descent (FONT_ASCENT / FONT_DESCENT, else FONTBOUNDINGBOX), and per
// character ENCODING, DWIDTH, BBX and the BITMAP rows (hex, most
// significant bit leftmost, each row padded to whole bytes).
#include "tools/bdf_import.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace fonttools {
namespace {

struct bdf_glyph {
    int advance = -1;
    int box_width = 0, box_height = 0, box_x = 0, box_y = 0;
    std::vector<std::string> rows;
};

class bdf_parser {
public:
    explicit bdf_parser(const std::string& path) : path_(path) {}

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
            if (!started) {
                if (keyword != "STARTFONT") return fail("is not a BDF font: it does not begin with STARTFONT", error);
                started = true;
                continue;
            }
            if (state == bitmap) {
                if (keyword == "ENDCHAR") {
                    if (int(glyph.rows.size()) != glyph.box_height)
                        return fail("the bitmap has " + std::to_string(glyph.rows.size()) + " rows, BBX says " +
                                        std::to_string(glyph.box_height),
                                    error);
                    if (encoding >= first_code && encoding < first_code + glyph_count) glyphs_[int(encoding)] = glyph;
                    state = header;
                    continue;
                }
                if (keyword.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos ||
                    keyword.size() * 4 < std::size_t(glyph.box_width))
                    return fail("a bitmap row must hold " + std::to_string((glyph.box_width + 7) / 8 * 2) +
                                    " hex digits",
                                error);
                glyph.rows.push_back(keyword);
                continue;
            }
            if (keyword == "FONT_ASCENT") {
                if (!(words >> ascent_)) return fail("FONT_ASCENT needs a number", error);
            } else if (keyword == "FONT_DESCENT") {
                if (!(words >> descent_)) return fail("FONT_DESCENT needs a number", error);
            } else if (keyword == "FONTBOUNDINGBOX") {
                int w, h, x, y;
                if (!(words >> w >> h >> x >> y)) return fail("FONTBOUNDINGBOX needs four numbers", error);
                box_ascent_ = h + y;
                box_descent_ = -y;
            } else if (keyword == "DWIDTH" && state == header) {
                if (!(words >> default_advance_)) return fail("DWIDTH needs a number", error);
            } else if (keyword == "STARTCHAR") {
                glyph = bdf_glyph();
                glyph.advance = default_advance_;
                encoding = -1;
                state = character;
            } else if (state == character) {
                if (keyword == "ENCODING") {
                    if (!(words >> encoding)) return fail("ENCODING needs a number", error);
                } else if (keyword == "DWIDTH") {
                    if (!(words >> glyph.advance)) return fail("DWIDTH needs a number", error);
                } else if (keyword == "BBX") {
                    if (!(words >> glyph.box_width >> glyph.box_height >> glyph.box_x >> glyph.box_y) ||
                        glyph.box_width < 0 || glyph.box_height < 0 || glyph.box_width > 4096 ||
                        glyph.box_height > 4096)
                        return fail("BBX needs four numbers, width and height from 0 to 4096", error);
                } else if (keyword == "BITMAP") {
                    state = bitmap;
                } else if (keyword == "ENDCHAR") {
                    return fail("ENDCHAR without BITMAP", error);
                }
            }
        }
        if (!started) return fail("is not a BDF font: it is empty", error);
        if (state != header) return fail("the file ends inside a character", error);
        return true;
    }

    bool build(uint8_t colour, font_image& font, std::vector<std::string>& warnings, std::string& error) {
        int ascent = ascent_ >= 0 ? ascent_ : box_ascent_;
        int descent = descent_ >= 0 ? descent_ : box_descent_;
        if (ascent < 0 || descent < 0 || ascent + descent < 1 || ascent + descent > 255) {
            error = path_ + ": the font's ascent plus descent must be 1 to 255 pixels (FONT_ASCENT, "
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
            int advance = glyph.advance >= 0 ? glyph.advance : glyph.box_x + glyph.box_width;
            if (advance < 0 || advance > 255) {
                error = path_ + ": character '" + char(first_code + i) + "' advances " + std::to_string(advance) +
                        " pixels; the format holds 0 to 255";
                return false;
            }
            font.widths[i] = advance;
            font.glyphs[i].assign(std::size_t(advance) * font.height, 0);
            int dropped = 0;
            for (int row = 0; row < glyph.box_height; ++row)
                for (int column = 0; column < glyph.box_width; ++column) {
                    int digit = std::stoi(glyph.rows[row].substr(column / 4, 1), nullptr, 16);
                    if (!(digit & (8 >> (column % 4)))) continue;
                    int x = glyph.box_x + column;
                    int y = ascent - glyph.box_y - glyph.box_height + row;
                    if (x < 0 || x >= advance || y < 0 || y >= font.height)
                        ++dropped;
                    else
                        font.glyphs[i][std::size_t(y) * advance + x] = colour;
                }
            if (dropped)
                warnings.push_back(path_ + ": character '" + char(first_code + i) + "': " + std::to_string(dropped) +
                                   " pixels outside its cell were dropped");
        }
        if (!missing.empty())
            warnings.push_back(path_ + ": no glyph for \"" + missing + "\": width 0");
        return true;
    }

private:
    bool fail(const std::string& fault, std::string& error) {
        error = path_ + ":" + std::to_string(line_number_) + ": " + fault;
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

bool import_bdf(const std::string& path, uint8_t colour, font_image& font, std::vector<std::string>& warnings,
                std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be opened: " + std::strerror(errno);
        return false;
    }
    bdf_parser parser(path);
    return parser.parse(in, error) && parser.build(colour, font, warnings, error);
}

}  // namespace fonttools
