// The Windows windowing layer: the common controls, the main window, its message loop and the
// exception box.
#pragma once

#include <memory>

#include "interfaces/front_end.h"

namespace quillaven {

class TfrmQuillaven;
class Win32EventLoop;
class Win32FileLocks;
class AnsiTextConverter;
class Win32Spooler;
class Win32PrintService;
class RegistryEnvironmentStore;
class SettingChangeNotifier;
class Win32ProcessEnvironment;
class Win32Directories;
class Win32PrinterCatalog;
class Win32DirectoryWatch;

class Win32FrontEnd : public FrontEnd {
 public:
  Win32FrontEnd();
  ~Win32FrontEnd() override;
  void Run() override;
  void ShowException(std::exception_ptr error) override;

 private:
  std::unique_ptr<Win32FileLocks> fileLocks_;
  std::unique_ptr<AnsiTextConverter> textConverter_;
  std::unique_ptr<Win32Spooler> spooler_;
  std::unique_ptr<Win32PrintService> printService_;
  std::unique_ptr<RegistryEnvironmentStore> environmentStore_;
  std::unique_ptr<SettingChangeNotifier> environmentNotifier_;
  std::unique_ptr<Win32ProcessEnvironment> environment_;
  std::unique_ptr<Win32Directories> directories_;
  std::unique_ptr<Win32PrinterCatalog> printers_;
  std::unique_ptr<Win32DirectoryWatch> jobsFolder_;
  // The loop outlives the window and is never freed: a press left running at the end may still
  // post to it.
  std::unique_ptr<Win32EventLoop> loop_;
  std::unique_ptr<TfrmQuillaven> window_;
};

// The front end of the Windows program.
std::unique_ptr<FrontEnd> CreateWin32FrontEnd();

}  // namespace quillaven
