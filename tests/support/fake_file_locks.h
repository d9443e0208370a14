// Locks for the core's tests: a held file is read whole when it is locked and served from memory,
// and a second lock or a shared read of a held path fails, as the platform's locks make them; a
// path another reader shares can be read but not locked.
#pragma once

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <system_error>

#include "interfaces/exception.h"
#include "interfaces/file_locks.h"

namespace quillaven::testing {

class FakeFileLocks : public FileLocks {
 public:
  std::unique_ptr<HeldFile> LockFile(const std::string& path) override {
    std::string bytes;
    if (held_.count(path) > 0 || shared_.count(path) > 0 || !ReadWhole(path, bytes)) return nullptr;
    return std::make_unique<Held>(*this, path, std::move(bytes));
  }
  std::string ReadSharedFile(const std::string& path) override {
    std::string bytes;
    if (held_.count(path) > 0 || !ReadWhole(path, bytes)) throw EFOpenError(path);
    return bytes;
  }
  bool Holds(const std::string& path) const { return held_.count(path) > 0; }
  // Another opener reads path under a shared lock: it can be read, not locked.
  void ShareWithAnotherReader(const std::string& path) { shared_.insert(path); }

 private:
  class Held : public HeldFile {
   public:
    Held(FakeFileLocks& locks, std::string path, std::string bytes)
        : locks_(locks), path_(std::move(path)), bytes_(std::move(bytes)) {
      locks_.held_.insert(path_);
    }
    ~Held() override { locks_.held_.erase(path_); }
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

   private:
    FakeFileLocks& locks_;
    std::string path_;
    std::string bytes_;
    std::size_t position_ = 0;
  };

  // The whole content of the plain file path; false when it cannot be read or is no plain file.
  static bool ReadWhole(const std::string& path, std::string& bytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
  }

  std::set<std::string> held_;
  std::set<std::string> shared_;
};

}  // namespace quillaven::testing
