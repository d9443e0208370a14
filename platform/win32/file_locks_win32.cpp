// Job file locks with CreateFileA's share modes, and reading through the held handle.
#include "platform/win32/file_locks_win32.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "interfaces/exception.h"
#include "platform/win32/file_handle.h"

namespace quillaven {
namespace {

// Opens the existing path for reading with share; INVALID_HANDLE_VALUE when it is not a file on
// a disk or cannot be opened.
HANDLE OpenShared(const std::string& path, DWORD share) {
  FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid() || GetFileType(file.Get()) != FILE_TYPE_DISK) return INVALID_HANDLE_VALUE;
  return file.Release();
}

// The open file's volume and index; none when the system does not give them.
std::optional<FileIdentity> IdentityOfHandle(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// The open file's size and last write time; none when the system does not give them.
std::optional<FileStamp> StampOfHandle(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
  const std::uint64_t written =
      (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
      info.ftLastWriteTime.dwLowDateTime;
  return FileStamp{(static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                   static_cast<std::int64_t>(written)};
}

// Reads up to size bytes: the number read, 0 at the end, -1 on failure.
std::int64_t ReadSome(HANDLE file, char* buffer, std::size_t size) {
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  DWORD got = 0;
  if (!ReadFile(file, buffer, wanted, &got, nullptr)) return -1;
  return got;
}

class Win32HeldFile : public HeldFile {
 public:
  explicit Win32HeldFile(HANDLE file)
      : file_(file), identity_(IdentityOfHandle(file)), stamp_(StampOfHandle(file)) {}
  bool Rewind() override {
    LARGE_INTEGER start{};
    return SetFilePointerEx(file_.Get(), start, nullptr, FILE_BEGIN) != 0;
  }
  std::int64_t Read(char* buffer, std::size_t size) override {
    return ReadSome(file_.Get(), buffer, size);
  }
  std::optional<FileIdentity> Identity() const override { return identity_; }
  std::optional<FileStamp> Stamp() const override { return stamp_; }

 private:
  FileHandle file_;  // closing it ends the hold
  std::optional<FileIdentity> identity_;
  std::optional<FileStamp> stamp_;  // as it was when the hold began
};

}  // namespace

std::unique_ptr<HeldFile> Win32FileLocks::LockFile(const std::string& path) {
  const HANDLE file = OpenShared(path, 0);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<Win32HeldFile>(file);
}

std::string Win32FileLocks::ReadSharedFile(const std::string& path) {
  FileHandle file(OpenShared(path, FILE_SHARE_READ));
  if (!file.Valid()) throw EFOpenError(path);
  std::string text;
  char block[65536];
  for (;;) {
    const std::int64_t got = ReadSome(file.Get(), block, sizeof block);
    if (got == 0) return text;
    if (got < 0) throw EFOpenError(path);
    text.append(block, static_cast<std::size_t>(got));
  }
}

std::optional<FileIdentity> Win32FileLocks::IdentityOf(const std::string& path) {
  FileHandle file(CreateFileA(path.c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.Valid()) return std::nullopt;
  return IdentityOfHandle(file.Get());
}

}  // namespace quillaven
