// ShowExceptionBox: the standard exception box of the Windows program.
#pragma once

#include <exception>

namespace quillaven {

// A message box with the stop icon and OK, titled with the executable's file name without its
// extension, holding error's message by the box's rule; returns once it is closed. While a box is
// open, error goes to the run log and the open box counts it instead, and this returns at once.
void ShowExceptionBox(std::exception_ptr error);

}  // namespace quillaven
