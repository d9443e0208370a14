// The standard exception box: the program's title, a stop icon, OK and the error's message.
#pragma once

#include <exception>

namespace quillaven {

// Shows error in a modal box; an error that is not an Exception shows an empty text. While a box
// is open, error goes to the run log and the open box counts it instead (BoxGate).
void ShowExceptionBox(std::exception_ptr error);

}  // namespace quillaven
