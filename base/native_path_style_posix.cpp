// Paths on Linux: folders end in "/", executables have no suffix.
#include "base/path_style.h"

namespace quillaven {

const PathStyle kNativePathStyle = kPosixPathStyle;

}  // namespace quillaven
