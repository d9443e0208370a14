// The error of a file operation of the C or C++ library that has just failed, as EInOutError
// carries it: the operating system's code and its words for it. The build picks the platform's
// source.
#pragma once

#include "interfaces/exception.h"

namespace quillaven {

// libraryCode is the library's own code for the failure (errno, or a std::error_code's value). On
// Linux that is the system's code, with the C library's text for it. On Windows the library's
// codes and texts are its own ("Invalid argument" for a folder that is a file), so the Win32 error
// code that the failing call left is taken instead, with the system's message for it; the
// library's code and text only where the call left none.
EInOutError LastInOutError(int libraryCode);

}  // namespace quillaven
