// Forming the command-line text from a whole command line or from an argument list.
#include "app/command_line.h"

namespace quillaven {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string CommandLineText(std::string_view commandLine) {
  std::size_t i = 0;
  while (i < commandLine.size() && IsBlank(commandLine[i])) ++i;
  // A quoted name may hold spaces, but a tab ends it even before the closing quote: `"/opt/my
  // app/q" a b.job` leaves `a b.job`.
  if (i < commandLine.size() && commandLine[i] == '"') {
    ++i;
    while (i < commandLine.size() && commandLine[i] != '"' && commandLine[i] != '\t') ++i;
    if (i < commandLine.size() && commandLine[i] == '"') ++i;
  } else {
    while (i < commandLine.size() && !IsBlank(commandLine[i])) ++i;
  }
  while (i < commandLine.size() && IsBlank(commandLine[i])) ++i;
  // The bounded loops keep i at most size(), so substr cannot throw; a line with only a program
  // name gives an empty string.
  return std::string(commandLine.substr(i));
}

std::string JoinArguments(const std::vector<std::string>& arguments) {
  std::string text;
  for (const auto& argument : arguments) {
    // Compares addresses, not text, so an argument equal to the first still gets its blank.
    if (&argument != &arguments.front()) text += ' ';
    text += argument;
  }
  return text;
}

}  // namespace quillaven
