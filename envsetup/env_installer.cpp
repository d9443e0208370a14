// The installer's passes: deletions from both scopes, writes into one, and the change notice.
#include "envsetup/env_installer.h"

#include "envsetup/environment_variables.h"
#include "interfaces/exception.h"

namespace quillaven {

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
