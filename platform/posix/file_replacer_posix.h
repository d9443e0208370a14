// FileReplacer on a POSIX file system: a new file beside the old one, then rename.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "interfaces/file_replacer.h"

namespace quillaven {

// The text goes into a file of a name no one else holds, made exclusively in the same folder
// without following links, with the old file's mode and owner, flushed to the disk before it is
// renamed over the old one.
class PosixFileReplacer : public FileReplacer {
 public:
  // A file made anew gets the mode given (as given, whatever the umask), or, without one, the
  // mode the umask leaves of 0666.
  PosixFileReplacer() = default;
  explicit PosixFileReplacer(unsigned newFileMode) : newFileMode_(newFileMode) {}

  void Replace(const std::string& path, const std::string& text) const override;
  // Each new file is flushed before it is renamed over its old one; each folder once, at the end.
  void ReplaceAll(
      const std::vector<std::pair<std::string, std::string_view>>& files) const override;

 private:
  // The new file for path, written and flushed under a name of its own; returns that name and
  // the file it replaces.
  std::pair<std::string, std::string> Write(const std::string& path, std::string_view text) const;

  std::optional<unsigned> newFileMode_;
};

}  // namespace quillaven
