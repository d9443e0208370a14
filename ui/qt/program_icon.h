// The program's own icon, for the window and the tray.
#pragma once

#include <QIcon>

namespace quillaven {

// A quill over a sheet coming out of a printer, drawn at the usual icon sizes.
QIcon ProgramIcon();

}  // namespace quillaven
