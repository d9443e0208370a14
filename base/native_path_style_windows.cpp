// Paths on Windows: folders end in "\", executables end in ".exe".
#include "base/program_paths.h"

namespace quillaven {

const PathStyle kNativePathStyle = kWindowsPathStyle;

}  // namespace quillaven
