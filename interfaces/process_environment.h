// The environment the program inherited from whoever started it.
#pragma once

#include <string>
#include <vector>

namespace quillaven {

class ProcessEnvironment {
 public:
  virtual ~ProcessEnvironment() = default;
  // Every variable as one "NAME=value" entry, in the order the process holds them.
  virtual std::vector<std::string> Variables() const = 0;
};

}  // namespace quillaven
