// Ordered list of 8-bit text lines with name=value lookup, loaded from and saved to files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "interfaces/file_reader.h"
#include "interfaces/file_replacer.h"

namespace quillaven {

class StringList {
 public:
  // Replaces the list by the lines of text: the text ends at its first NUL byte; lines end at
  // CR LF, lone CR or lone LF; a break at the very end adds no empty line.
  void SetText(std::string_view text);
  // Every line followed by CR LF, the last one included.
  std::string Text() const;

  // Reads the whole file into the list. Throws EFOpenError when it cannot be opened. Whatever
  // opens is read, a pipe (which waits for a writer) or a device as well.
  void LoadFromFile(const std::string& path);
  // Reads the whole file at path into the list through files. Throws EFOpenError when it is not a
  // regular file that can be read, or holds more than maxSize bytes; the list is then unchanged.
  void LoadFromFile(const std::string& path, const FileReader& files, std::size_t maxSize);
  // Writes the list to path through files, which replaces the content only once every byte is
  // written, so a failed save leaves the old file whole. Throws EFCreateError when it cannot be
  // written.
  void SaveToFile(const std::string& path, const FileReplacer& files) const;

  // Position of the first line whose name (text before its first "=") equals name without
  // regard to letter case; -1 when none does.
  int IndexOfName(std::string_view name) const;
  // Text after the first "=" of the first line named name; empty when there is none.
  std::string Value(std::string_view name) const;
  // Replaces the first line named name by name=value in place, or appends it.
  void SetValue(std::string_view name, std::string_view value);

  void Add(std::string line) { lines_.push_back(std::move(line)); }
  void Clear() { lines_.clear(); }
  std::size_t Count() const { return lines_.size(); }
  const std::string& operator[](std::size_t index) const { return lines_[index]; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace quillaven
