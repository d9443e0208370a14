// Reading, editing and atomically replacing one file of variable assignments.
#include "platform/posix/environment_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "interfaces/exception.h"
#include "platform/posix/file_replacer_posix.h"

namespace quillaven {
namespace {

// Edits the assignments of one variable in a text file, written either as shell exports or as
// double-quoted environment.d lines, and leaves the other lines in their order. Remove and Set
// take the same path: Read splits the file into lines, AssignedName finds those that assign the
// name, and Write puts the result in place through a temporary file and a rename. Nothing is
// cached, so each edit starts from what is on disk. IsStorableValue is a separate test of a value,
// which Set does not run itself.
inline constexpr mode_t kNewFileMode = 0644;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsNameStart(char c) { return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

// Length of the well-formed UTF-8 character at the start of text; 0 when none starts there.
std::size_t Utf8Length(std::string_view text) {
  // The unsigned cast matters: where char is signed, bytes from 0x80 up would compare as negative.
  // text must not be empty, since byte 0 is read unchecked.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto within = [&](std::size_t i, unsigned low, unsigned high) {
    return i < text.size() && byte(i) >= low && byte(i) <= high;
  };
  const unsigned lead = byte(0);
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII characters.
  if (lead >= 0xC2 && lead <= 0xDF) return within(1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // The second byte's range is narrower after two leads: 0xE0 needs at least 0xA0, which rules
    // out overlong forms, and 0xED at most 0x9F, which rules out surrogates. So E2 82 AC gives 3
    // and ED A0 80 gives 0.
    const unsigned low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    return within(1, low, high) && within(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    // After 0xF0 the second byte starts at 0x90, against overlong forms; after 0xF4 it ends at
    // 0x8F, so nothing above U+10FFFF passes.
    const unsigned low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    return within(1, low, high) && within(2, 0x80, 0xBF) && within(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

// The value as the syntax quotes it: in environment.d double quotes a backslash and a double
// quote take a backslash and "$" is doubled (the reader would expand "$NAME"); in shell single
// quotes only the single quote needs care.
std::string Escaped(std::string_view value, AssignmentSyntax syntax) {
  const bool shell = syntax == AssignmentSyntax::kShell;
  std::string out;
  for (const char c : value) {
    if (shell && c == '\'')
      out += "'\\''";
    else if (!shell && (c == '\\' || c == '"'))
      out.append(1, '\\').append(1, c);
    else if (!shell && c == '$')
      out += "$$";
    else
      out += c;
  }
  return out;
}

// Keeps the trailing slash, so a file name can be appended directly: "/etc/environment" gives
// "/etc/".
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// Makes a removal in folder durable.
void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Not reported as a failure: by now the rename or removal has already taken effect.
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

// For name A and value it's, the shell form is export A='it'\''s'; in the other syntax the value
// a$b gives A="a$$b". The newline is part of the line, as in the lines Read returns.
std::string EnvironmentFile::AssignmentLine(AssignmentSyntax syntax, std::string_view name,
                                            std::string_view value) {
  std::string line(syntax == AssignmentSyntax::kShell ? "export " : "");
  line.append(name);
  if (syntax == AssignmentSyntax::kShell)
    line.append("='").append(Escaped(value, syntax)).append("'\n");
  else
    line.append("=\"").append(Escaped(value, syntax)).append("\"\n");
  return line;
}

// Returns a view into line, valid only while line is unchanged, or an empty view for comments,
// blank lines and anything else that assigns nothing. It accepts either syntax, whichever one the
// file is written in, and blanks before the "=".
std::string_view EnvironmentFile::AssignedName(std::string_view line) {
  line = SkipBlanks(line);
  // "export" is a prefix only when a blank follows it: "export A=1" assigns A, but "export=1"
  // assigns a variable called export.
  if (line.substr(0, 6) == "export" && line.size() > 6 && IsBlank(line[6]))
    line = SkipBlanks(line.substr(6));
  if (line.empty() || !IsNameStart(line.front())) return {};
  std::size_t end = 1;
  while (end < line.size() && IsNameChar(line[end])) ++end;
  const std::string_view rest = SkipBlanks(line.substr(end));
  return !rest.empty() && rest.front() == '=' ? line.substr(0, end) : std::string_view();
}

// Drops each line that assigns name. The name must not be empty, since lines that assign nothing
// would match it.
bool EnvironmentFile::Remove(std::string_view name) {
  std::vector<std::string> lines;
  if (!Read(lines)) return false;
  std::vector<std::string> kept;
  for (auto& line : lines)
    if (AssignedName(line) != name) kept.push_back(std::move(line));
  // Moved-from strings still count in lines, so equal sizes mean that nothing matched. The file is
  // then left untouched and the result is false, as it is for a failure.
  if (kept.size() == lines.size()) return false;
  return Write(kept);
}

// The first assignment of name is replaced where it stands and later ones are dropped: A=1, B=2,
// A=3 with A set to 5 becomes A="5", B=2 outside the shell syntax. Without an earlier assignment
// the new line goes at the end.
bool EnvironmentFile::Set(std::string_view name, std::string_view value) {
  std::vector<std::string> lines;
  if (!Read(lines)) return false;
  std::vector<std::string> edited;
  bool placed = false;
  for (auto& line : lines) {
    if (AssignedName(line) != name) {
      edited.push_back(std::move(line));
    } else if (!placed) {
      edited.push_back(AssignmentLine(syntax_, name, value));
      placed = true;
    }
  }
  if (!placed) {
    // A last line without a newline would otherwise run together with the new assignment.
    if (!edited.empty() && edited.back().back() != '\n') edited.back() += '\n';
    edited.push_back(AssignmentLine(syntax_, name, value));
  }
  return Write(edited);
}

bool EnvironmentFile::Read(std::vector<std::string>& lines) const {
  lines.clear();
  const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  // A file that does not exist reads as an empty one, so Set can create it; any other error stops
  // the edit before it could replace content that was not read.
  if (fd < 0) return errno == ENOENT;
  std::string text;
  char block[8192];
  ssize_t got;
  while ((got = read(fd, block, sizeof block)) != 0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    text.append(block, static_cast<std::size_t>(got));
  }
  close(fd);
  if (got < 0) return false;
  for (std::size_t start = 0; start < text.size();) {
    const auto end = text.find('\n', start);
    // Each line keeps its newline, and a last line without one stays so: "A=1\nB=2" gives "A=1\n"
    // and "B=2". Joining the lines therefore restores the exact text.
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, next - start));
    start = next;
  }
  return true;
}

bool EnvironmentFile::Write(const std::vector<std::string>& lines) const {
  const std::string folder = FolderOf(path_);
  if (lines.empty()) {
    if (unlink(path_.c_str()) != 0 && errno != ENOENT) return false;
    SyncFolder(folder);
    return true;
  }
  std::string text;
  for (const auto& line : lines) text += line;
  try {
    PosixFileReplacer(kNewFileMode).Replace(path_, text);
  } catch (const EFCreateError&) {
    return false;
  }
  return true;
}

// An empty value passes. Line breaks must be refused because Escaped copies them unchanged and
// Read would later split the assignment in two.
bool IsStorableValue(std::string_view value) {
  while (!value.empty()) {
    const unsigned char c = static_cast<unsigned char>(value.front());
    if (c < 0x20 || c == 0x7F) return false;
    const std::size_t length = Utf8Length(value);
    if (length == 0) return false;
    value.remove_prefix(length);
  }
  return true;
}

}  // namespace quillaven
