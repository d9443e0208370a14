// The start-up report: environment, folders and printers, one ToLog call per message.
#include "envsetup/startup_diagnostics.h"

#include "base/sysutils.h"
#include "envsetup/env_installer.h"
#include "logs/ulogs.h"

namespace quillaven {
namespace {

// The longest names, QUILLAVENJOBS and KVL_DATA_PATH, have 13 characters, so 14 leaves a blank
// before the equals sign.
inline constexpr std::size_t kLabelNameWidth = 14;

// The result is a view into entry and is valid only as long as entry's text is.
std::string_view NameOf(std::string_view entry) {
  const auto equals = entry.find('=');
  return equals == std::string_view::npos ? std::string_view() : entry.substr(0, equals);
}

// Splits at the first equals sign, so "A=b=c" gives "b=c". Without one, npos + 1 wraps to 0 and
// the whole entry would come back, which is why InheritedValue tests for the sign first.
std::string ValueOf(std::string_view entry) {
  return std::string(entry.substr(entry.find('=') + 1));
}

// "NAME" padded with blanks to 14 characters, then "= ".
std::string Label(std::string_view name) {
  std::string label(name);
  // The test matters because resize would cut a longer name short.
  if (label.size() < kLabelNameWidth) label.resize(kLabelNameWidth, ' ');
  return label + "= ";
}

}  // namespace

std::string InheritedValue(const std::vector<std::string>& variables, std::string_view name) {
  // The exact pass covers the whole list before case is ignored: with "ambrel=/a" ahead of
  // "AMBREL=/b", asking for AMBREL gives "/b".
  for (const auto& entry : variables)
    if (entry.find('=') != std::string::npos && NameOf(entry) == name) return ValueOf(entry);
  for (const auto& entry : variables)
    if (entry.find('=') != std::string::npos && SameText(NameOf(entry), name))
      return ValueOf(entry);
  return std::string();
}

void StartupDiagnostics::LogEnvironment() const {
  const std::vector<std::string> variables = environment_.Variables();
  ToLog(kLogChannel, "");
  ToLog(kLogChannel, "Environment variables:");
  for (const auto name : kVariableNames)
    ToLog(kLogChannel, Label(name) + InheritedValue(variables, name));
  ToLog(kLogChannel, "");
}

void StartupDiagnostics::CheckDirectories() const {
  CheckDirectory(paths_.JobsDir);
  CheckDirectory(paths_.TempDir);
}

void StartupDiagnostics::CheckDirectory(const std::string& path) const {
  if (directories_.DirectoryExists(path)) {
    ToLog(kLogChannel, "DirectoryExists: " + path);
    return;
  }
  directories_.CreateDir(path);
  ToLog(kLogChannel, "CreateDir(" + path + ")");
}

void StartupDiagnostics::FindPrinters(StringList& list) const {
  list.Clear();
  std::vector<std::string> names;
  int errorCode = 0;
  if (!printers_.EnumPrinters(names, errorCode)) {
    ToLog(kLogChannel, "EnumPrinters failed: " + std::to_string(errorCode) + "\n");
    return;
  }
  ToLog(kLogChannel, "Found Printers:");
  for (const auto& name : names) {
    const auto reported = printers_.QueryPrinter(name);
    // A printer that gives no answer appears in neither the list nor the log.
    if (!reported) continue;
    // The name kept is the one the query reports, not the one enumerated.
    list.Add(*reported);
    ToLog(kLogChannel, "\t* " + *reported);
  }
}

}  // namespace quillaven
