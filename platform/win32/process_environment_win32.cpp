// GetEnvironmentStringsA: "NAME=value" entries, each ended by a NUL, the block by another.
#include "platform/win32/process_environment_win32.h"

#include <windows.h>

#include <cstring>

namespace quillaven {

std::vector<std::string> Win32ProcessEnvironment::Variables() const {
  std::vector<std::string> variables;
  char* block = GetEnvironmentStringsA();
  if (block == nullptr) return variables;
  for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1)
    variables.emplace_back(entry);
  FreeEnvironmentStringsA(block);
  return variables;
}

}  // namespace quillaven
