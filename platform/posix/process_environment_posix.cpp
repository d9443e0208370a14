// The environment block as the C library holds it.
#include "platform/posix/process_environment_posix.h"

#include <unistd.h>

namespace quillaven {

std::vector<std::string> PosixProcessEnvironment::Variables() const {
  std::vector<std::string> variables;
  for (char** entry = environ; entry && *entry; ++entry) variables.emplace_back(*entry);
  return variables;
}

}  // namespace quillaven
