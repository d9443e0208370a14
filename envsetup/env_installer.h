// EnvironmentInstaller: writes the five variables that point the companion programs at this copy
// of the program into the persistent environment of one scope, removes them from both, and
// announces each pass; with the variables themselves: their names, their values and the lines the
// Settings page shows of them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/program_paths.h"
#include "interfaces/environment_store.h"

namespace quillaven {

// The variable names in the order they are written, deleted and reported.
inline constexpr std::array<std::string_view, 5> kVariableNames = {
    "QUILLAVEN", "QUILLAVENJOBS", "KVL_DATA_PATH", "AMBREL", "AMBREL_TEMP"};

// Each name with the path it is set to, in writing order.
std::vector<std::pair<std::string, std::string>> VariableValues(const ProgramPaths& paths);

// The nine lines the Settings page shows of what "Install" writes.
std::vector<std::string> InstallerMemoLines(const ProgramPaths& paths);

class EnvironmentInstaller {
 public:
  EnvironmentInstaller(EnvironmentStore& store, EnvironmentNotifier& notifier)
      : store_(store), notifier_(notifier) {}

  // The "Install" button: UninstallEnvironment, then InstallEnvironment. Raises what
  // InstallEnvironment raises.
  void SetEnvironment(const ProgramPaths& paths, EnvironmentScope scope);

  // Deletes the five variables from all users, then from the current user, then announces it.
  // A scope that cannot be opened and a variable that cannot be deleted are passed over.
  void UninstallEnvironment();

  // Writes the five variables of paths into scope, creating its store when missing, then
  // announces it. A scope that cannot be opened is passed over and the notice still goes out. A
  // value that cannot be stored raises Exception "Failed to set data for '<name>'": the values
  // before it stay written, the rest are not, and no notice goes out.
  void InstallEnvironment(const ProgramPaths& paths, EnvironmentScope scope);

 private:
  void DeleteFrom(EnvironmentScope scope);
  void NotifyEnvironmentChange(const EnvironmentChange& change);

  EnvironmentStore& store_;
  EnvironmentNotifier& notifier_;
};

}  // namespace quillaven
