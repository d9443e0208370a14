// The Windows windowing layer: the common controls, the main window, its message loop and the
// exception box.
#pragma once

#include <memory>

#include "app/platform_services.h"
#include "interfaces/front_end.h"

namespace quillaven {

class TfrmQuillaven;
class Win32EventLoop;

class Win32FrontEnd : public FrontEnd {
 public:
  Win32FrontEnd();
  ~Win32FrontEnd() override;
  void Run() override;
  void ShowException(std::exception_ptr error) override;

 private:
  PlatformServices platform_;
  // The loop outlives the window and is never freed: a press left running at the end may still
  // post to it.
  std::unique_ptr<Win32EventLoop> loop_;
  std::unique_ptr<TfrmQuillaven> window_;
};

// Where the box sink, registered as the program loads, stands in the log registry.
int MessageBoxSinkPosition();

// The front end of the Windows program.
std::unique_ptr<FrontEnd> CreateWin32FrontEnd();

}  // namespace quillaven
