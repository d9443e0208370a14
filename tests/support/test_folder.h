// A fresh temporary folder per test, removed afterwards. Its paths are spelt as the platform
// spells them, so "jobs/a.job" below it is "jobs\a.job" on Windows, as the program derives it.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

namespace quillaven::testing {

// The separator that ends a folder's name on this platform: "/", or "\" on Windows.
inline constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);

// relative with each "/" as the platform's separator.
inline std::string NativePath(std::string relative) {
  for (char& c : relative)
    if (c == '/') c = kSeparator;
  return relative;
}

class TestFolder {
 public:
  // A folder of a new name in the system's temporary folder, its owner's alone. Throws
  // std::runtime_error when none can be made.
  TestFolder() {
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 random{std::random_device{}()};
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = "quillaven-";
      for (int i = 0; i < 8; ++i) name += kChars[random() % (sizeof kChars - 1)];
      if (std::filesystem::create_directory(temp / name)) {
        std::filesystem::permissions(temp / name, std::filesystem::perms::owner_all);
        path_ = (temp / name).string() + kSeparator;
        return;
      }
    }
    throw std::runtime_error("no test folder in " + temp.string());
  }
  ~TestFolder() {
    // Windows refuses to remove a working folder: a test that worked in this one leaves it.
    std::error_code ignored;
    const std::string current = std::filesystem::current_path(ignored).string() + kSeparator;
    if (current.compare(0, path_.size(), path_) == 0)
      std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    // Windows refuses to remove a read-only file: what a test made read-only is made writable.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
      if (!entry.is_symlink(ignored))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_);
  }
  const std::string& Path() const { return path_; }
  // name (which may hold "/") below the folder, spelt as the platform spells it.
  std::string operator/(const std::string& name) const { return path_ + NativePath(name); }

 private:
  std::string path_;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace quillaven::testing
