// JobFileList: the ticket files of one folder, as bare names in case-insensitive order.
#pragma once

#include <string>
#include <vector>

namespace quillaven {

class JobFileList {
 public:
  // Empties the list and lets its memory go.
  void Clear() { std::vector<std::string>().swap(names_); }
  // Makes directory the current directory. Throws EInOutError when it cannot be entered.
  void SetDirectory(const std::string& directory);
  void SetMask(const std::string& mask) { mask_ = mask; }
  // Enters the directory again and lists its plain files whose names match the mask without
  // regard to letter case; folders and hidden files (IsHiddenEntry: names starting with "." on
  // Linux, the hidden and system attributes on Windows) are left out. Throws EInOutError
  // when the directory cannot be entered or read.
  void Update();

  std::size_t Count() const { return names_.size(); }
  const std::string& operator[](std::size_t index) const { return names_[index]; }

 private:
  std::string directory_;
  std::string mask_ = "*";
  std::vector<std::string> names_;
};

// Whether name matches mask ("*" any run, "?" one character) without regard to letter case.
bool MatchesMask(const std::string& name, const std::string& mask);
// The list's order: a before b without regard to letter case, and by case where that is all they
// differ in.
bool ListsBefore(const std::string& a, const std::string& b);

}  // namespace quillaven
