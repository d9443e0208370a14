// The Qt windowing layer: the application object, the main window and the exception box.
#pragma once

#include <memory>

#include "app/platform_services.h"
#include "interfaces/front_end.h"

class QApplication;

namespace quillaven {

class TfrmQuillaven;

class QtFrontEnd : public FrontEnd {
 public:
  QtFrontEnd();
  ~QtFrontEnd() override;
  void Run() override;
  void ShowException(std::exception_ptr error) override;

 private:
  PlatformServices platform_;
  std::unique_ptr<QApplication> application_;
  std::unique_ptr<TfrmQuillaven> window_;
};

}  // namespace quillaven
