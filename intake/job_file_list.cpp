// Listing the jobs folder: plain files matching the mask, hidden and system files left out, sorted
// without regard to case.
#include "intake/job_file_list.h"

#include <algorithm>
#include <filesystem>

#include "interfaces/file_system_path.h"
#include "interfaces/last_in_out_error.h"

namespace quillaven {
namespace {

namespace fs = std::filesystem;

// Update enters the stored folder, reads it through the relative path ".", keeps the visible plain
// files whose names pass MatchesMask, and sorts them with FoldedLess, the same order ListsBefore
// offers to callers elsewhere. Folding touches only A to Z, so other letters must agree exactly in
// case. File system failures leave as LastInOutError with the error's code.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

[[noreturn]] void RaiseInOutError(const std::error_code& error) {
  throw LastInOutError(error.value());
}

// Bytes compare by their unsigned values, those of 8-bit names included.
unsigned char FoldedByte(char c) { return static_cast<unsigned char>(Fold(c)); }

bool FoldedLess(const std::string& a, const std::string& b) {
  const auto folded = [](char x, char y) { return FoldedByte(x) < FoldedByte(y); };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), folded)) return true;
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), folded)) return false;
  return a < b;  // same but for case: a fixed order all the same
}

}  // namespace

bool ListsBefore(const std::string& a, const std::string& b) { return FoldedLess(a, b); }

bool MatchesMask(const std::string& name, const std::string& mask) {
  std::size_t n = 0, m = 0, starMask = std::string::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || Fold(mask[m]) == Fold(name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (starMask != std::string::npos) {
      // The last star takes one more character and the mask resumes behind it. With "*.job" and
      // "a.job.job", the mask runs out at n = 5, so matching restarts at n = 2, until the star
      // holds "a.job".
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

void JobFileList::SetDirectory(const std::string& directory) {
  std::error_code error;
  fs::current_path(FileSystemPath(directory), error);
  if (error) RaiseInOutError(error);
  // Stored only after the folder was entered, so a failed change keeps the earlier one.
  directory_ = directory;
}

void JobFileList::Update() {
  SetDirectory(directory_);
  names_.clear();
  std::error_code error;
  for (fs::directory_iterator entry(".", error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = NarrowPath(entry->path().filename());
    std::error_code typeError;
    // A separate error code keeps an unreadable entry type from ending the loop: that entry is
    // just skipped.
    if (IsHiddenEntry(entry->path()) || !entry->is_regular_file(typeError)) continue;
    if (MatchesMask(name, mask_)) names_.push_back(name);
  }
  if (error) RaiseInOutError(error);
  std::sort(names_.begin(), names_.end(), FoldedLess);
}

}  // namespace quillaven
