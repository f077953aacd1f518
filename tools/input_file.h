// Input files of the tools: only regular files are read, so that a FIFO or
// a device given as (or linked from) an input file is refused at once
// instead of waiting for a writer or reading without end.
#ifndef TOOLS_INPUT_FILE_H
#define TOOLS_INPUT_FILE_H

#include <cstdio>
#include <string>

namespace fonttools {

// `path` open for reading; nullptr with `error` naming the file and the
// fault when it cannot be opened or is not a regular file.
std::FILE* open_input_file(const std::string& path, std::string& error);

}  // namespace fonttools

#endif
