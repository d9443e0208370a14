// ProcessEnvironment over the process's own environment block.
#pragma once

#include "interfaces/process_environment.h"

namespace quillaven {

class PosixProcessEnvironment : public ProcessEnvironment {
 public:
  std::vector<std::string> Variables() const override;
};

}  // namespace quillaven
