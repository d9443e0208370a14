// The real platform services a window needs in tests, opening the main window for a program
// folder, and a fixture that gathers what the window logs.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/settings.h"
#include "interfaces/file_system_directories.h"
#include "log_registry.h"
#include "logs/strings_log.h"
#include "platform/cups/cups_print_service.h"
#include "platform/cups/cups_printer_catalog.h"
#include "platform/dbus/dbus_environment_notifier.h"
#include "platform/posix/environment_store_posix.h"
#include "platform/posix/file_locks_posix.h"
#include "platform/posix/iconv_text_converter.h"
#include "platform/posix/process_environment_posix.h"
#include "test_folder.h"
#include "ui/qt/frmmain.h"

namespace quillaven::testing {

struct WindowPlatform {
  PosixFileLocks fileLocks;
  IconvTextConverter textConverter;
  // The scheduler CUPS_SERVER names, never the system's own: the panels ask it about their
  // printers all the time.
  CupsPrintService printService{std::getenv("CUPS_SERVER") ? std::getenv("CUPS_SERVER")
                                                           : "/nonexistent/cups.sock"};
  // The all-users stores live below a folder of the test's own, never the real /etc.
  TestFolder allUsersRoot;
  PosixEnvironmentStore environmentStore{allUsersRoot.Path()};
  DBusEnvironmentNotifier environmentNotifier;
  PosixProcessEnvironment environment;
  FileSystemDirectories directories;
  CupsPrinterCatalog printers;

  WindowServices Services() {
    return {{fileLocks, textConverter, &printService},
            environmentStore,
            environmentNotifier,
            environment,
            directories,
            printers};
  }
  // The main window of a program whose executable lies in folder.
  std::unique_ptr<TfrmQuillaven> OpenWindow(const TestFolder& folder) {
    std::filesystem::create_directories(folder / "jobs");
    return std::make_unique<TfrmQuillaven>(folder / "quillaven", Services());
  }
};

// A program folder, the real platform services and, in logged_, every line of the log channel;
// each test starts with empty settings.
class WindowLogTest : public NamedLogTest {
 protected:
  void SetUp() override {
    Register(log_);
    SettingsList().Clear();
  }

  TestFolder folder_;
  WindowPlatform platform_;
  StringList logged_;
  TStringsLog log_{{kLogChannel}, logged_};
};

}  // namespace quillaven::testing
