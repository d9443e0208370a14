// Runs the main window's message loop; errors of message handlers go to the exception box and
// the loop goes on.
#include "ui/win32/win32_front_end.h"

#include <windows.h>
// The common controls need windows.h first.
#include <commctrl.h>

#include "app/settings.h"
#include "platform/win32/ansi_text_converter.h"
#include "platform/win32/connection_owners_win32.h"
#include "platform/win32/directories_win32.h"
#include "platform/win32/directory_watch_win32.h"
#include "platform/win32/executable_path_win32.h"
#include "platform/win32/file_locks_win32.h"
#include "platform/win32/file_replacer_win32.h"
#include "platform/win32/print_service_win32.h"
#include "platform/win32/printer_catalog_win32.h"
#include "platform/win32/process_environment_win32.h"
#include "platform/win32/registry_environment_store.h"
#include "platform/win32/setting_change_notifier.h"
#include "platform/win32/synced_file_appender_win32.h"
#include "ui/win32/exception_box.h"
#include "ui/win32/frmmain.h"
#include "ui/win32/win32_event_loop.h"

namespace quillaven {

// The box sink stands in the log registry from the moment the program loads.
Win32FrontEnd::Win32FrontEnd() { static_cast<void>(MessageBoxSinkPosition()); }

Win32FrontEnd::~Win32FrontEnd() {
  window_.reset();
  // A press left running at the end may still post to the loop until the process ends: the loop
  // stays, its posts dropped once its window has gone.
  static_cast<void>(loop_.release());
}

void Win32FrontEnd::Run() {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS |
                   ICC_LISTVIEW_CLASSES;
  InitCommonControlsEx(&controls);
  loop_ = std::make_unique<Win32EventLoop>();
  platform_ = {
      std::make_unique<Win32FileLocks>(),        std::make_unique<AnsiTextConverter>(),
      std::make_unique<Win32PrintService>(),     std::make_unique<RegistryEnvironmentStore>(),
      std::make_unique<SettingChangeNotifier>(), std::make_unique<Win32ProcessEnvironment>(),
      std::make_unique<Win32Directories>(),      std::make_unique<Win32PrinterCatalog>(),
      std::make_unique<Win32DirectoryWatch>(),   std::make_unique<Win32SyncedFileAppender>(),
      std::make_unique<Win32FileReplacer>(),     std::make_unique<ConnectionOwnersWin32>()};
  window_ = std::make_unique<TfrmQuillaven>(ExecutablePath(), platform_.Window(), *loop_);
  // Ended with the session, the run saves its settings as the orderly end does.
  window_->OnSessionEnd(
      [] { SaveSettings(SettingsFilePath(ExecutableFolder()), Win32FileReplacer()); });
  ShowWindow(window_->Handle(), SW_SHOWNORMAL);
  UpdateWindow(window_->Handle());
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (window_->PreTranslate(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  // The run is over: a hand-off from now on would list a job in a window that has gone, so it is
  // refused before the settings are saved.
  window_->StopListening();
}

void Win32FrontEnd::ShowException(std::exception_ptr error) { ShowExceptionBox(error); }

std::unique_ptr<FrontEnd> CreateWin32FrontEnd() { return std::make_unique<Win32FrontEnd>(); }

}  // namespace quillaven
