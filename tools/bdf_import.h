// BDF bitmap fonts (Adobe Glyph Bitmap Distribution Format 2.1) into the
// font format: glyphs 32 to 126, each as wide as its advance (DWIDTH) and
// as high as the font's ascent plus descent, every set bit one pixel of a
// chosen colour value.
#ifndef TOOLS_BDF_IMPORT_H
#define TOOLS_BDF_IMPORT_H

#include <string>
#include <vector>

#include "tools/font_io.h"

namespace fonttools {

// Reads the BDF file at `path`. Characters the file lacks get width 0 and
// a line in `warnings`, as do set bits outside a glyph's cell (they are
// dropped). False with `error` naming the file, the line and the fault.
bool import_bdf(const std::string& path, uint8_t colour, font_image& font, std::vector<std::string>& warnings,
                std::string& error);
// The same from the file's text; `name` names it in the messages.
bool import_bdf_text(const std::string& name, const std::string& text, uint8_t colour, font_image& font,
                     std::vector<std::string>& warnings, std::string& error);

}  // namespace fonttools

#endif
