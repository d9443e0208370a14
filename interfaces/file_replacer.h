// Replacing a file's whole content in one step, so a failed save leaves the old file whole.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillaven {

class FileReplacer {
 public:
  virtual ~FileReplacer() = default;
  // Makes text the whole content of the file at path, creating it when missing; a link at path
  // stays a link and the file it leads to gets the text. Throws EFCreateError (path) when the file
  // cannot be written or replaced; the old content then stays.
  virtual void Replace(const std::string& path, const std::string& text) const = 0;
  // Replaces each file (path, text) as Replace does, in the order given; a system that can flushes
  // their folders once for all of them, after the last, so files written together cost fewer
  // flushes. Throws as Replace does at the first that fails; those before it stay replaced.
  virtual void ReplaceAll(
      const std::vector<std::pair<std::string, std::string_view>>& files) const {
    for (const auto& [path, text] : files) Replace(path, std::string(text));
  }
};

}  // namespace quillaven
