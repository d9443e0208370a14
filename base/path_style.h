// How a platform spells the program's paths: the separator that ends a folder's name and the
// suffix of an executable's file name.
#pragma once

#include <string_view>

namespace quillaven {

struct PathStyle {
  char separator;
  std::string_view executableSuffix;
};

inline constexpr PathStyle kPosixPathStyle{'/', ""};
inline constexpr PathStyle kWindowsPathStyle{'\\', ".exe"};

// The style of the platform the program is built for; the build picks the source that defines it.
extern const PathStyle kNativePathStyle;

}  // namespace quillaven
