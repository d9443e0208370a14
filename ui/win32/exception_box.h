// ShowExceptionBox: the standard exception box of the Windows program.
#pragma once

#include <exception>

namespace quillaven {

// A message box with the stop icon and OK, titled with the executable's file name without its
// extension, holding error's message by the box's rule; returns once it is closed.
void ShowExceptionBox(std::exception_ptr error);

}  // namespace quillaven
