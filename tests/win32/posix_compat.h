// The few POSIX calls the core's unit tests make for their own set-up (temporary folders, the
// environment, who runs them), in Windows terms. Included ahead of every core unit test in the
// Windows build, so those tests run there unchanged.
#pragma once

#include <direct.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <random>

// Replaces the trailing "XXXXXX" of pattern by characters that make a new folder, and makes it.
inline char* mkdtemp(char* pattern) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  const std::size_t length = std::strlen(pattern);
  if (length < 6) return nullptr;
  static std::mt19937 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t i = length - 6; i < length; ++i)
      pattern[i] = kChars[random() % (sizeof kChars - 1)];
    if (_mkdir(pattern) == 0) return pattern;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && getenv(name) != nullptr) return 0;
  return _putenv_s(name, value);
}

// An empty value removes the variable from the C library's environment.
inline int unsetenv(const char* name) { return _putenv_s(name, ""); }

// A read-only file stops every user of Windows, the administrators included: no test runs as a
// user for whom it would not.
inline unsigned geteuid() { return 1; }
