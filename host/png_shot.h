// Pictures as 8-bit indexed PNG files: the 320x200 colour indices exactly as
// scanned out, with the 256 DAC colours (converted to 8 bits) as palette.
// A picture in which some index shows two colours (the DAC changed under
// it while it was drawn) becomes a 24-bit RGB PNG of the colours shown.
// Each file is written whole or not at all (util/output_file.h).
#ifndef HOST_PNG_SHOT_H
#define HOST_PNG_SHOT_H

#include <string>

#include "hw/pc/machine_types.h"

namespace host {

// Writes `p` to `path`; on failure returns false and an error that names the
// file and the fault.
bool write_png(const std::string& path, const pc::picture& p, std::string& error);

// Writes `p` to the first free NAME-NNN.png (001 to 999; NAME the program's
// name, host/program_name.h) in the current directory, never over a file
// that took the name meanwhile; returns the name, or false with the error.
bool save_screenshot(const pc::picture& p, std::string& name, std::string& error);

}  // namespace host

#endif
