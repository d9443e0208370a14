// Runs one installer pass with the real stores and the real change notice, for the system test.
// Usage: env_installer_driver ALL_USERS_ROOT EXE_PATH install-user|install-all|uninstall
// Status 0 when the pass ran; 1 with the error box's text on stderr when it raised; 2 for usage.
#include <QCoreApplication>
#include <cstring>
#include <iostream>

#include "base/program_paths.h"
#include "envsetup/env_installer.h"
#include "interfaces/exception.h"
#include "platform/dbus/dbus_environment_notifier.h"
#include "platform/posix/environment_store_posix.h"

using namespace quillaven;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: env_installer_driver ALL_USERS_ROOT EXE_PATH "
                 "install-user|install-all|uninstall\n";
    return 2;
  }
  QCoreApplication application(argc, argv);
  PosixEnvironmentStore store(argv[1]);
  DBusEnvironmentNotifier notifier;
  EnvironmentInstaller installer(store, notifier);
  const ProgramPaths paths = DerivePaths(argv[2]);
  const std::string command = argv[3];
  try {
    if (command == "install-user")
      installer.SetEnvironment(paths, EnvironmentScope::CurrentUser);
    else if (command == "install-all")
      installer.SetEnvironment(paths, EnvironmentScope::AllUsers);
    else if (command == "uninstall")
      installer.UninstallEnvironment();
    else
      return 2;
  } catch (const Exception& error) {
    std::cerr << ExceptionBoxText(error.Message()) << "\n";
    return 1;
  }
  return 0;
}
