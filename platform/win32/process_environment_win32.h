// ProcessEnvironment over the process's environment block in the ANSI code page.
#pragma once

#include "interfaces/process_environment.h"

namespace quillaven {

class Win32ProcessEnvironment : public ProcessEnvironment {
 public:
  std::vector<std::string> Variables() const override;
};

}  // namespace quillaven
