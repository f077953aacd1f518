// Input files of the Linux programs: only regular files are read, so that a
// FIFO or a device given as (or linked from) an input file is refused at
// once instead of waiting for a writer or reading without end.
#ifndef UTIL_INPUT_FILE_H
#define UTIL_INPUT_FILE_H

#include <cstdio>
#include <string>

namespace frontend {

// `path` open for reading, as a file descriptor; -1 with `error`
// ("NAME: cannot be opened: ...", the file as messages name it being `name`)
// when it cannot be opened or is not a regular file.
int open_input(const std::string& path, const std::string& name, std::string& error);

// `path` open for reading, as a stream; nullptr with `error` naming the file
// and the fault when it cannot be opened or is not a regular file.
std::FILE* open_input_file(const std::string& path, std::string& error);

}  // namespace frontend

#endif
