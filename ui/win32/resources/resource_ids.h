// The resource ids of quillaven.exe, shared by its resource script and the code that loads them.
#pragma once

// The program's icon: the first icon group, so Explorer and the taskbar show it.
#define QUILLAVEN_PROGRAM_ICON 1

#ifndef RC_INVOKED
namespace quillaven {

inline constexpr int kProgramIconId = QUILLAVEN_PROGRAM_ICON;

}  // namespace quillaven
#endif
