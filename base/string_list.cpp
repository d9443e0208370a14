// Line splitting, name lookup and file round trips of StringList.
#include "base/string_list.h"

#include <cstdio>
#include <memory>

#include "base/sysutils.h"
#include "interfaces/exception.h"

namespace quillaven {
namespace {

// Keeps text as a vector of lines and works out names and values afresh at each lookup, so lines
// without "=" stay in the list and are written back. Loading reads all bytes before SetText
// touches the lines, so a failed read leaves the list as it was. Value and SetValue both go
// through IndexOfName and so agree on which duplicate counts.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::string_view NameOf(std::string_view line) {
  const auto equals = line.find('=');
  return equals == std::string_view::npos ? std::string_view() : line.substr(0, equals);
}

bool ReadAll(std::FILE* file, std::string& out) {
  char block[65536];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) out.append(block, got);
  // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart.
  return std::ferror(file) == 0;
}

// The first CR or LF from start on, or the text's size: one pass over the bytes, where
// find_first_of would search its set of two once a byte.
std::size_t LineEnd(std::string_view text, std::size_t start) {
  while (start < text.size() && text[start] != '\r' && text[start] != '\n') ++start;
  return start;
}

}  // namespace

void StringList::SetText(std::string_view text) {
  lines_.clear();
  text = text.substr(0, text.find('\0'));
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = LineEnd(text, start);
    lines_.emplace_back(text.substr(start, end - start));
    if (end == text.size()) break;
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
}

std::string StringList::Text() const {
  std::string text;
  for (const auto& line : lines_) text.append(line).append("\r\n");
  return text;
}

void StringList::LoadFromFile(const std::string& path) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) throw EFOpenError(path);
  std::string text;
  if (!ReadAll(file.get(), text)) throw EFOpenError(path);
  SetText(text);
}

void StringList::LoadFromFile(const std::string& path, const FileReader& files,
                              std::size_t maxSize) {
  SetText(files.ReadWhole(path, maxSize));
}

void StringList::SaveToFile(const std::string& path, const FileReplacer& files) const {
  files.Replace(path, Text());
}

int StringList::IndexOfName(std::string_view name) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const auto equals = lines_[i].find('=');
    // NameOf is empty both for "=x" and for a line without "=", so without this test an empty name
    // would match the latter.
    if (equals != std::string::npos && SameText(NameOf(lines_[i]), name))
      return static_cast<int>(i);
  }
  return -1;
}

std::string StringList::Value(std::string_view name) const {
  const int index = IndexOfName(name);
  return index < 0 ? std::string() : lines_[index].substr(lines_[index].find('=') + 1);
}

void StringList::SetValue(std::string_view name, std::string_view value) {
  std::string line(name);
  line.append("=").append(value);
  const int index = IndexOfName(name);
  if (index < 0)
    lines_.push_back(std::move(line));
  else
    lines_[index] = std::move(line);
}

}  // namespace quillaven
