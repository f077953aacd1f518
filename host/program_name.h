// The name the Linux front end goes by in its messages, its window's title,
// its screenshots' file names, --help and --version: the name of the
// program it runs, which that program's main sets before anything else.
#ifndef HOST_PROGRAM_NAME_H
#define HOST_PROGRAM_NAME_H

#include <string>

namespace host {

// "credits" until set_program_name names another.
const std::string& program_name();
void set_program_name(const std::string& name);

}  // namespace host

#endif
