// The variables' values and the installer memo, both taken from the program's paths; the
// installer's passes: deletions from both scopes, writes into one, and the change notice.
#include "envsetup/env_installer.h"

#include "interfaces/exception.h"

namespace quillaven {
namespace {

inline constexpr char kMemoTitle[] = "Set Environment Variables:";
inline constexpr char kMemoFooter[] =
    "After installation, restart the applications using corvinth.";
inline constexpr std::size_t kMemoRuleWidth = 62;

}  // namespace

std::vector<std::pair<std::string, std::string>> VariableValues(const ProgramPaths& paths) {
  return {{"QUILLAVEN", paths.ExePath},
          {"QUILLAVENJOBS", paths.JobsDir},
          {"KVL_DATA_PATH", paths.XmlDir},
          {"AMBREL", paths.AmbrelPath},
          {"AMBREL_TEMP", paths.TempDir}};
}

// The memo lists AMBREL_TEMP before AMBREL, and lines the values up with tabs.
std::vector<std::string> InstallerMemoLines(const ProgramPaths& paths) {
  const std::string rule(kMemoRuleWidth, '-');
  return {kMemoTitle,
          rule,
          "QUILLAVEN\t= " + paths.ExePath,
          "QUILLAVENJOBS\t= " + paths.JobsDir,
          "KVL_DATA_PATH\t= " + paths.XmlDir,
          "AMBREL_TEMP\t= " + paths.TempDir,
          "AMBREL\t\t= " + paths.AmbrelPath,
          rule,
          kMemoFooter};
}

void EnvironmentInstaller::SetEnvironment(const ProgramPaths& paths, EnvironmentScope scope) {
  UninstallEnvironment();
  InstallEnvironment(paths, scope);
}

void EnvironmentInstaller::UninstallEnvironment() {
  DeleteFrom(EnvironmentScope::AllUsers);
  DeleteFrom(EnvironmentScope::CurrentUser);
  EnvironmentChange change;
  for (const auto name : kVariableNames) change.unset.emplace_back(name);
  NotifyEnvironmentChange(change);
}

void EnvironmentInstaller::InstallEnvironment(const ProgramPaths& paths, EnvironmentScope scope) {
  EnvironmentChange change;
  if (auto key = store_.Open(scope, /*create=*/true)) {
    for (const auto& [name, value] : VariableValues(paths)) {
      if (!key->SetValue(name, value)) throw Exception("Failed to set data for '" + name + "'");
      change.set.emplace_back(name, value);
    }
  }
  NotifyEnvironmentChange(change);
}

// Each deletion stands alone: a variable that is missing or stays is not reported.
void EnvironmentInstaller::DeleteFrom(EnvironmentScope scope) {
  auto key = store_.Open(scope, /*create=*/false);
  if (!key) return;
  for (const auto name : kVariableNames) key->DeleteValue(std::string(name));
}

void EnvironmentInstaller::NotifyEnvironmentChange(const EnvironmentChange& change) {
  notifier_.EnvironmentChanged(change);
}

}  // namespace quillaven
