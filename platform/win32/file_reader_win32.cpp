// Reading a small file on a disk whole through one handle, checked before any byte is read.
#include "platform/win32/file_reader_win32.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "interfaces/exception.h"
#include "platform/win32/file_handle.h"

namespace quillaven {
namespace {

// Reads until the end or until text holds limit bytes; false when a read fails.
bool ReadUpTo(HANDLE file, std::string& text, std::size_t limit) {
  char block[65536];
  while (text.size() < limit) {
    const DWORD wanted = static_cast<DWORD>(std::min(sizeof block, limit - text.size()));
    DWORD got = 0;
    if (!ReadFile(file, block, wanted, &got, nullptr)) return false;
    if (got == 0) return true;
    text.append(block, got);
  }
  return true;
}

}  // namespace

// Shared for reading and writing, as the C library's own open shares a file; a folder cannot be
// opened this way at all. A file that grows past the bound while it is read is refused too: one
// byte more than the bound is asked for.
std::string Win32FileReader::ReadWhole(const std::string& path, std::size_t maxSize) const {
  const FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid() || GetFileType(file.Get()) != FILE_TYPE_DISK) throw EFOpenError(path);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 ||
      static_cast<std::uint64_t>(size.QuadPart) > maxSize)
    throw EFOpenError(path);
  std::string text;
  text.reserve(static_cast<std::size_t>(size.QuadPart));
  if (!ReadUpTo(file.Get(), text, maxSize + 1) || text.size() > maxSize) throw EFOpenError(path);
  return text;
}

}  // namespace quillaven
