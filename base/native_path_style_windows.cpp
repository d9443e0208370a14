// Paths on Windows: folders end in "\", executables end in ".exe".
#include "base/path_style.h"

namespace quillaven {

const PathStyle kNativePathStyle = kWindowsPathStyle;

}  // namespace quillaven
