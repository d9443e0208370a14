// EnvironmentFile: one file of variable assignments, changed a variable at a time while every
// other line stays byte for byte, and replaced atomically.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillaven {

// How a file spells an assignment.
enum class AssignmentSyntax {
  kEnvironmentD,  // NAME="value" with \ " $ escaped, read by systemd's environment.d generator
  kShell,         // export NAME='value', sourced by login shells
};

class EnvironmentFile {
 public:
  EnvironmentFile(std::string path, AssignmentSyntax syntax)
      : path_(std::move(path)), syntax_(syntax) {}

  const std::string& Path() const { return path_; }

  // Removes every line that assigns name. False when there was none or the file could not be
  // rewritten; a file left with no lines is removed.
  bool Remove(std::string_view name);
  // Makes the first line that assigns name the assignment of value (dropping any later ones), or
  // appends it, creating the file. False when the file could not be read or rewritten.
  bool Set(std::string_view name, std::string_view value);

  // The line that assigns value to name, with its line feed.
  static std::string AssignmentLine(AssignmentSyntax syntax, std::string_view name,
                                    std::string_view value);
  // The name a line assigns ("NAME=", "export NAME=", blanks allowed around); empty for a comment
  // or any other line.
  static std::string_view AssignedName(std::string_view line);

 private:
  // Lines of the file, each with its own line end; a missing file has none.
  bool Read(std::vector<std::string>& lines) const;
  // Replaces the file by lines (temporary file, fsync, rename), or removes it when none are left.
  bool Write(const std::vector<std::string>& lines) const;

  std::string path_;
  AssignmentSyntax syntax_;
};

// True when value can be held by both syntaxes and reads back unchanged: well-formed UTF-8 (the
// environment.d reader drops anything else) and no control characters (no line breaks, which no
// line can hold).
bool IsStorableValue(std::string_view value);

}  // namespace quillaven
