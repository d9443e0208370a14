// The command-line text a forwarding instance hands over: one ticket path, never split.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillaven {

// The text after the program name of a whole command line: leading blanks skipped, the program
// name (quoted or not) and the blanks after it removed, the rest kept as it is.
std::string CommandLineText(std::string_view commandLine);

// The text of a command given as separate arguments: the arguments joined by one blank, so a
// path given as one argument arrives unchanged and one with blanks given unquoted arrives whole.
std::string JoinArguments(const std::vector<std::string>& arguments);

}  // namespace quillaven
