// The core's unit tests save files through the system's FileReplacer; on Windows it is the Win32
// one, under the name the tests use.
#pragma once

#include "platform/win32/file_replacer_win32.h"

namespace quillaven {
using PosixFileReplacer = Win32FileReplacer;
}  // namespace quillaven
