// The system's own words for an error code, as the program's error texts quote them; the Windows
// side of LastInOutError (interfaces/last_in_out_error.h) is made from them too.
#pragma once

#include <string>

namespace quillaven {

// The system's message for code, without the blanks and full stop that end it; empty when the
// system has none.
std::string SystemMessage(unsigned long code);

}  // namespace quillaven
