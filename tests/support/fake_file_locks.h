// Locks for the core's tests: a held file is read whole when it is locked and served from memory,
// and a second lock or a shared read of a held path fails, as the platform's locks make them; a
// path another reader shares can be read but not locked. Files are told apart by their content,
// whatever path leads to them: the tests put another file under a name with other bytes.
#pragma once

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <unordered_set>

#include "interfaces/exception.h"
#include "interfaces/file_locks.h"

namespace quillaven::testing {

class FakeFileLocks : public FileLocks {
 public:
  std::unique_ptr<HeldFile> LockFile(const std::string& path) override {
    std::string bytes;
    if (shared_.count(path) > 0 || !ReadWhole(path, bytes) ||
        heldFiles_.count(IdentityOfBytes(bytes)) > 0)
      return nullptr;
    return std::make_unique<Held>(*this, path, std::move(bytes));
  }
  std::string ReadSharedFile(const std::string& path) override {
    std::string bytes;
    if (!ReadWhole(path, bytes) || heldFiles_.count(IdentityOfBytes(bytes)) > 0)
      throw EFOpenError(path);
    return bytes;
  }
  std::optional<FileIdentity> IdentityOf(const std::string& path) override {
    std::string bytes;
    if (!ReadWhole(path, bytes)) return std::nullopt;
    return IdentityOfBytes(bytes);
  }
  bool Holds(const std::string& path) const { return held_.count(path) > 0; }
  // Another opener reads path under a shared lock: it can be read, not locked.
  void ShareWithAnotherReader(const std::string& path) { shared_.insert(path); }

 private:
  class Held : public HeldFile {
   public:
    Held(FakeFileLocks& locks, std::string path, std::string bytes)
        : locks_(locks),
          path_(std::move(path)),
          bytes_(std::move(bytes)),
          identity_(IdentityOfBytes(bytes_)),
          stamp_(StampOf(path_, bytes_)) {
      locks_.held_.insert(path_);
      locks_.heldFiles_.insert(identity_);
    }
    ~Held() override {
      locks_.held_.erase(locks_.held_.find(path_));
      locks_.heldFiles_.erase(identity_);
    }
    bool Rewind() override {
      position_ = 0;
      return true;
    }
    std::int64_t Read(char* buffer, std::size_t size) override {
      const std::size_t count = std::min(size, bytes_.size() - position_);
      std::memcpy(buffer, bytes_.data() + position_, count);
      position_ += count;
      return static_cast<std::int64_t>(count);
    }
    std::optional<FileIdentity> Identity() const override { return identity_; }
    std::optional<FileStamp> Stamp() const override { return stamp_; }

   private:
    FakeFileLocks& locks_;
    std::string path_;
    std::string bytes_;
    std::size_t position_ = 0;
    FileIdentity identity_;
    FileStamp stamp_;
  };

  // The bytes' size and the file's modification time as the C++ library tells it.
  static FileStamp StampOf(const std::string& path, const std::string& bytes) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path, error);
    return {bytes.size(),
            error ? 0 : static_cast<std::int64_t>(written.time_since_epoch().count())};
  }

  static FileIdentity IdentityOfBytes(const std::string& bytes) {
    return {bytes.size(), std::hash<std::string>()(bytes)};
  }

  // The whole content of the plain file path; false when it cannot be read or is no plain file.
  static bool ReadWhole(const std::string& path, std::string& bytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
  }

  std::multiset<std::string> held_;  // the paths held files were locked by
  std::unordered_set<FileIdentity, FileIdentity::Hash> heldFiles_;
  std::set<std::string> shared_;
};

}  // namespace quillaven::testing
