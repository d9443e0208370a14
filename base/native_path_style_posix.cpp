// Paths on Linux: folders end in "/", executables have no suffix.
#include "base/program_paths.h"

namespace quillaven {

const PathStyle kNativePathStyle = kPosixPathStyle;

}  // namespace quillaven
